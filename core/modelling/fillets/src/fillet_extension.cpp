// Extension of fillet pieces to the surface boundaries: each end of a piece
// where one side reached its surface's boundary and the other stopped
// inside is lengthened on the stopping side, and the piece gets its
// boundary chains, spanning flags and end points.
#include "modelling/fillet_extension.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/trim_boundary.h"
#include "model/vec3.h"
#include "modelling/curve_crossings.h"
#include "modelling/fillet_entities.h"
#include "modelling/fillet_state.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

struct ChainEnds {
  Point3d first{}, last{};
  bool ok = false;
};

ChainEnds ends_of(Obj3D* chain) {
  const PointChain* c = ChainOf(chain);
  if (!c || !c->head || !c->tail) return {};
  return {c->head->point, c->tail->point, true};
}

double sq_uv(Point3d a, Point3d b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// The end points of a parameter chain and, for each, the nearest point
// farther than 0.001 from it in (u, v), at most n points in.
struct ParamEnds {
  Point3d first{}, next{}, last{}, before{};
  bool ok = false;
};

ParamEnds param_ends(Obj3D* chain, int n) {
  const PointChain* c = ChainOf(chain);
  if (!c || !c->head || !c->tail) return {};
  ParamEnds e{c->head->point, c->head->point, c->tail->point, c->tail->point, true};
  // Without a point that far the farthest one looked at stands in.
  int i = 0;
  for (const PointNode* p = c->head->next; p && i < n; p = p->next, ++i) {
    e.next = p->point;
    if (sq_uv(p->point, e.first) > 1e-6) break;
  }
  i = 0;
  for (const PointNode* p = c->tail->prev; p && i < n; p = p->prev, ++i) {
    e.before = p->point;
    if (sq_uv(p->point, e.last) > 1e-6) break;
  }
  return e;
}

// The parameter point lies on the boundary of the surface's trimmed
// region within sqrt(t2) in space. A point outside the region gets no
// distance from the search and is not on the boundary.
bool on_boundary(const SurfaceData* s, Point3d uv, double t2) {
  double u = uv.x, v = uv.y, d2 = DBL_MAX;
  return ClipUVSegmentToTrim(s, &u, &v, &d2) >= 0 && d2 <= t2;
}

int chain_count(Obj3D* chain) {
  const PointChain* c = ChainOf(chain);
  return c ? c->count : 0;
}

Obj3D* chain_copy(Obj3D* chain) {
  Obj3D* copy = Obj3D_Copy(chain);
  return copy ? CurveToChainInPlace(&copy) : nullptr;
}

// Whether the two extensions of one side cross each other in the
// parameter plane (or cannot be compared).
bool extensions_cross(const EndExtension& a, const EndExtension& b) {
  Obj3D* pa = PolylineFromPointList(a.uv);
  Obj3D* pb = PolylineFromPointList(b.uv);
  bool cross = true;
  if (pa && pb) {
    double *ta = nullptr, *tb = nullptr;
    int count = 0;
    if (IntersectCurveParams(pa, pb, &ta, &tb, &count)) cross = count > 0;
    std::free(ta);
    std::free(tb);
  }
  Obj3D_Delete(pa);
  Obj3D_Delete(pb);
  return cross;
}

}  // namespace

Obj3D* PolylineFromPointList(const std::vector<Point3d>& points) {
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  for (const Point3d& p : points)
    if (Obj3D_ChainAddPoint(chain, p.x, p.y, p.z) != 1) {
      Obj3D_Delete(chain);
      return nullptr;
    }
  Obj3D* polyline = Obj3D_ChainToPolyline(chain);
  Obj3D_Delete(chain);
  return polyline;
}

int ExtendChainByPoints(int prepend, Obj3D** chain, const std::vector<Point3d>& points) {
  if (!ChainOf(*chain)) return 0;
  if (!prepend) {
    for (const Point3d& p : points)
      if (Obj3D_ChainAddPoint(*chain, p.x, p.y, p.z) != 1) return 0;
    return 1;
  }
  // Outermost point first, then back to the chain's start and along it.
  Obj3D* joined = Obj3D_CreateChain();
  if (!joined) return 0;
  bool ok = true;
  for (auto p = points.rbegin(); p != points.rend() && ok; ++p) ok = Obj3D_ChainAddPoint(joined, p->x, p->y, p->z) == 1;
  for (const PointNode* n = ChainOf(*chain)->head; n && ok; n = n->next)
    ok = Obj3D_ChainAddPoint(joined, n->point.x, n->point.y, n->point.z) == 1;
  if (!ok) {
    Obj3D_Delete(joined);
    return 0;
  }
  Obj3D_Delete(*chain);
  *chain = joined;
  return 1;
}

int ExtendPieceChains(int side, int prepend, Obj3D** piece[3], Obj3D** params[2], const EndExtension& ext) {
  const size_t n = std::min({ext.a.size(), ext.b.size(), ext.c.size()});
  if (n == 0) return 0;
  const std::vector<Point3d>* lists[3] = {&ext.a, &ext.b, &ext.c};
  for (int k = 0; k < 3; ++k) {
    const std::vector<Point3d> pts(lists[k]->begin(), lists[k]->begin() + n);
    if (!ExtendChainByPoints(prepend, piece[k], pts)) return 0;
  }
  if (params[side] && *params[side] && !ExtendChainByPoints(prepend, params[side], ext.uv)) return 0;
  return 1;
}

int ExtendPieceEnd(int side, int at_start, Obj3D* const piece[3], const SurfaceData* s, Point3d P, Point3d Q,
                   EndExtension* out, double R) {
  const int ran = s->kind & 7 ? ExtendEndAlongTangent(side, at_start, piece, s, P, Q, out, R)
                              : ExtendEndAlongParameterLine(side, at_start, piece, s, P, Q, out, R);
  return ran && !out->uv.empty() ? 1 : 0;
}

int ExtendFilletPiece(int surface_result, Obj3D** piece[3], Obj3D* boundary[2], Obj3D** params[2], int spanning[2],
                      const SurfaceData* s1, const SurfaceData* s2, int options, Obj3D* end_points, double R) {
  boundary[0] = boundary[1] = nullptr;
  const SurfaceData* surf[2] = {s1, s2};
  const ChainEnds ends[3] = {ends_of(*piece[0]), ends_of(*piece[1]), ends_of(*piece[2])};
  const int n = chain_count(*piece[0]);
  ParamEnds pe[2] = {param_ends(params[0] ? *params[0] : nullptr, n), param_ends(params[1] ? *params[1] : nullptr, n)};
  const double tol = global_tolerance(), t2 = std::max(tol * tol, 1e-7);
  // on[k][e]: side k at its start (e = 0) or end (1) lies on the boundary.
  bool on[2][2] = {{false, false}, {false, false}};
  for (int k = 0; k < 2; ++k)
    if (pe[k].ok) on[k][0] = on_boundary(surf[k], pe[k].first, t2), on[k][1] = on_boundary(surf[k], pe[k].last, t2);
  EndExtension ext[2][2];
  bool extended[2][2] = {{false, false}, {false, false}};
  Point3d group[2][4];
  for (auto& g : group) std::fill(g, g + 4, kUnsetPoint);
  if (options & kExtend) {
    for (int k = 0; k < 2; ++k)
      for (int e = 0; e < 2; ++e) {
        if (on[k][e] || !on[1 - k][e] || !pe[k].ok) continue;
        Obj3D* const chains[3] = {*piece[0], *piece[1], *piece[2]};
        const Point3d& end_k = e ? ends[k].last : ends[k].first;
        const Point3d& end_c = e ? ends[2].last : ends[2].first;
        const Point3d& end_o = e ? ends[1 - k].last : ends[1 - k].first;
        const Point3d P = e ? pe[k].last : pe[k].first, Q = e ? pe[k].before : pe[k].next;
        if (!ExtendPieceEnd(k, e == 0, chains, surf[k], P, Q, &ext[k][e], R)) continue;
        extended[k][e] = true;
        if (options & kTrimExt) group[e][0] = end_k, group[e][1] = end_c, group[e][2] = end_o, group[e][3] = ext[k][e].far;
      }
    for (int k = 0; k < 2; ++k)
      if (extended[k][0] && extended[k][1] && extensions_cross(ext[k][0], ext[k][1])) {
        extended[k][0] = extended[k][1] = false;
        std::fill(group[0], group[0] + 4, kUnsetPoint);
        std::fill(group[1], group[1] + 4, kUnsetPoint);
      }
  }
  if (options & (kTrimBase | kMakeCurves)) {
    for (int k = 0; k < 2; ++k) {
      Obj3D* copy = chain_copy(*piece[k]);
      if (!copy) return 0;
      for (int e = 0; e < 2; ++e) {
        if (extended[k][e] && !ExtendChainByPoints(e == 0, &copy, k ? ext[k][e].b : ext[k][e].a)) {
          DeleteEntityRef(&copy);
          return 0;
        }
      }
      boundary[k] = copy;
    }
  }
  if (!surface_result) return 1;
  if (options & kExtend) {
    for (int k = 0; k < 2; ++k)
      for (int e = 0; e < 2; ++e) {
        if (!extended[k][e]) continue;
        if (!ExtendPieceChains(k, e == 0, piece, params, ext[k][e])) return 0;
        on[k][e] = true;
      }
  }
  if ((options & kTrimExt) && end_points) {
    for (int e = 0; e < 2; ++e)
      for (const Point3d& p : group[e])
        if (Obj3D_ChainAddPoint(end_points, p.x, p.y, p.z) != 1) return 0;
  }
  spanning[0] = on[0][0] && on[0][1];
  spanning[1] = on[1][0] && on[1][1];
  return 1;
}

}  // namespace zor::modelling

// Common boundary pieces of two surfaces.
#include "modelling/common_edges.h"

#include <algorithm>
#include <cmath>

#include "base/messages.h"
#include "base/shell_state.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/surface_param.h"
#include "model/surface_uv_segment.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_edit.h"
#include "modelling/modelling_input.h"
#include "modelling/rigid_fit.h"
#include "modelling/segment_overlap.h"
#include "modelling/trim_loops.h"

using namespace zor::modelling;

namespace {

constexpr double kEps = 1.1920928955078125e-07;
constexpr int kStatusSearching = 129, kPromptSurface = 8;

double tolerance() {
  double t = 0.05;
  ZorGetTolerance(&t);
  return t;
}

double dist(const Point3d& a, const Point3d& b) { return vec3_len(a.x - b.x, a.y - b.y, a.z - b.z); }

// The chain as a polyline (the chain deleted); null when it has fewer than
// two points or cannot be made.
Obj3D* chain_polyline(Obj3D* chain) {
  Obj3D* poly = nullptr;
  // The chain is used up here whatever happens, so callers must not touch it afterwards.
  if (ChainOf(chain) && ChainOf(chain)->count >= 2) poly = Obj3D_ChainToPolyline(chain);
  Obj3D_Delete(chain);
  if (poly && CurveOf(poly)->count < 2) {
    Obj3D_Delete(poly);
    poly = nullptr;
  }
  // FindCommonEdges rejects pairs by their boxes, so a polyline has to leave here with a current
  // extent.
  if (poly) Obj3D_UpdateExtent(poly);
  return poly;
}

// One closed polyline around the parameter rectangle, stepping along each
// edge by the curvature there.
Obj3D* rectangle_polyline(const SurfaceData* s) {
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  const double t = tolerance(), um = s->u_range, vm = s->v_range;
  // The edges run head to tail, from (0, 0) to (um, 0), (um, vm), (0, vm) and back to (0, 0);
  // reordering or reversing one would break the outline.
  struct Edge {
    bool along_u;
    double fixed, from, to;
  } edges[] = {{true, 0, 0, um}, {false, um, 0, vm}, {true, vm, um, 0}, {false, 0, vm, 0}};
  for (const Edge& e : edges) {
    double p = e.from;
    const double dir = e.to >= e.from ? 1.0 : -1.0;
    for (;;) {
      SurfacePointRecord r;
      EvalSurfaceClamped(e.along_u ? p : e.fixed, e.along_u ? e.fixed : p, s, um, vm, &r);
      Obj3D_ChainAddPoint(chain, r.S[0], r.S[1], r.S[2]);
      if (std::fabs(p - e.to) < kEps) break;
      const double* d2 = e.along_u ? r.Suu : r.Svv;
      // A chord over a step h strays from the curve by about h * h * |d2| / 8, so this step allows
      // 0.75 t: with t = 0.05 and |d2| = 30 the step is 0.1 and the gap 0.0375. The floor of 10
      // avoids a division by zero on a straight edge and caps the step at sqrt(0.6 t).
      const double step = std::sqrt(6.0 * t / std::max(vec3_len(d2[0], d2[1], d2[2]), 10.0));
      p += dir * step;
      // An overshoot is pulled back onto the edge's end, so the corner itself is sampled and the
      // test above can end the loop. Multiplying by dir makes this work for falling parameters
      // too.
      if ((p - e.to) * dir > 0) p = e.to;
    }
  }
  return chain_polyline(chain);
}

// A trimming loop followed on the surface, segment by segment, as one
// thinned polyline.
Obj3D* loop_polyline(Obj3D* surface, const Point3d* loop, int n) {
  Obj3D* joined = nullptr;
  for (int i = 0; i + 1 < n; ++i) {
    Obj3D* c = SurfaceUVSegmentCurve(surface, loop[i].x, loop[i].y, loop[i + 1].x, loop[i + 1].y);
    if (!c) continue;
    // After a successful join neither input is freed here and the result takes the place of
    // joined. After a failed one only the new segment is dropped, and the loop goes on with what
    // it has.
    if (!joined) {
      joined = c;
    } else if (Obj3D* j = JoinCurves(joined, c)) {
      joined = j;
    } else {
      Obj3D_Delete(c);
    }
  }
  if (!joined) return nullptr;
  Obj3D* poly = CurveToThinnedPolyline(joined);
  Obj3D_Delete(joined);
  return poly;
}

}  // namespace

extern "C" {

void ThinChainPoints(Obj3D* chain) {
  PointChain* ch = ChainOf(chain);
  if (!ch) return;
  const double limit = 0.05 * tolerance();
  zor::model::DisplayLock lock;
  // The tail is never removed, so both ends of the chain stay where they are and ch->tail remains
  // valid.
  for (PointNode* cur = ch->head; cur && cur != ch->tail; cur = cur->next) {
    PointNode* next = cur->next;
    if (next && next != ch->tail && dist(cur->point, next->point) < limit) {
      cur->next = next->next;
      if (next->next) next->next->prev = cur;
      --ch->count;
      zor::model::model_free(next);
    }
  }
}

Obj3D* CurveToThinnedPolyline(Obj3D* curve) {
  Obj3D* chain = Obj3D_CurveToChain(curve);
  if (!chain) return nullptr;
  ThinChainPoints(chain);
  return chain_polyline(chain);
}

int SurfaceBoundaryPolylines(Obj3D* surface, EntListNode** list) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  if (!(surface->type & kTypeTrimmed)) {
    Obj3D* poly = rectangle_polyline(s);
    if (!poly) return 0;
    EntList_Prepend(list, poly);
    return 1;
  }
  Point3d* pts = nullptr;
  int m = 0;
  // One loop's points are freed before the next loop's are copied. A loop that gives no polyline
  // is skipped and the result is still 1, whereas an untrimmed surface without one returns 0.
  for (EntListNode* node = CopyLoopPoints(s, nullptr, &pts, &m); node;) {
    if (Obj3D* poly = loop_polyline(surface, pts, m)) EntList_Prepend(list, poly);
    zor::model::model_free(pts);
    pts = nullptr;
    node = node->next ? CopyLoopPoints(s, node->next, &pts, &m) : nullptr;
  }
  return 1;
}

int TraceCommonStretch(Obj3D* a, Obj3D* b, EntListNode** list) {
  const CurveRecord* ca = CurveOf(a);
  if (!ca) return 0;
  const double t = tolerance();
  const int m = ca->count - 1;
  int found = 0;
  for (int i = 0; i < m; ++i) {
    const Point3d A0 = ca->points[i], A1 = ca->points[i + 1];
    const double lo[3] = {std::min(A0.x, A1.x), std::min(A0.y, A1.y), std::min(A0.z, A1.z)};
    const double hi[3] = {std::max(A0.x, A1.x), std::max(A0.y, A1.y), std::max(A0.z, A1.z)};
    if (!BoxesWithinTol(hi, lo, b->ext_max, b->ext_min)) continue;
    Point3d p1, p2;
    int lower = 0, upper = 0;
    double d = 0;
    MatchSegmentToPolyline(A0, A1, b, t, 1, &p1, &p2, &lower, &upper, &d);
    // Written as a negation so that a NaN distance is rejected as well.
    if (!(d <= t)) continue;
    Obj3D* chain = Obj3D_CreateChain();
    if (!chain) return -1;
    Obj3D_ChainAddPoint(chain, p1.x, p1.y, p1.z);
    Obj3D_ChainAddPoint(chain, p2.x, p2.y, p2.z);
    Point3d last = p2;
    for (int j = i + 1; j < m; ++j) {
      // Moving i along with j keeps the outer loop from starting again on segments this stretch
      // has already covered.
      i = j;
      Point3d q1, q2;
      if (MatchSegmentToPolyline(ca->points[j], ca->points[j + 1], b, t, 0, &q1, &q2, &lower, &upper, &d) != 1) break;
      if (dist(q2, last) > 0.05 * t) Obj3D_ChainAddPoint(chain, q2.x, q2.y, q2.z);
      last = q2;
    }
    Obj3D* poly = Obj3D_ChainToPolyline(chain);
    Obj3D_Delete(chain);
    if (!poly) return -1;
    const CurvePointRecord r0 = MakeCurvePointRecord(poly, 0), r1 = MakeCurvePointRecord(poly, 1);
    const Point3d e0{r0.P[0], r0.P[1], r0.P[2]}, e1{r1.P[0], r1.P[1], r1.P[2]};
    // A two-point stretch counts only from a length of 20 t, which is 1.0 at a tolerance of 0.05,
    // because boundaries that merely cross also lie within tolerance for a short way. With three
    // or more points it is kept whatever its length.
    if (CurveOf(poly)->count < 3 && dist(e0, e1) < 20 * t) {
      Obj3D_Delete(poly);
      continue;
    }
    Obj3D_UpdateExtent(poly);
    EntList_Prepend(list, poly);
    found = 1;
  }
  return found;
}

// Turns both boundaries into polylines and follows those of A along those of B wherever their
// boxes come near. On failure *result may already hold stretches from earlier pairs, which the
// caller still has to delete.
int FindCommonEdges(Obj3D* A, Obj3D* B, EntListNode** result) {
  EntListNode *la = nullptr, *lb = nullptr;
  int ok = SurfaceBoundaryPolylines(A, &la) > 0 && SurfaceBoundaryPolylines(B, &lb) > 0;
  if (ok) zor_message(kStatusSearching);
  // Only -1 from TraceCommonStretch ends the search; 0 just means that this pair shares nothing.
  for (EntListNode* a = ok ? la : nullptr; a && ok; a = a->next)
    for (EntListNode* b = lb; b && ok; b = b->next)
      if (BoxesWithinTol(a->entity->ext_max, a->entity->ext_min, b->entity->ext_max, b->entity->ext_min) &&
          TraceCommonStretch(a->entity, b->entity, result) == -1)
        ok = 0;
  // The boundary polylines served only the search.
  EntList_DeleteAll(&la);
  EntList_DeleteAll(&lb);
  return ok;
}

int CommonEdgesCommand() {
  PickResult a, b;
  if (pick_entity(kPromptSurface, kTypeSurface, &a) < 1 || pick_entity(kPromptSurface, kTypeSurface, &b) < 1) return 0;
  EntListNode* pieces = nullptr;
  if (FindCommonEdges(a.entity, b.entity, &pieces) <= 0) {
    EntList_DeleteAll(&pieces);
    return 0;
  }
  for (EntListNode* n = pieces; n; n = n->next) {
    Obj3D_Commit(n->entity);
    zor_display_entity(n->entity);
  }
  // The committed polylines now belong to the model, so the list is not cleared with
  // EntList_DeleteAll as on the failure path. With no pieces found the command still returns 1.
  release_group(pieces);
  return 1;
}

}  // extern "C"

// Surface intersection in parameter space and the trimming of fillet and
// base surfaces: what is intersected, projected and trimmed, in which
// order and orientation; the geometry is the kernel's.
#include "modelling/fillet_trim.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/command_queries.h"
#include "kernel/giassert.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/transform_list.h"
#include "model/vec3.h"
#include "modelling/curve_on_surface.h"
#include "modelling/fillet_entities.h"
#include "modelling/surface_intersection.h"
#include "modelling/surfaces_from_curves.h"
#include "modelling/trim_loops.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr const char* gi_assert_unit = "INTRSUV";

bool is_trimmed(const Obj3D* e) { return (e->type & kTypeTrimmed) != 0; }

Point3d surface_point(const SurfaceData* s, double u, double v) {
  double P[3];
  GeomQuery(s, u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  return P3(P);
}

// The plane strip of half-width h through the line q2-q3, spread along w:
// two copies of the line moved by w and -w and the ruled surface between.
Obj3D* line_strip(Point3d q2, Point3d q3, Point3d w) {
  // The chain only serves to make the spline and goes right after it, whether or not the
  // conversion worked.
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  const bool ok = Obj3D_ChainAddPoint(chain, q2.x, q2.y, q2.z) == 1 && Obj3D_ChainAddPoint(chain, q3.x, q3.y, q3.z) == 1;
  Obj3D* spline = ok ? Obj3D_PolylineToSpline(chain) : nullptr;
  Obj3D_Delete(chain);
  if (!spline) return nullptr;
  Obj3D* a = Obj3D_Copy(spline);
  Obj3D* b = a ? Obj3D_Copy(spline) : nullptr;
  Obj3D_Delete(spline);
  if (!a || !b) {
    // If a failed, b was never tried, and if b failed it is null, so a is the one copy that can
    // need deleting here.
    Obj3D_Delete(a);
    return nullptr;
  }
  MoveEntity(a, w.x, w.y, w.z);
  MoveEntity(b, -w.x, -w.y, -w.z);
  return RuledSurface(a, b);
}

}  // namespace

// Each traced branch becomes a polyline with the parameters in x and y and z at 0.
// TrimSurfaceAlongLine measures these points against the ranges of the surface it passes as a, so
// a is the surface whose parameters count. The caller owns the returned list and its entities.
EntListNode* IntersectSurfacesUV(Obj3D* a, Obj3D* b) {
  if (!a || !b) {
    GI_FAIL("zero ptr");
    return nullptr;
  }
  if (!(a->type & kTypeSurface) || !(b->type & kTypeSurface)) {
    GI_FAIL("not a surface");
    return nullptr;
  }
  TraceCollector traced;
  TraceSurfaceIntersection(a, b, traced);
  if (!traced.branches.empty() && (is_trimmed(a) || is_trimmed(b))) ClipIntersectionByTrims(a, b, traced);
  EntListNode* result = nullptr;
  for (const TraceList* branch : traced.branches) {
    Obj3D* chain = Obj3D_CreateChain();
    if (!chain) break;
    bool ok = true;
    for (const TracePoint* p = branch->first; p && ok; p = p->next)
      ok = Obj3D_ChainAddPoint(chain, p->p[0], p->p[1], 0.0) == 1;
    Obj3D* polyline = ok ? Obj3D_ChainToPolyline(chain) : nullptr;
    Obj3D_Delete(chain);
    if (!polyline) break;
    Obj3D_UpdateExtent(polyline);
    // Prepending puts the last traced branch at the head. Any failure in the loop ends it, and the
    // polylines already listed are still returned.
    if (!EntList_Prepend(&result, polyline)) {
      Obj3D_Delete(polyline);
      break;
    }
  }
  return result;
}

// The cut is made by a flat strip through the line p[2]-p[3], spread along the sum of the two
// edges that leave p[1]. With r = 10 it reaches 11.5 to either side of the line.
void TrimSurfaceAlongLine(Obj3D* s, const Point3d p[4], double r) {
  const SurfaceData* sd = SurfaceOf(s);
  if (!sd) return;
  const double h = 1.05 * r + 1.0;
  Point3d w = (p[0] - p[1]) + (p[2] - p[1]);
  w = len(w) < kZeroLength ? Point3d{0, 0, 0} : (h / len(w)) * w;
  // The line is lengthened by 10 units at both ends, so that the strip runs past p[2] and p[3]. A
  // line of no length stays as it is instead of being divided by zero.
  Point3d e = p[3] - p[2];
  e = len(e) < kZeroLength ? Point3d{0, 0, 0} : (10.0 / len(e)) * e;
  Obj3D* strip = line_strip(p[2] - e, p[3] + e, w);
  if (!strip) return;
  EntListNode* cuts = IntersectSurfacesUV(s, strip);
  // A cut that Esc broke off part way would trim by a partial curve.
  const bool whole = !zor_esc_hit();
  const CurveRecord* c = cuts ? CurveOf(cuts->entity) : nullptr;
  if (whole && c && c->count > 0 && c->points) {
    const int n = c->count;
    const Point3d m{c->points[n / 2].x, c->points[n / 2].y, 0};
    const Point3d centre{sd->u_range / 2, sd->v_range / 2, 0};
    // The cross product of centre-to-middle and middle-to-end tells which way the cut runs round
    // the centre of the parameter range. With centre (5,5), middle (8,5) and end (8,9) it is 3*4 -
    // 0*0 = 12, so the cut is reversed and then has the centre on its right.
    const Point3d a = m - centre, b = c->points[n - 1] - m;
    if (a.x * b.y - a.y * b.x >= 0) curve_reverse(CurveOf(cuts->entity));
    TrimSurfaceByCurveCopy(s, cuts->entity);
  }
  EntList_DeleteAll(&cuts);
  Obj3D_Delete(strip);
}

// Returns 1 when decided, 0 when undecided and -1 when the projection was cancelled; side is
// written only with 1. It becomes 1 when the point just beyond A, seen from B, lies right of the
// curve's direction in parameter space, otherwise -1.
int SideOfUVCurve(const SurfaceData* s, const Point3d* points, int n, Point3d A, Point3d B, int* side) {
  Point3d d = A - B;
  vec3_normalize(&d);
  double sign = 1, u = 0, v = 0;
  auto found = [](int r) { return r == kProjFound || r == kProjOutsideTrim; };
  Point3d X = A + 0.2 * d;
  int r = ProjectPointToSurface(s, &X.x, &u, &v, kStartNearest);
  if (r == kProjCancelled) return -1;
  if (!found(r)) {
    // The point beyond A did not project, so one on the opposite side of A, towards B, is tried
    // and the sign is turned to make up for it.
    X = A - 0.2 * d;
    r = ProjectPointToSurface(s, &X.x, &u, &v, kStartNearest);
    if (r == kProjCancelled) return -1;
    if (!found(r)) return 0;
    sign = -1;
  }
  int j = 0;
  double best = 0;
  for (int i = 0; i < n; ++i) {
    const double q = (points[i].x - u) * (points[i].x - u) + (points[i].y - v) * (points[i].y - v);
    if (i == 0 || q < best) best = q, j = i;
  }
  // Past the polyline's last point there is no span to measure against.
  if (j + 1 >= n) return 0;
  // The direction is taken across both neighbours of the nearest point; at the first point it
  // starts from that point itself.
  const Point3d P = points[std::max(j - 1, 0)];
  Point3d Q = points[j + 1];
  auto short_span = [&]() { return (Q.x - P.x) * (Q.x - P.x) + (Q.y - P.y) * (Q.y - P.y) < 1e-10; };
  if (short_span()) {
    if (j + 2 >= n - 1) return 0;
    Q = points[j + 2];
    if (short_span()) return 0;
  }
  // With P = (0,0), Q = (1,0) and the projected point at (0,-1), the product is 0*0 - (-1)*1 = 1,
  // the right-hand side.
  const double c = sign * ((u - P.x) * (Q.y - P.y) - (v - P.y) * (Q.x - P.x));
  *side = c > 0 ? 1 : -1;
  return 1;
}

// The returned curve runs so that the side beyond the first contact chain, away from the second,
// lies on its right; flag swaps the two chains' roles. The caller owns the result, and gets null
// when the side stays undecided or the search is cancelled.
Obj3D* OrientedUVProjection(Obj3D* s, Obj3D* curve, Obj3D* k1, Obj3D* k2, int flag) {
  const SurfaceData* sd = SurfaceOf(s);
  if (!sd) return nullptr;
  Obj3D* uv = nullptr;
  Obj3D* space = giProjectCurves(sd, curve, &uv);
  if (!space || !uv) {
    Obj3D_Delete(space);
    Obj3D_Delete(uv);
    return nullptr;
  }
  Obj3D_Delete(space);
  const CurveRecord* U = CurveOf(uv);
  Obj3D* L1 = Obj3D_ChainToPolyline(flag ? k2 : k1);
  Obj3D* L2 = Obj3D_ChainToPolyline(flag ? k1 : k2);
  const CurveRecord* l1 = CurveOf(L1);
  const CurveRecord* l2 = CurveOf(L2);
  int side = 0, decided = 0;
  // Points of the two chains are paired by index, so the second must have at least as many as the
  // first.
  if (U && U->count >= 2 && l1 && l1->count > 0 && l2 && l2->count >= l1->count) {
    // Two neighbouring points near the middle are averaged: n = 10 gives points 4 and 5, n = 2
    // gives 0 and 1.
    const int n = U->count, k = std::max(n / 2 - 1, 0);
    const Point3d M = 0.5 * (surface_point(sd, U->points[k].x, U->points[k].y) +
                             surface_point(sd, U->points[k + 1].x, U->points[k + 1].y));
    int i = 0;
    double best = vec3_dot(l1->points[0] - M, l1->points[0] - M);
    for (int q = 1; q < l1->count; ++q) {
      const double dq = vec3_dot(l1->points[q] - M, l1->points[q] - M);
      if (dq + 1e-13 < best) best = dq, i = q;
    }
    decided = SideOfUVCurve(sd, U->points, n, l1->points[i], l2->points[i], &side);
  }
  Obj3D_Delete(L1);
  Obj3D_Delete(L2);
  if (decided != 1) {
    Obj3D_Delete(uv);
    return nullptr;
  }
  if (side == -1) curve_reverse(CurveOf(uv));
  return uv;
}

// The trim is given a copy, so the caller keeps its own curve; TrimSurfaceAlongLine deletes its
// cuts straight afterwards.
int TrimSurfaceByCurveCopy(Obj3D* s, Obj3D* curve) {
  Obj3D* copy = Obj3D_Copy(curve);
  if (!copy) return 0;
  return TrimSurfaceByCurve(s, copy, 0.0, 0) == 1 ? 1 : 0;
}

}  // namespace zor::modelling

// Comparison of two entities' geometry (removal of duplicates): 0 equal.
#include <cstring>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/spline_surface.h"

using namespace zor::model;

namespace {

// Decides whether two entities have exactly the same geometry, with no tolerance. Obj3D_Compare
// first demands equal type words, then goes by kind: points and curves by the bytes of their
// coordinates, ruled surfaces by their two curves, spline surfaces by knots, intervals, weights
// and control points. Curves lying on a surface are compared in list order after its shape.
// Whatever has no comparison here counts as different, so it is not taken for a duplicate.
bool same_bytes(const void* a, const void* b, std::size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

bool same_spline_surface(const SplinePart& a, const SplinePart& b) {
  // Two parts without a surface are equal; a missing one never equals a present one.
  if (!a.surface || !b.surface) return a.surface == b.surface;
  const double *auk, *avk, *buk, *bvk;
  int aud, aun, avd, avn, bud, bun, bvd, bvn;
  spline_surface_info(a.surface, &auk, &aud, &aun, &avk, &avd, &avn);
  spline_surface_info(b.surface, &buk, &bud, &bun, &bvk, &bvd, &bvn);
  if (aun != bun || avn != bvn || aud != bud || avd != bvd) return false;
  // A knot array has degree + 1 + point count entries, so degree 3 with 6 points gives 10. The
  // sizes must have been found equal before this, or the comparison could read past the shorter
  // array.
  if (!same_bytes(auk, buk, sizeof(double) * (aud + 1 + aun)) || !same_bytes(avk, bvk, sizeof(double) * (avd + 1 + avn)))
    return false;
  if (!same_bytes(a.u_interval, b.u_interval, sizeof a.u_interval) ||
      !same_bytes(a.v_interval, b.v_interval, sizeof a.v_interval))
    return false;
  for (int i = 0; i < aun; ++i) {
    for (int j = 0; j < avn; ++j) {
      double wa = 0, wb = 0, pa[3] = {}, pb[3] = {};
      spline_surface_weight(a.surface, &wa, i, j);
      spline_surface_weight(b.surface, &wb, i, j);
      spline_surface_point(a.surface, pa, i, j);
      spline_surface_point(b.surface, pb, i, j);
      if (wa != wb || pa[0] != pb[0] || pa[1] != pb[1] || pa[2] != pb[2]) return false;
    }
  }
  return true;
}

const CurveRecord* record_of_curve(Obj3D* e) {
  return e ? static_cast<const CurveRecord*>(e->data) : nullptr;
}

bool same_surface(const SurfaceData* a, const SurfaceData* b) {
  if (a->kind != b->kind) return false;
  if (a->kind == kSurfRuled) {
    if (CurveRecord_Compare(a->h.ruled.first, b->h.ruled.first) ||
        CurveRecord_Compare(a->h.ruled.second, b->h.ruled.second))
      return false;
  } else if (a->kind == kSurfSpline) {
    if (!same_spline_surface(a->h.spline, b->h.spline)) return false;
  } else {
    return false;
  }
  if (!a->curves) return true;
  // Equal counts let the loop below advance both lists together while testing only x for the end.
  if (EntList_Count(a->curves) != EntList_Count(b->curves)) return false;
  for (const EntListNode *x = a->curves, *y = b->curves; x; x = x->next, y = y->next) {
    // Chains lying on a surface have no curve record: they never compare equal.
    if (!x->entity || !y->entity || (x->entity->type & kTypeChain) || (y->entity->type & kTypeChain)) return false;
    if (CurveRecord_Compare(record_of_curve(x->entity), record_of_curve(y->entity))) return false;
  }
  return true;
}

}  // namespace

extern "C" {

int CurveRecord_Compare(const CurveRecord* a, const CurveRecord* b) {
  // Two missing records are equal, which matters for surfaces that lack the same curve.
  if (!a || !b) return a == b ? 0 : 1;
  if (a->count != b->count) return 1;
  return same_bytes(a->points, b->points, sizeof(Point3d) * a->count) ? 0 : 1;
}

int Obj3D_Compare(Obj3D* a, Obj3D* b) {
  // Equal type words also guarantee that b has the kind found for a below, so b's data is used
  // without a check of its own. An entity without data is different even from itself.
  if (!a || !b || !a->data || !b->data || a->type != b->type) return 1;
  if (PointNode* p = PointOf(a)) return same_bytes(&p->point, &PointOf(b)->point, sizeof(Point3d)) ? 0 : 1;
  if (CurveRecord* c = CurveOf(a)) return CurveRecord_Compare(c, CurveOf(b));
  if (SurfaceData* s = SurfaceOf(a)) return same_surface(s, SurfaceOf(b)) ? 0 : 1;
  return 1;
}

}  // extern "C"

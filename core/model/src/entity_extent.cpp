// Extents of entities and of the whole scene.
#include "model/entity_extent.h"

#include <cstring>

#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"

using namespace zor::model;

namespace {

void set_box(double min[3], double max[3], const double p[3]) {
  std::memcpy(min, p, sizeof(double) * 3);
  std::memcpy(max, p, sizeof(double) * 3);
}

// Puts a point into a box, rotated into the view first when asked; the
// first point sets the box.
struct BoxBuilder {
  double* min;
  double* max;
  int in_view;
  // Starts true, so min and max may come in uninitialised.
  bool empty = true;
  void add(const double point[3]) {
    double p[3] = {point[0], point[1], point[2]};
    if (in_view) view_rotate_point(point, p);
    if (empty)
      set_box(min, max, p);
    else
      ExtentAddPoint(min, max, p);
    empty = false;
  }
};

// Number of curve samples of the extent, -1 for a type that is no curve.
int curve_samples(Obj3D* e) {
  if (e->type & (kTypeLine | kTypePolyline)) return CurveOf(e)->count;
  if (e->type & kTypeChain) return ChainOf(e)->count;
  if (e->type & kTypeSpline) {
    const int k = span_count(CurveOf(e));
    // Splines of few spans are sampled more densely: 3 spans give 31 samples, 9 give 91, but 10
    // give only 21. A spline without a span gives 1, which curve_extent handles on its own.
    return k < 10 ? 10 * k + 1 : 2 * k + 1;
  }
  return -1;
}

// True when the curve depends on a surface that cannot be found, so its points cannot be
// evaluated. A spline without the on-surface mark is tested too when its record names a carrier.
bool on_surface_without_carrier(Obj3D* e) {
  if (!(e->type & kTypeOnSurface)) {
    return (e->type & kTypeSpline) && CurveOf(e)->carrier && !carrier_of(e);
  }
  return !carrier_of(e);
}

int curve_extent(Obj3D* e, int n, double min[3], double max[3], int in_view) {
  if (n < 1 || on_surface_without_carrier(e)) return 0;
  BoxBuilder box{min, max, in_view};
  double p[3] = {0, 0, 0};
  // One sample means a spline with no complete span, so there is nothing to evaluate and its first
  // stored point becomes the box.
  if (n == 1 && (e->type & kTypeSpline) && CurveOf(e)->count > 0) {
    const Point3d& q = CurveOf(e)->points[0];
    const double first[3] = {q.x, q.y, q.z};
    box.add(first);
    return 1;
  }
  // The end point goes in first and the loop then stops before it. With n = 5 the parameters are
  // 1, 0, 0.25, 0.5, 0.75; with n = 1 the loop does not run, so n - 1 is never a zero divisor.
  Obj3D_EvalPoint(e, n == 1 ? 0.0 : 1.0, p, nullptr, nullptr);
  box.add(p);
  for (int i = 0; i < n - 1; ++i) {
    Obj3D_EvalPoint(e, static_cast<double>(i) / (n - 1), p, nullptr, nullptr);
    box.add(p);
  }
  return 1;
}

}  // namespace

extern "C" {

void ExtentAddPoint(double min[3], double max[3], const double point[3]) {
  for (int k = 0; k < 3; ++k) {
    // The else is right only while min is not above max, so the box must already hold a point.
    // BoxBuilder sees to that with its first point.
    if (point[k] < min[k])
      min[k] = point[k];
    else if (point[k] > max[k])
      max[k] = point[k];
  }
}

void SurfaceExtent(Obj3D* surface, double min[3], double max[3], int in_view) {
  SurfaceData* s = SurfaceOf(surface);
  if (!s || !s->display) return;
  const int m = SurfaceDisplayCount(surface);
  BoxBuilder box{min, max, in_view};
  for (int i = 0; i < m; ++i) {
    const double p[3] = {s->display[i].x, s->display[i].y, s->display[i].z};
    box.add(p);
  }
}

int Obj3D_GetExtent(Obj3D* e, double min[3], double max[3], int in_view) {
  if (!e || !e->data) return 0;
  // The call for shell members, and the one from ComputeSceneExtents, takes this lock again on the
  // same thread, so it has to be a lock that can be nested.
  DisplayLock lock;
  if (PointNode* p = PointOf(e)) {
    BoxBuilder box{min, max, in_view};
    const double q[3] = {p->point.x, p->point.y, p->point.z};
    box.add(q);
    return 1;
  }
  const int n = curve_samples(e);
  if (n >= 0) return curve_extent(e, n, min, max, in_view);
  if (SurfaceData* s = SurfaceOf(e)) {
    // Tested here because SurfaceExtent returns nothing and would leave min and max unset.
    if (!s->display || SurfaceDisplayCount(e) < 1) return 0;
    SurfaceExtent(e, min, max, in_view);
    return 1;
  }
  if (ShellData* sh = ShellOf(e)) {
    bool any = false;
    for (int i = 0; i < sh->count; ++i) {
      double lo[3], hi[3];
      // Members without an extent are passed over; the shell fails only when no member has one.
      if (!Obj3D_GetExtent(sh->members[i], lo, hi, in_view)) continue;
      if (!any) {
        set_box(min, max, lo);
        std::memcpy(max, hi, sizeof hi);
      } else {
        for (int k = 0; k < 3; ++k) {
          if (lo[k] < min[k]) min[k] = lo[k];
          if (hi[k] > max[k]) max[k] = hi[k];
        }
      }
      any = true;
    }
    return any ? 1 : 0;
  }
  return 1;
}

void Obj3D_UpdateExtent(Obj3D* e) {
  // When no extent can be found, the stored box keeps its former value.
  if (e && e->data) Obj3D_GetExtent(e, e->ext_min, e->ext_max, 0);
}

void ComputeSceneExtents(double min[3], double max[3], int in_view) {
  for (int k = 0; k < 3; ++k) min[k] = max[k] = 0;
  // The stock block, when there is one, counts as the first box, and the entities then widen it.
  bool any = stock_block_box(min, max, in_view) != 0;
  DisplayLock lock;
  for (EntityList* list : {&model_list(), &pending_list()}) {
    for (Obj3D* e = list->head; e; e = e->next) {
      if (!Obj3D_IsShown(e)) continue;
      double lo[3], hi[3];
      if (!Obj3D_GetExtent(e, lo, hi, in_view)) continue;
      for (int k = 0; k < 3; ++k) {
        // Until something has been found, the box is replaced and not widened, so the zeros set
        // above do not pull the origin into it.
        if (!any || lo[k] < min[k]) min[k] = lo[k];
        if (!any || hi[k] > max[k]) max[k] = hi[k];
      }
      any = true;
    }
  }
  // A box without size is widened so that its diagonal is not zero: an empty scene gives 0 to 100
  // on each axis, a lone point at 5, 5, 5 gives 5 to 105.
  const double d[3] = {max[0] - min[0], max[1] - min[1], max[2] - min[2]};
  if (vec3_len(d[0], d[1], d[2]) < kZeroLength)
    for (int k = 0; k < 3; ++k) max[k] += 100;
}

void GetSceneExtents(double min[3], double max[3]) { ComputeSceneExtents(min, max, current_view() == 3); }

}  // extern "C"

// Built-ins that make entities: points, lines, polygons and curves from
// coordinate arrays, arcs and circles, surfaces from curves, and converted
// copies of curves. What they make is committed and (mostly) drawn; no
// undo step is recorded for a script's work.
#include <cmath>
#include <vector>

#include "macro_args3d.h"
#include "macro_rows3d.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/smooth_spline.h"
#include "model/views.h"
#include "modelling/arc_commands.h"
#include "modelling/curve_as_spline.h"
#include "modelling/curve_approximation.h"
#include "modelling/net_surface.h"
#include "modelling/net_surface_command.h"
#include "modelling/surface_isolines.h"
#include "modelling/surfaces_from_curves.h"
#include "toolpath/toolpath_display.h"

using namespace zor::macro3d;

namespace {

constexpr uint32_t kCurveTypes = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
constexpr uint32_t kPolygonTypes = kTypeLine | kTypePolyline;
constexpr uint32_t kSurfaceSources = kTypeSpline | kTypeLine | kTypePolyline;
constexpr int kNoNet = 513;
constexpr double kTwoPi = 6.283185307179586;

// The first n points of three real arrays as x, y, z triples; empty when
// an array holds fewer than n.
std::vector<double> points_of(void** a, int n) {
  std::vector<double> xyz;
  for (int axis = 0; axis < 3; ++axis)
    if (array_at(a, axis)->count < n) return xyz;
  xyz.resize(3 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int axis = 0; axis < 3; ++axis) xyz[3 * i + axis] = array_at(a, axis)->elements[i].v.r;
  return xyz;
}

void put_entity(void** a, int k, Obj3D* e) { at(a, k).h = e; }

// The ruled surface of two curves, committed and drawn; null when not made.
// Both are taken as surface splines the way the surface commands take them,
// so the re-parametrisation switch applies; the caller's curves stay.
Obj3D* ruled(Obj3D* first, Obj3D* second) {
  Obj3D* a = CurveAsSpline(first);
  Obj3D* b = a ? CurveAsSpline(second) : nullptr;
  if (!b) {
    if (a) Obj3D_Delete(a);
    return nullptr;
  }
  return commit_entity(RuledSurface(a, b));
}

// Puts the spline mode back on every way out.
struct ReparamMode {
  int saved;
  explicit ReparamMode(int mode) : saved(SetSplineReparamMode(mode)) {}
  ~ReparamMode() { SetSplineReparamMode(saved); }
};

// Arc status: 0 made (entity written), 1 not made.
void put_arc(void** a, int entity_k, Obj3D* e) {
  int_at(a, entity_k + 1) = 1;
  if (!e) return;
  put_entity(a, entity_k, commit_entity(e));
  int_at(a, entity_k + 1) = 0;
}

void point_at(void** a, int first, double p[3]) {
  for (int i = 0; i < 3; ++i) p[i] = real_at(a, first + i);
}

// Copies of curves for a net, at the head of the list (reverse order).
struct NetList {
  EntListNode* head = nullptr;
  ~NetList() { EntList_Free(&head); }
};

void net_curves(const ZslArray* curves, int n, NetList* list) {
  for (int i = 0; i < n; ++i) {
    Obj3D* e = static_cast<Obj3D*>(curves->elements[i].v.h);
    if (!e || !(e->type & kSurfaceSources)) ErrMes(kRange);
    Obj3D* copy = (e->type & kTypeSpline) ? Obj3D_CopyCurve(e) : Obj3D_PolylineToSpline(e);
    if (!copy) ErrMes(kCancelled);
    CurveOf(copy)->carried = 1.0;
    if (!EntList_Prepend(&list->head, copy)) ErrMes(kCancelled);
  }
}

}  // namespace

ZSL3D_FN(create_point) {
  Obj3D* p = Obj3D_CreatePointCommitted(real_at(a, 0), real_at(a, 1), real_at(a, 2));
  if (p) zor_display_entity(p);
  put_entity(a, 3, p);
  int_at(a, 4) = p ? 0 : 1;
  return 1;
}

// The one built-in whose status is 1 for success.
ZSL3D_FN(create_line) {
  double p1[3], p2[3];
  point_at(a, 0, p1);
  point_at(a, 3, p2);
  Obj3D* line = commit_entity(Obj3D_CreateLine(p1, p2));
  put_entity(a, 6, line);
  int_at(a, 7) = line ? 1 : 0;
  return 1;
}

// A polyline needs two points; fewer is a bad count.
ZSL3D_FN(create_polygon) {
  const int n = int_at(a, 3);
  if (n < 2) ErrMes(kRange);
  int_at(a, 5) = 1;
  const std::vector<double> xyz = points_of(a, n);
  if (xyz.empty()) return 1;
  Obj3D* e = commit_entity(Obj3D_PolylineFromPoints(xyz.data(), n));
  if (!e) return 1;
  put_entity(a, 4, e);
  int_at(a, 5) = 0;
  return 1;
}

// The points are the control points: 3k + 1 of them for k spans (k > 0);
// any other count is status 2, as a count that leaves a remainder.
ZSL3D_FN(create_bezier) {
  const int n = int_at(a, 3);
  if (n < 2 || (n - 1) % 3 != 0) {
    int_at(a, 5) = 2;
    return 1;
  }
  int_at(a, 5) = 1;
  const std::vector<double> xyz = points_of(a, n);
  if (xyz.empty()) return 1;
  Obj3D* e = Obj3D_PolylineFromPoints(xyz.data(), n);
  if (!e) ErrMes(kCancelled);
  Obj3D_SetType(e, kTypeSpline);
  put_entity(a, 4, commit_entity(e));
  int_at(a, 5) = 0;
  return 1;
}

// A smooth curve through the points.
ZSL3D_FN(create_spline) {
  const int n = int_at(a, 3);
  if (n < 2) ErrMes(kRange);
  int_at(a, 5) = 1;
  const std::vector<double> xyz = points_of(a, n);
  if (xyz.empty()) return 1;
  Obj3D* polyline = Obj3D_PolylineFromPoints(xyz.data(), n);
  if (!polyline) ErrMes(kCancelled);
  Obj3D* e = Obj3D_PolylineToSpline(polyline);
  Obj3D_Delete(polyline);
  if (!e) ErrMes(kCancelled);
  bezier_spline_through_points(Point3d{0, 0, 0}, Point3d{0, 0, 0}, CurveOf(e));
  put_entity(a, 4, commit_entity(e));
  int_at(a, 5) = 0;
  return 1;
}

// Arcs in the work plane at the work depth: the coordinates are those of
// the plane.
ZSL3D_FN(arc_b) {
  const double p1[3] = {real_at(a, 0), real_at(a, 1), 0}, p2[3] = {real_at(a, 2), real_at(a, 3), 0},
               p3[3] = {real_at(a, 4), real_at(a, 5), 0};
  double centre[3], radius, start, step;
  int steps;
  Obj3D* e = nullptr;
  if (ArcThrough3Points(p1, p2, p3, centre, &radius, &start, &step, &steps))
    e = ArcSplineEntity(centre, p1, step * steps, GetWorkView(), GetWorkDepth());
  put_arc(a, 6, e);
  return 1;
}

ZSL3D_FN(circle_b) {
  const double centre[2] = {real_at(a, 0), real_at(a, 1)};
  const double start[2] = {centre[0] + real_at(a, 2), centre[1]};
  put_arc(a, 3, ArcSplineEntity(centre, start, kTwoPi, GetWorkView(), GetWorkDepth()));
  return 1;
}

ZSL3D_FN(arc3d) {
  double p[3][3];
  for (int i = 0; i < 3; ++i) point_at(a, 3 * i, p[i]);
  put_arc(a, 9, Arc3DThrough3Points(p[0], p[1], p[2]));
  return 1;
}

ZSL3D_FN(circle3d) {
  double p[3][3];
  for (int i = 0; i < 3; ++i) point_at(a, 3 * i, p[i]);
  put_arc(a, 9, Circle3DThrough3Points(p[0], p[1], p[2]));
  return 1;
}

ZSL3D_FN(arc_par) {
  double p[3][3], centre[3], radius = 0;
  for (int i = 0; i < 3; ++i) point_at(a, 3 * i, p[i]);
  int_at(a, 13) = 1;
  if (!CircleThrough3Points(p[0], p[1], p[2], centre, &radius)) return 1;
  for (int i = 0; i < 3; ++i) real_at(a, 9 + i) = centre[i];
  real_at(a, 12) = radius;
  int_at(a, 13) = 0;
  return 1;
}

ZSL3D_FN(srf_ruled) {
  Obj3D* first = needed_entity(a, 0, kCurveTypes, "CURVES");
  Obj3D* second = needed_entity(a, 1, kCurveTypes, "CURVES");
  Obj3D* s = ruled(first, second);
  if (s) put_entity(a, 2, s);
  int_at(a, 3) = s ? 1 : 0;
  return 1;
}

ZSL3D_FN(srf_ruled_p) {
  Obj3D* first = needed_entity(a, 0, kCurveTypes, "CURVES");
  Obj3D* second = needed_entity(a, 1, kCurveTypes, "CURVES");
  Obj3D* s = nullptr;
  {
    ReparamMode mode(int_at(a, 2));
    s = ruled(first, second);
  }
  if (s) put_entity(a, 3, s);
  int_at(a, 4) = s ? 1 : 0;
  return 1;
}

ZSL3D_FN(srf_revol) {
  Obj3D* profile = needed_entity(a, 0, kCurveTypes, "CURVES");
  Obj3D* axis_entity = needed_entity(a, 1, kCurveTypes, "CURVES");
  int_at(a, 4) = 1;
  double axis[6], d1[3], d2[3];
  Obj3D_EvalPoint(axis_entity, 0.0, axis, d1, d2);
  Obj3D_EvalPoint(axis_entity, 1.0, axis + 3, d1, d2);
  Obj3D* spline = CurveAsSpline(profile);
  Obj3D* s = spline ? commit_entity(RevolvedSurface(spline, axis, real_at(a, 2))) : nullptr;
  if (!s) {
    int_at(a, 4) = 0;
    return 1;
  }
  put_entity(a, 3, s);
  return 1;
}

ZSL3D_FN(srf_equid) {
  Obj3D* e = needed_entity(a, 0, kTypeSurface, "SURFACE");
  Obj3D* copy = Obj3D_Copy(e);
  if (!copy) ErrMes(kCancelled);
  SurfaceOf(copy)->offset = SurfaceOf(e)->offset + real_at(a, 1);
  if (!BuildSurfaceIsoLines(copy)) {
    Obj3D_Delete(copy);
    ErrMes(kCancelled);
  }
  put_entity(a, 2, commit_entity(copy));
  return 1;
}

ZSL3D_FN(srf_3dmesh) {
  const ZslArray* A = array_at(a, 0);
  const ZslArray* B = array_at(a, 2);
  int n1 = int_at(a, 1), n2 = int_at(a, 3);
  if (n1 < 2 || n2 < 2 || n1 > A->count || n2 > B->count) ErrMes(kRange);
  NetList xs, ys;
  net_curves(A, n1, &xs);
  net_curves(B, n2, &ys);
  int nu = 0, nv = 0;
  double* points = nullptr;
  const int r = giSurfaceFromCurveNet(xs.head, ys.head, &nu, &nv, &points);
  if (r == -1) {
    zor::model::error_message(kNoNet);
    int_at(a, 5) = 1;
    return 1;
  }
  if (r != 1) ErrMes(kCancelled);
  Obj3D* surface = Obj3D_CreateSurface();
  if (!surface) {
    free(points);
    ErrMes(kCancelled);
  }
  SurfaceData* sd = SurfaceOf(surface);
  sd->kind = kSurfBezierGrid;
  sd->h.bezier.n = nu;
  sd->h.bezier.m = nv;
  sd->h.bezier.points = reinterpret_cast<Point3d*>(points);
  sd->u_range = double((nu - 1) / 3);
  sd->v_range = double((nv - 1) / 3);
  if (!BuildSurfaceIsoLines(surface)) ErrMes(kCancelled);
  put_entity(a, 4, commit_entity(surface));
  int_at(a, 5) = 0;
  return 1;
}

ZSL3D_FN(plg_spl) {
  Obj3D* e = needed_entity(a, 0, kPolygonTypes, "POLYGON");
  put_entity(a, 1, commit_or_stop(Obj3D_PolylineToSpline(e)));
  return 1;
}

ZSL3D_FN(spl_plg) {
  Obj3D* e = needed_entity(a, 0, kTypeSpline, "SPLINE");
  put_entity(a, 1, commit_or_stop(Obj3D_SplineToPolyline(e)));
  return 1;
}

// The curve is changed in place and not redrawn: a script smoothing many
// curves redraws once.
ZSL3D_FN(smooth) {
  Obj3D* e = needed_entity(a, 0, kTypeSpline, "SPLINE");
  if ((e->type & kTypeBits) != kTypeSpline || (e->type & kTypeOnSurface)) ErrMes(kWrongType, "SPLINE");
  const Point3d t0{real_at(a, 1), real_at(a, 2), real_at(a, 3)}, t1{real_at(a, 4), real_at(a, 5), real_at(a, 6)};
  zor::model::DisplayLock lock;
  bezier_spline_through_points(t0, t1, CurveOf(e));
  return 1;
}

ZSL3D_FN(smooth2) {
  Obj3D* e = needed_entity(a, 0, kSurfaceSources, "POLYGON,SPLINE");
  put_entity(a, 1, commit_or_stop(Obj3D_TessellateCurve(e)));
  return 1;
}

// The curve approximated within the given tolerance, the model's own put
// back afterwards.
ZSL3D_FN(approx) {
  Obj3D* e = needed_entity(a, 0, kSurfaceSources, "POLYGON,SPLINE");
  double tolerance = real_at(a, 2);
  if (std::isnan(tolerance) || tolerance < 0.0) tolerance = 0.0;
  Obj3D* result = nullptr;
  {
    zor::model::ToleranceScope scope(tolerance);
    result = ApproximateCurve(e);
  }
  put_entity(a, 1, commit_or_stop(result));
  return 1;
}

// Spans of nearly equal length; committed but not drawn, as a script
// usually goes on to build from it.
ZSL3D_FN(curve_alignment) {
  Obj3D* e = needed_entity(a, 0, kTypeSpline, "SPLINE");
  put_entity(a, 1, commit_or_stop(ReparamSplineByLength(e), false));
  return 1;
}

ZSL3D_FN(dup_object) {
  Obj3D* e = needed_entity(a, 0, ~0u, "");
  put_entity(a, 1, commit_or_stop(Obj3D_Copy(e), false));
  return 1;
}

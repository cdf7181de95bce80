// Built-ins that read entities or the view settings, and the few that
// change an entity's colour or level or a setting of the core.
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/shell_state.h"
#include "macro_args3d.h"
#include "macro_rows3d.h"
#include "model/curve_eval.h"
#include "model/curve_length.h"
#include "model/entity_data.h"
#include "model/entity_settings.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/surface_step.h"
#include "model/views.h"
#include "model/curve_convert.h"
#include "model/entity_ops.h"
#include "model/point_projection.h"
#include "modelling/curve_equal_points.h"
#include "modelling/direction_arrows.h"
#include "modelling/nearest_point.h"

using namespace zor::macro3d;

namespace {

constexpr uint32_t kCurveTypes = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
// Chains are left out: plg_dim and pnt2crv_t, which take this mask, read the entity's data as a
// CurveRecord with its count of points.
constexpr uint32_t kPointArrayTypes = kTypeSpline | kTypeLine | kTypePolyline;
// The entities whose nearest point to a point is searched.
constexpr uint32_t kNearestTypes = kTypePoint | kPointArrayTypes | kTypeSurface | kTypeShell;
// needed_range takes both bounds as allowed values, so colours run from 0 to 11, levels from 1 to
// 16 and views from 0 to 3, the number of V_ISO#.
constexpr int kLastColour = 11, kFirstLevel = 1, kLastLevel = 16, kLastView = 3;
// 2 to the power -23: the finest tolerance a script may set.
constexpr double kFinestTolerance = 1.1920928955078125e-7;
constexpr int kSidePrompt = 77;

// A temporary entity deleted on every way out of a built-in.
struct Temporary {
  Obj3D* e = nullptr;
  ~Temporary() {
    if (e) Obj3D_Delete(e);
  }
};

// t clamped to [0, 1]; a value that is not a number counts as 0.
double clamp_parameter(double t) {
  // Both comparisons below are false for a value that is not a number, so without this test it
  // would pass through unclamped.
  if (std::isnan(t)) return 0.0;
  return t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
}

// Fills three consecutive real arguments, first to first + 2, so a built-in must keep those slots
// free for the result.
void put_point(void** a, int first, const double p[3]) {
  for (int i = 0; i < 3; ++i) real_at(a, first + i) = p[i];
}

// Takes the curve from argument 0 and the parameter from argument 1, and writes to arguments 2 to
// 4. A parameter outside the range gives the end of the curve, so 1.7 is evaluated at 1. The
// tangent is the first derivative as evaluated, not scaled to unit length.
void eval_curve(void** a, bool tangent) {
  Obj3D* e = needed_entity(a, 0, kCurveTypes, "CRV|PLG");
  double p[3] = {}, d1[3] = {}, d2[3] = {};
  Obj3D_EvalPoint(e, clamp_parameter(real_at(a, 1)), p, d1, d2);
  put_point(a, 2, tangent ? d1 : p);
}

// which: 0 point, 1 derivative along u, 2 along v.
void eval_surface(void** a, int which) {
  Obj3D* e = needed_entity(a, 0, kTypeSurface, "SURFACE");
  double p[3] = {}, su[3] = {}, sv[3] = {}, suu[3], svv[3], suv[3];
  // Unlike the curve's parameter, u and v go in as the script gave them, without clamping. The
  // second derivatives are asked for only because the call fills them all.
  GeomQuery(static_cast<const SurfaceData*>(e->data), real_at(a, 1), real_at(a, 2), p, su, sv, suu, svv, suv);
  put_point(a, 3, which == 0 ? p : which == 1 ? su : sv);
}

}  // namespace

ZSL3D_FN(curve) {
  eval_curve(a, false);
  return 1;
}

ZSL3D_FN(curve_tan) {
  eval_curve(a, true);
  return 1;
}

ZSL3D_FN(plg_dim) {
  Obj3D* e = needed_entity(a, 0, kPointArrayTypes, "POLYGON|LINE");
  const auto* c = static_cast<const CurveRecord*>(e->data);
  const int n = c ? c->count : 0;
  // The coordinates lie as x, y, z triples, so each axis starts at its own offset and steps by 3:
  // for axis 1 the values read are the y of point 0, then of point 1, and so on. With no points
  // the source is null and put_reals reads nothing.
  for (int axis = 0; axis < 3; ++axis)
    put_reals(array_at(a, 1 + axis), c && n > 0 ? &c->points[0].x + axis : nullptr, n, 3);
  // put_reals lengthens a short array but does not shorten a long one, so the script needs this
  // count to know which elements are current.
  int_at(a, 4) = n;
  return 1;
}

ZSL3D_FN(pnt_coor) {
  Obj3D* e = needed_entity(a, 0, kTypePoint, "POINT");
  const auto* node = static_cast<const PointNode*>(e->data);
  const double p[3] = {node->point.x, node->point.y, node->point.z};
  put_point(a, 1, p);
  return 1;
}

ZSL3D_FN(srf_uv) {
  Obj3D* e = needed_entity(a, 0, kTypeSurface, "SURFACE");
  const auto* s = static_cast<const SurfaceData*>(e->data);
  real_at(a, 1) = s->u_range;
  real_at(a, 2) = s->v_range;
  return 1;
}

ZSL3D_FN(surface) {
  eval_surface(a, 0);
  return 1;
}
ZSL3D_FN(surface_du) {
  eval_surface(a, 1);
  return 1;
}
ZSL3D_FN(surface_dv) {
  eval_surface(a, 2);
  return 1;
}

ZSL3D_FN(curve_length) {
  real_at(a, 1) = CurveLength(needed_entity(a, 0, kCurveTypes, "SPLINE | POLYGON | LINE"));
  return 1;
}

ZSL3D_FN(surface_norm) {
  Obj3D* e = needed_entity(a, 0, kTypeSurface, "SURFACE");
  double n[3] = {};
  SurfaceNormal(static_cast<const SurfaceData*>(e->data), real_at(a, 1), real_at(a, 2), n);
  // The normal is scaled to unit length, so (0, 3, 4) becomes (0, 0.6, 0.8). One of zero length
  // stays zero, as dividing by it would give values that are not numbers.
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length > 0.0)
    for (double& c : n) c /= length;
  put_point(a, 3, n);
  return 1;
}

ZSL3D_FN(revsrf_axis) {
  // The mask lets the other entity types through, so a wrong one is answered with status 1 below
  // instead of stopping the run. A null entity still stops it.
  Obj3D* e = needed_entity(a, 0, ~0u, "");
  const auto* s = static_cast<const SurfaceData*>(e->data);
  // The order of the tests matters: the data may be read as a SurfaceData only once the type is
  // known to be a surface. On status 1 the axis arguments keep their former values.
  if (!(e->type & kTypeSurface) || !s || s->kind != kSurfRevolution) {
    int_at(a, 7) = 1;
    return 1;
  }
  put_point(a, 1, s->h.revolution.axis_point);
  put_point(a, 4, s->h.revolution.axis_dir);
  int_at(a, 7) = 0;
  return 1;
}

// A null surface gives no step and no message: scripts probe with it.
ZSL3D_FN(stepuv) {
  real_at(a, 5) = 0.0;
  // This test must come before needed_entity, which stops the run on a null entity. An entity of
  // another type still stops it there.
  if (!entity_at(a, 0)) return 1;
  Obj3D* e = needed_entity(a, 0, kTypeSurface, "SURFACE");
  const auto* s = static_cast<const SurfaceData*>(e->data);
  const double u = real_at(a, 1), v = real_at(a, 2);
  double p[3], su[3], sv[3], suu[3], svv[3], suv[3];
  GeomQuery(s, u, v, p, su, sv, suu, svv, suv);
  real_at(a, 5) = surface_uv_step_dir(s, u, v, real_at(a, 3), real_at(a, 4), su, sv, suu, svv, suv);
  return 1;
}

ZSL3D_FN(get_object_color) {
  int_at(a, 1) = needed_entity(a, 0, ~0u, "")->colour;
  return 1;
}

// The colour changes without a redraw: a script colouring many entities
// redraws once at its end.
ZSL3D_FN(set_object_color) {
  Obj3D* e = needed_entity(a, 0, ~0u, "");
  const int colour = needed_range(int_at(a, 1), 0, kLastColour);
  // Taken after both checks, so a refused entity or colour stops the run before the lock is held
  // or anything has changed.
  zor::model::DisplayLock lock;
  e->colour = colour;
  return 1;
}

ZSL3D_FN(get_object_level) {
  int_at(a, 1) = needed_entity(a, 0, ~0u, "")->level;
  return 1;
}

ZSL3D_FN(set_object_level) {
  Obj3D* e = needed_entity(a, 0, ~0u, "");
  const int level = needed_range(int_at(a, 1), kFirstLevel, kLastLevel);
  zor::model::DisplayLock lock;
  Obj3D_SetLevel(e, level);
  return 1;
}

ZSL3D_FN(autoscale) {
  (void)a;
  AutoScale();
  return 1;
}

ZSL3D_FN(get_view) {
  int_at(a, 0) = GetCurrentView();
  return 1;
}

ZSL3D_FN(set_view) {
  SetView(needed_range(int_at(a, 0), 0, kLastView));
  return 1;
}

ZSL3D_FN(get_plane) {
  int_at(a, 0) = GetWorkView();
  return 1;
}

ZSL3D_FN(set_plane) {
  SetWorkView(needed_range(int_at(a, 0), 0, kLastView));
  return 1;
}

ZSL3D_FN(get_depth) {
  real_at(a, 0) = GetWorkDepth();
  return 1;
}

ZSL3D_FN(set_depth) {
  SetWorkDepth(real_at(a, 0));
  return 1;
}

ZSL3D_FN(get_accuracy) {
  ZorGetTolerance(&real_at(a, 0));
  return 1;
}

ZSL3D_FN(set_accuracy) {
  const double t = real_at(a, 0);
  // A tolerance that is too fine is raised, not refused: 1e-9, zero and negative values all become
  // the finest one. A value that is not a number needs its own test because it compares false with
  // the limit.
  ZorSetTolerance(std::isnan(t) || t < kFinestTolerance ? kFinestTolerance : t);
  return 1;
}

// The point at an arc length from the start: lines and polylines through a
// temporary spline of straight spans.
ZSL3D_FN(curve_l) {
  Obj3D* e = needed_entity(a, 0, kCurveTypes, "CRV|PLG");
  Temporary spline;
  if (e->type & (kTypeLine | kTypePolyline)) {
    spline.e = Obj3D_PolylineToSpline(e);
    if (!spline.e) ErrMes(kCancelled);
    // From here the length, the parameter and the point are all taken from the temporary spline,
    // and the script's own entity is left as it was.
    e = spline.e;
  }
  const double length = real_at(a, 1), total = CurveLength(e);
  double t = 0.0;
  // Past the end the point is the curve's end. A negative length, or one that is not a number,
  // fails both tests and leaves t at 0, the start.
  if (length > total) {
    t = 1.0;
  } else if (length >= 0.0) {
    const auto* c = static_cast<const CurveRecord*>(e->data);
    // A spline's spans share their end points, three new points to a span, so 7 points make 2
    // spans. CurveParamAtLength counts in spans, and dividing by their number brings its result to
    // the 0 to 1 that Obj3D_EvalPoint takes: 1.5 of 2 spans is 0.75.
    const int spans = c && (e->type & kTypeSpline) ? (c->count - 1) / 3 : 0;
    // A chain has no spans: its parameter follows its length.
    t = spans > 0 ? CurveParamAtLength(length, c) / spans : total > 0.0 ? length / total : 0.0;
    t = clamp_parameter(t);
  }
  double p[3] = {}, d1[3], d2[3];
  Obj3D_EvalPoint(e, t, p, d1, d2);
  put_point(a, 2, p);
  return 1;
}

// Any count from 2 up: only the memory for the points bounds it.
ZSL3D_FN(curve_points_array) {
  Obj3D* e = needed_entity(a, 0, kTypeSpline, "SPLINE");
  const int n = needed_range(int_at(a, 1), 2, INT_MAX);
  // One block holds all x, then all y, then all z: for n = 4 they start at elements 0, 4 and 8. It
  // came from model_malloc, so it must go back through model_free.
  const std::unique_ptr<double, decltype(&zor::model::model_free)> xyz(
      static_cast<double*>(zor::model::model_malloc(3 * sizeof(double) * static_cast<size_t>(n))), &zor::model::model_free);
  if (!xyz) ErrMes(kNoMemory);
  double* x = xyz.get();
  // The script's arrays are filled only after this succeeds, so a failure stops the run with them
  // unchanged.
  if (!CurveEqualPoints(e, n, x, x + n, x + 2 * n)) ErrMes(kCancelled);
  for (int axis = 0; axis < 3; ++axis) put_reals(array_at(a, 2 + axis), x + axis * n, n, 1);
  return 1;
}

ZSL3D_FN(pnt2crv_t) {
  // A point chain has no parameter of its own to give.
  Obj3D* e = needed_entity(a, 3, kPointArrayTypes, "SPLINE | POLYGON | LINE");
  const double p[3] = {real_at(a, 0), real_at(a, 1), real_at(a, 2)};
  double out[3], u = 0.0, v = 0.0;
  NearestPointOnEntity(p, e, out, &u, &v);
  const auto* c = static_cast<const CurveRecord*>(e->data);
  // The nearest-point parameter is counted in segments, so it is divided by their number: 5 points
  // of a polyline make 4 segments, 7 points of a spline make 2 spans. With fewer than one the
  // division has no meaning and the run stops.
  int n = c ? c->count - 1 : 0;
  if (e->type & kTypeSpline) n /= 3;
  if (n < 1) ErrMes(kRange);
  real_at(a, 4) = u / n;
  return 1;
}

ZSL3D_FN(pnt2obj) {
  Obj3D* e = needed_entity(a, 3, kNearestTypes, "PNT|CRVS|SRF|SHL");
  const double p[3] = {real_at(a, 0), real_at(a, 1), real_at(a, 2)};
  double out[3] = {}, t = 0.0, t2 = 0.0;
  NearestPointOnEntity(p, e, out, &t, &t2);
  // Only the point is handed back; the parameters found with it are dropped, and pnt2crv_t is the
  // built-in that returns one for a curve.
  put_point(a, 4, out);
  return 1;
}

ZSL3D_FN(pnt2srf) {
  Obj3D* e = needed_entity(a, 0, kTypeSurface, "SURFACE");
  const double p[3] = {real_at(a, 1), real_at(a, 2), real_at(a, 3)};
  // These are both input and output: the script's values can serve as the start of the search, and
  // the result replaces them. Working on copies keeps the arguments unchanged when the projection
  // fails and status 1 is set.
  double u = real_at(a, 4), v = real_at(a, 5);
  const int start = int_at(a, 6) == 0 ? kStartGiven : kStartNearest;
  if (ProjectPointToSurface(static_cast<const SurfaceData*>(e->data), p, &u, &v, start) == 0) {
    real_at(a, 4) = u, real_at(a, 5) = v;
    int_at(a, 7) = 0;
  } else {
    int_at(a, 7) = 1;
  }
  return 1;
}

ZSL3D_FN(surface_side) {
  Obj3D* e = needed_entity(a, 0, kTypeSurface, "SURFACE");
  double p[3] = {}, n[3] = {};
  SurfaceNormalEval(static_cast<const SurfaceData*>(e->data), real_at(a, 1), real_at(a, 2), p, n);
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length > 0.0)
    for (double& c : n) c /= length;
  // The person chooses between the unit normal and its reverse, both offered at the surface point
  // p. An answer of 0 stops the run, so the script receives only a nonzero side.
  const double opposite[3] = {-n[0], -n[1], -n[2]};
  const int side = ConfirmDirection(p, n, opposite, kSidePrompt);
  if (side == 0) ErrMes(kCancelled);
  int_at(a, 3) = side;
  return 1;
}

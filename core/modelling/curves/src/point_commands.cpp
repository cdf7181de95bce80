// The points panel's operations.
#include "modelling/point_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/curve_intersect.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_param.h"
#include "model/vec3.h"
#include "model/views.h"
#include "base/command_queries.h"
#include "model/undo.h"
#include "modelling/curve_crossings.h"
#include "modelling/curve_edit.h"
#include "modelling/curve_equal_points.h"
#include "modelling/modelling_input.h"
#include "modelling/nearest_point.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptPoint = 1;
constexpr int kPromptLine = 2;
constexpr int kPromptCurve = 3;
constexpr int kPromptSurface = 8;
constexpr int kPromptEntity = 9;
constexpr int kPromptFirstCurve = 15;
constexpr int kPromptSecondCurve = 16;
constexpr int kPromptNewPoint = 144;
constexpr int kDialogCount = 151;
constexpr int kErrNoProjection = 202;
constexpr int kErrNoCrossing = 319;

// What the equally spaced points remember while the program runs.
struct PointSettings {
  int along_count = 2;
};
PointSettings& settings() {
  static PointSettings s;
  return s;
}

// A new point committed and drawn in the current undo step.
bool add_point(const double p[3]) {
  Obj3D* e = Obj3D_CreatePoint(p[0], p[1], p[2]);
  if (!e) return false;
  // The 0 adds the point to the step that is already open, so a caller opens one with Undo_NewStep
  // first. Commands that make a single point pass 1 instead and open none themselves.
  Undo_CommitEntity(e, 0);
  return true;
}

// Points on the curve at the normalised parameters, in one new undo step
// (dropped when it stays empty).
void points_at(Obj3D* curve, const double* t, int n) {
  Undo_NewStep();
  for (int i = 0; i < n; ++i) {
    double p[3];
    Obj3D_EvalPoint(curve, t[i], p, nullptr, nullptr);
    // A point that cannot be created ends the run, but the points before it stay in the step.
    if (!add_point(p)) break;
  }
  Undo_DropEmptyStep();
}

bool is_curve(const Obj3D* e) { return e && (e->type & kMaskCurves); }

// When temp comes back set, the caller owns that entity and deletes it after its last use of the
// record.
const CurveRecord* spline_of(Obj3D* e, Obj3D** temp) { return zor::modelling::spline_in_space(e, temp); }

// Where two picked entities meet: the point, or false for a pair that
// gives none.
bool meeting_point(Obj3D* a, Obj3D* b, double out[3]) {
  const bool pa = a->type & kTypePoint, pb = b->type & kTypePoint;
  double t, t2;
  if (pa && pb) {
    const Point3d& q = PointOf(a)->point;
    out[0] = q.x, out[1] = q.y, out[2] = q.z;
    return true;
  }
  // The address of x is handed over as a double[3], which relies on x, y and z lying one after
  // another in Point3d.
  if (pb && is_curve(a)) return NearestPointOnEntity(&PointOf(b)->point.x, a, out, &t, &t2) != 0;
  if (pa && is_curve(b)) return NearestPointOnEntity(&PointOf(a)->point.x, b, out, &t, &t2) != 0;
  if (!is_curve(a) || !is_curve(b)) return false;
  Obj3D *ta = nullptr, *tb = nullptr;
  const CurveRecord* ra = spline_of(a, &ta);
  const CurveRecord* rb = spline_of(b, &tb);
  double d, sa, sb;
  // Only a return of exactly 1 counts as a meeting. Both parameter ranges run from 0 to the span
  // count, so sa and sb are span parameters and not normalised ones.
  const bool ok = ra && rb &&
                  IntersectCurves(ra, 0, zor::model::span_count(ra), rb, 0, zor::model::span_count(rb), &d, &sa, &sb) == 1;
  // The point is taken from the second curve at its own parameter sb. This has to come before the
  // deletes, because rb may belong to the temporary tb.
  if (ok) curve_eval_raw(rb, sb, out);
  if (ta) Obj3D_Delete(ta);
  if (tb) Obj3D_Delete(tb);
  return ok;
}

int point_count_of(Obj3D* e) {
  if (const CurveRecord* c = CurveOf(e)) return c->count;
  if (const PointChain* c = ChainOf(e)) return c->count;
  return 0;
}

// The plane that stands on a line across the work view: the side value
// f(P) = D[i] (P[j] - M[j]) - D[j] (P[i] - M[i]) over the view's axes i, j
// is zero on it and changes sign across it.
struct LinePlane {
  Point3d M, D;
  int i = 0, j = 1;
  static double at(const Point3d& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }
  // With M at the origin, D = (2, 0, 0) and axes 0 and 1, a point at y = 3 gives 6 and one at y =
  // -3 gives -6. The value grows with the length of D, so it is not a distance.
  double side(const Point3d& p) const { return at(D, i) * (at(p, j) - at(M, j)) - at(D, j) * (at(p, i) - at(M, i)); }
  // The side value is linear in P, so its rate along the curve is the same form applied to the
  // derivative v, with M dropping out.
  double slope(const Point3d& v) const { return at(D, i) * at(v, j) - at(D, j) * at(v, i); }
};

// The crossing near span parameter t (in and out) of a curve of n spans:
// Newton steps kept to the span they start in. True when found within 90
// steps, with the point.
bool refine_crossing(const LinePlane& plane, Obj3D* curve, double n, double* t, Point3d* p) {
  constexpr double kEps = 1.1920928955078125e-7;
  auto clamp = [n](double x) { return x < 0 ? 0 : x > n ? n : x; };
  *t = clamp(*t);
  for (int iteration = 1; iteration <= 90; ++iteration) {
    // s is the upper end of the span that holds t: for t = 2.3 it is 3.
    const double s = std::floor(*t) + 1;
    Point3d v;
    Obj3D_EvalPoint(curve, *t / n, &p->x, &v.x, nullptr);
    const double f = plane.side(*p), fp = plane.slope(v);
    // A slope near zero would throw t far away or divide by zero, so t then stays where it is.
    if (std::fabs(fp) > kEps) *t -= f / fp;
    // A step that leaves the span is cut at its border so that the next step starts in the
    // neighbour. From t = 2.3 a step to 3.8 becomes 3, and a step to 1.2 becomes 1.9999, just
    // inside the span below.
    if (std::floor(*t) + 1 > s) *t = s;
    else if (std::floor(*t) + 1 < s) *t = s - 1 - 0.0001;
    // f belongs to the t before the step just taken, so the point is evaluated again below to make
    // p match the t handed back.
    if (std::fabs(f) <= 0.01) {
      *t = clamp(*t);
      Obj3D_EvalPoint(curve, *t / n, &p->x, nullptr, nullptr);
      return true;
    }
  }
  return false;
}

// The points where one curve crosses the plane, sampled ParamStep of its
// length apart; false when Esc was pressed.
bool mark_crossings(const LinePlane& plane, Obj3D* curve) {
  Obj3D* spline = nullptr;
  const CurveRecord* r = spline_of(curve, &spline);
  Obj3D* e = spline ? spline : curve;
  // The control points of neighbouring spans share their ends, so 7 points give 2 spans. Without a
  // record n is 0 and the curve is passed over without counting as an abort.
  const double n = r ? (r->count - 1) / 3 : 0;
  bool ok = true;
  if (n >= 1) {
    const double h = ParamStep() * n;
    // Zero means no earlier side is known, so the first sample counts only when it lies exactly on
    // the plane.
    double previous = 0;
    // The half step of slack keeps rounding in the sum from losing the last sample. A t beyond n
    // is pulled back to n before it is used.
    for (double t = 0; t < n + h / 2; t += h) {
      if (zor_esc_hit()) {
        ok = false;
        break;
      }
      Point3d p;
      Obj3D_EvalPoint(e, std::min(t, n) / n, &p.x, nullptr, nullptr);
      const double f = plane.side(p);
      double at = std::min(t, n);
      Point3d q;
      if ((f * previous < 0 || f == 0) && refine_crossing(plane, e, n, &at, &q)) {
        add_point(&q.x);
        // With the side forgotten, the next sample cannot form a sign change with this one.
        previous = 0;
      } else {
        previous = f;
      }
    }
  }
  if (spline) Obj3D_Delete(spline);
  return ok;
}

int line_plane_crossings() {
  PickResult line;
  if (pick_entity(kPromptLine, kTypeLine, &line) != kStatusPoint || !line.entity) return 0;
  EntListNode* group = nullptr;
  if (select_group(kPromptCurve, kSelLines | kSelSplines, &group) != 1) return 0;
  LinePlane plane;
  Point3d a, b;
  Obj3D_EvalPoint(line.entity, 0, &a.x, nullptr, nullptr);
  Obj3D_EvalPoint(line.entity, 1, &b.x, nullptr, nullptr);
  // Any point of the line would do for M. D runs from the end at parameter 1 to the end at 0, and
  // its sign does not matter because only changes of side are looked for.
  plane.M = 0.5 * (a + b);
  plane.D = a - b;
  const int view = GetWorkView();
  // Views other than 1 and 2 keep the axes x and y. View 1 compares x and z, view 2 y and z.
  if (view == 1) plane.j = 2;
  if (view == 2) plane.i = 1, plane.j = 2;
  int result = 1;
  // The picked line is skipped because it lies in the plane itself, so its samples would count as
  // crossings. Esc in one curve ends the loop, and the group is still released below.
  for (EntListNode* node = group; node && result; node = node->next)
    if (node->entity != line.entity && is_curve(node->entity) && !mark_crossings(plane, node->entity)) result = 0;
  zor::model::deselect_group(&group);
  return result;
}

}  // namespace

extern "C" {

int PointFromInput() {
  double p[3];
  const int status = request_point(kPromptNewPoint, p);
  // A lower status goes back unchanged, so the caller can tell how the request ended.
  if (status < kStatusPoint) return status;
  Obj3D* e = Obj3D_CreatePoint(p[0], p[1], p[2]);
  if (!e) return 0;
  Undo_CommitEntity(e, 1);
  return status;
}

int PointsWhereEntitiesMeet() {
  PickResult a, b;
  if (pick_with_dialog(kPromptEntity, &a) != kStatusPoint || !a.entity) return 0;
  if (pick_with_dialog(kPromptEntity, &b) != kStatusPoint || !b.entity) return 0;
  double p[3];
  if (meeting_point(a.entity, b.entity, p)) {
    // The step is opened only once a point is known. A pair that does not meet still returns 1, as
    // the command ran to its end.
    Undo_NewStep();
    add_point(p);
    Undo_DropEmptyStep();
  }
  return 1;
}

int PointsAtSpanEnds() {
  PickResult pick;
  if (pick_entity(kPromptCurve, kMaskCurves, &pick) != kStatusPoint || !pick.entity) return 0;
  Obj3D* e = pick.entity;
  int n = point_count_of(e) - 1;
  // A spline of 7 control points has 6 intervals and so 2 spans, giving the parameters 0, 0.5 and
  // 1. Other curves keep one span per interval between points.
  if ((e->type & kTypeBits) == kTypeSpline) n /= 3;
  if (n < 1) return 1;
  std::vector<double> t(n + 1);
  for (int i = 0; i <= n; ++i) t[i] = static_cast<double>(i) / n;
  points_at(e, t.data(), n + 1);
  return 1;
}

int PointsAlongCurve() {
  PickResult pick;
  if (pick_entity(kPromptCurve, kMaskCurves, &pick) != kStatusPoint || !pick.entity) return 0;
  // The reference reaches into the static settings, so the dialog edits the remembered count
  // directly and the next call starts from it.
  int& n = settings().along_count;
  if (edit_int_in_range(kDialogCount, &n, 2, 30000) != 1) return 0;
  std::vector<double> t(n);
  if (!CurveEqualParams(pick.entity, n, t.data())) return 0;
  points_at(pick.entity, t.data(), n);
  return 1;
}

int PointOntoSurfaceCommand() {
  PickResult point, surface;
  if (pick_entity(kPromptPoint, kTypePoint, &point) < kStatusPoint) return 0;
  if (pick_entity(kPromptSurface, kTypeSurface, &surface) < kStatusPoint) return 0;
  Obj3D* p = ProjectPointEntityAlongView(surface.entity, point.entity);
  if (!p) {
    zor::model::error_message(kErrNoProjection);
    return 1;
  }
  Undo_CommitEntity(p, 1);  // drawn and committed with a step of its own
  return 1;
}

int PointsAtLinePlaneCrossings() {
  // The step is opened before the picks, so a cancelled pick leaves it empty and it is dropped.
  // After Esc during the marking, points already added stay in it.
  Undo_NewStep();
  const int result = line_plane_crossings();
  Undo_DropEmptyStep();
  return result;
}

int PointsAtCurveCrossings() {
  PickResult a, b;
  if (pick_entity(kPromptFirstCurve, kMaskCurves, &a) != kStatusPoint || !a.entity) return 0;
  if (pick_entity(kPromptSecondCurve, kMaskCurves, &b) != kStatusPoint || !b.entity) return 0;
  double *ta = nullptr, *tb = nullptr;
  int count = 0;
  if (!CurveCrossingParams(a.entity, b.entity, &ta, &tb, &count)) return 0;
  if (count == 0) {
    zor::model::error_message(kErrNoCrossing);
    return 1;
  }
  // ta holds parameters of the first curve, so the points are evaluated there. tb is not needed
  // and is only released.
  points_at(a.entity, ta, count);
  std::free(ta);
  std::free(tb);
  return 1;
}

}  // extern "C"

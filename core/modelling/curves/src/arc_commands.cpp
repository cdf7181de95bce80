// Arcs and circles in space as splines of cubic Bezier spans.
#include "modelling/arc_commands.h"

#include <cmath>
#include <vector>

#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/modelling_input.h"
#include "toolpath/toolpath_display.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

// Arcs and circles are reduced to one planar problem: ArcToBezierSpans computes control points in
// a plane, and ArcSplineEntity lifts them into space as a spline. Three points in a tilted plane
// are first turned parallel to XY by turn_to_xy, solved there, and the result is turned back by
// the opposite angle about the same axis. The two interactive commands at the end gather points or
// a radius, build their curves through these helpers and commit them to undo.
constexpr double kEps = 1.1920928955078125e-7;
// The turn passed to rotate_point_axis is in degrees, while the sweeps in this code are in
// radians.
constexpr double kDegreesPerRadian = 57.29577951308232;
// Also sizes the control point buffers in ArcSplineEntity: 3 * 12 + 1 = 37 entries, so the cap in
// ArcToBezierSpans must not exceed it.
constexpr int kMaxSpans = 12;
constexpr int kPromptFirst = 618;
constexpr int kTemplateRadius = 621;
constexpr int kPromptCentre = 622;
constexpr int kErrNoMemory = 201;

// The radius the circle command offers: the last one given.
struct CircleSettings {
  double radius = 10.0;
};
CircleSettings& settings() {
  static CircleSettings s;
  return s;
}

Point3d in_space(double a, double b, int plane, double w) {
  switch (plane) {
    case 1: return {a, w, b};
    case 2: return {w, a, b};
    default: return {a, b, w};
  }
}

// The points turned into a plane parallel to XY: the axis and the angle
// (degrees) of the turn, 0 when they lie so already; false when they are
// collinear.
bool turn_to_xy(Point3d p[3], Point3d* axis, double* alpha) {
  // The cross product's length is twice the triangle's area, so coincident points fail this test
  // just as collinear ones do.
  Point3d n = vec3_cross(p[1] - p[0], p[2] - p[0]);
  if (len(n) < kEps) return false;
  vec3_normalize(&n);
  *axis = vec3_cross(n, Point3d{0, 0, 1});
  *alpha = 0;
  // A normal along +Z or -Z gives a zero axis; the points then stay untouched and alpha stays 0,
  // which callers read as "nothing to turn back".
  if (len(*axis) > kEps) {
    vec3_normalize(axis);
    *alpha = vec3_angle(Point3d{0, 0, 1}, n) * kDegreesPerRadian;
    for (int i = 0; i < 3; ++i) rotate_point_axis(&p[i].x, &p[i].y, &p[i].z, *alpha, axis->x, axis->y, axis->z);
  }
  return true;
}

// The arc (full: the circle) through the three points.
Obj3D* through_three(const double a[3], const double b[3], const double c[3], bool full) {
  Point3d p[3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}};
  Point3d axis;
  double alpha;
  if (!turn_to_xy(p, &axis, &alpha)) return nullptr;
  double centre[3], radius, start, step;
  int steps;
  if (!ArcThrough3Points(&p[0].x, &p[1].x, &p[2].x, centre, &radius, &start, &step, &steps)) return nullptr;
  const double from[2] = {p[0].x, p[0].y};
  // After the turn the three points share one z, so the first point's z places the whole curve.
  Obj3D* e = ArcSplineEntity(centre, from, full ? 2 * M_PI : steps * step, 0, p[0].z);
  if (!e || alpha == 0) return e;
  // Back into the points' plane.
  CurveRecord* r = CurveOf(e);
  // Turning the control points turns the curve itself, since a Bezier curve follows any rotation
  // of its control points.
  for (int i = 0; i < r->count; ++i)
    rotate_point_axis(&r->points[i].x, &r->points[i].y, &r->points[i].z, -alpha, axis.x, axis.y, axis.z);
  // The extent set by ArcSplineEntity belongs to the curve before it was turned back.
  Obj3D_UpdateExtent(e);
  return e;
}

void remove_shown(Obj3D* e) {
  erase_entity(e);
  Obj3D_Delete(e);
}

}  // namespace

extern "C" {

int ArcToBezierSpans(double cx, double cy, double sx, double sy, double angle, double* X, double* Y, int n) {
  if (std::fabs(angle) < kEps) return 0;
  // One radian gives trunc(1.9) + 1 = 2 spans; a full turn gives 13, which the cap below brings to
  // 12.
  n = n != 0 ? std::abs(n) : static_cast<int>(std::fabs(std::trunc(angle * 12 / 6.2831853071794))) + 1;
  if (n > kMaxSpans) n = kMaxSpans;
  // The sign is flipped because the rotation formulas below turn clockwise for a positive d; a
  // counter-clockwise sweep thus has a negative d.
  const double d = angle / -n;
  const double sd = std::sin(std::fabs(d));
  // The handle length, as a fraction of the radius, solves 9k^2 + 6k sin|d| = 6(1 - cos d), which
  // makes the curvature at both span ends equal the circle's. For a span of 30 degrees k is about
  // 0.1755 in size; its sign follows d, so the handles point along the sweep.
  const double k = (d < 0 ? -1 : 1) * (std::sqrt(6 * (1 - std::cos(d)) + sd * sd) - sd) / 3;
  X[0] = sx - cx, Y[0] = sy - cy;
  X[1] = X[0] + k * Y[0], Y[1] = Y[0] - k * X[0];
  X[3] = std::cos(d) * X[0] + std::sin(d) * Y[0], Y[3] = std::cos(d) * Y[0] - std::sin(d) * X[0];
  X[2] = X[3] - k * Y[3], Y[2] = Y[3] + k * X[3];
  // Later spans are the first one rotated about the origin by multiples of d. Point 0 of a span is
  // the last point of the one before, so only three are written.
  for (int i = 1; i < n; ++i) {
    const double c = std::cos(i * d), s = std::sin(i * d);
    for (int j = 1; j <= 3; ++j) {
      X[3 * i + j] = c * X[j] + s * Y[j] + cx;
      Y[3 * i + j] = c * Y[j] - s * X[j] + cy;
    }
  }
  // The first span is moved to the centre last, because the loop above reads it relative to the
  // origin.
  for (int j = 0; j <= 3; ++j) X[j] += cx, Y[j] += cy;
  return n;
}

int ArcToBezier(double cx, double cy, double sx, double sy, double angle, double* X, double* Y) {
  return ArcToBezierSpans(cx, cy, sx, sy, angle, X, Y, 0);
}

Obj3D* ArcSplineEntity(const double centre[2], const double start[2], double sweep, int plane, double w) {
  double X[3 * kMaxSpans + 1], Y[3 * kMaxSpans + 1];
  const int k = ArcToBezier(centre[0], centre[1], start[0], start[1], sweep, X, Y);
  if (k == 0) return nullptr;
  Obj3D* chain = Obj3D_CreateChain();
  bool ok = chain != nullptr;
  for (int i = 0; ok && i <= 3 * k; ++i) {
    const Point3d p = in_space(X[i], Y[i], plane, w);
    ok = Obj3D_ChainAddPoint(chain, p.x, p.y, p.z) == 1;
  }
  // The polyline is a separate entity, so the chain is deleted whether or not the conversion
  // succeeded.
  Obj3D* e = ok ? Obj3D_ChainToPolyline(chain) : nullptr;
  if (chain) Obj3D_Delete(chain);
  if (!e) return nullptr;
  // Changing the type makes the 3k + 1 vertices count as Bezier control points instead of corners.
  Obj3D_SetType(e, kTypeSpline);
  Obj3D_UpdateExtent(e);
  return e;
}

Obj3D* Arc3DThrough3Points(const double p1[3], const double p2[3], const double p3[3]) {
  return through_three(p1, p2, p3, false);
}

Obj3D* Circle3DThrough3Points(const double p1[3], const double p2[3], const double p3[3]) {
  return through_three(p1, p2, p3, true);
}

int CircleThrough3Points(const double p1[3], const double p2[3], const double p3[3], double centre[3],
                         double* radius) {
  Point3d p[3] = {{p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}, {p3[0], p3[1], p3[2]}};
  Point3d axis;
  double alpha, start, step;
  int steps;
  if (!turn_to_xy(p, &axis, &alpha)) return 0;
  if (!ArcThrough3Points(&p[0].x, &p[1].x, &p[2].x, centre, radius, &start, &step, &steps)) return 0;
  // The centre was found in the turned plane and has to go back; the radius is unaffected by a
  // rotation.
  if (alpha != 0) rotate_point_axis(&centre[0], &centre[1], &centre[2], -alpha, axis.x, axis.y, axis.z);
  return 1;
}

Obj3D* ArcFrom3PointRecord(const double pts[9]) {
  double centre[3], radius, start, step;
  int steps;
  if (!ArcThrough3Points(pts, pts + 3, pts + 6, centre, &radius, &start, &step, &steps)) return nullptr;
  return ArcSplineEntity(centre, pts, steps * step, 0, pts[2]);
}

int CirclesOrArcsThroughPoints(int variant) {
  // point, point, point, curve, point, ...
  std::vector<Obj3D*> made;
  // The list repeats in fours, three points and then their curve, so its size modulo 4 tells which
  // point to ask for next.
  for (;;) {
    const size_t n = made.size();
    enable_undo(n > 0);
    double p[3];
    const int status = request_point(kPromptFirst + static_cast<int>(n % 4), p);
    if (status == kStatusTakeBack) {
      if (n == 0) continue;
      // A multiple of four means the last entry is a finished curve: it goes together with its
      // third point. From 4 entries 2 remain, and the third point is asked for again.
      if (n % 4 == 0) {
        remove_shown(made.back());
        made.pop_back();
      }
      remove_shown(made.back());
      made.pop_back();
      RedrawView();
      continue;
    }
    if (status != kStatusPoint) break;
    Obj3D* point = Obj3D_CreatePoint(p[0], p[1], p[2]);
    if (!point) {
      error_message(kErrNoMemory);
      made.clear();
      break;
    }
    zor_display_entity(point);
    made.push_back(point);
    if (made.size() % 4 != 3) continue;
    const double* q[3];
    for (int i = 0; i < 3; ++i) q[i] = &PointOf(made[made.size() - 3 + i])->point.x;
    Obj3D* curve = variant == 1 ? Circle3DThrough3Points(q[0], q[1], q[2]) : Arc3DThrough3Points(q[0], q[1], q[2]);
    if (curve) {
      zor_display_entity(curve);
      made.push_back(curve);
    } else {
      // Collinear: the triple is dropped (its markers stay pending).
      made.resize(made.size() - 3);
    }
  }
  // Curves sit at indices 3, 7, 11 and so on; the points, including those of an unfinished triple,
  // are not committed here.
  for (size_t i = 3; i < made.size(); i += 4) Undo_CommitEntity(made[i], 1);
  Undo_UpdateButtons();
  return 0;
}

int CircleCentreRadius() {
  double c[3];
  if (request_point(kPromptCentre, c) != kStatusPoint) return 0;
  create_marker_point(c);
  double radius = settings().radius;
  if (edit_double(kTemplateRadius, &radius) != 1) return 0;
  settings().radius = radius;
  const int plane = GetWorkView();
  // The inverse of in_space: splits the centre into its two in-plane coordinates and the third, w,
  // for the current work view.
  double a = c[0], b = c[1], w = c[2];
  if (plane == 1) b = c[2], w = c[1];
  if (plane == 2) a = c[1], b = c[2], w = c[0];
  const double centre[2] = {a, b}, start[2] = {a + radius, b};
  if (Obj3D* e = ArcSplineEntity(centre, start, 2 * M_PI, plane == 1 || plane == 2 ? plane : 0, w))
    Undo_CommitEntity(e, 1);
  return 1;
}

}  // extern "C"

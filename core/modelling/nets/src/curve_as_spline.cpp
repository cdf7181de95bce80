// Curves made ready for surface building: rounded polylines and splines
// re-parametrised by arc length.
#include "modelling/curve_as_spline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/vec3.h"
#include "modelling/net_surface_command.h"

using namespace zor::model;

namespace {

constexpr double kDblEpsilon = 2.220446049250313e-16;
constexpr int kMsgPolylineRounded = 318;
constexpr int kMinSpans = 16;
constexpr int kMaxSpans = 256;

// The control points gathered in a chain become a spline entity; null
// (and the chain gone) when a point cannot be added.
Obj3D* spline_from_points(const std::vector<Point3d>& points) {
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  for (const Point3d& p : points)
    if (Obj3D_ChainAddPoint(chain, p.x, p.y, p.z) < 1) {
      Obj3D_Delete(chain);
      return nullptr;
    }
  Obj3D* spline = Obj3D_ChainToPolyline(chain);
  Obj3D_Delete(chain);
  if (!spline) return nullptr;
  Obj3D_SetType(spline, kTypeSpline);
  Obj3D_UpdateExtent(spline);
  return spline;
}

void append_straight(std::vector<Point3d>& out, Point3d s, Point3d e) {
  out.push_back(s + (e - s) * (1.0 / 3.0));
  out.push_back(s + (e - s) * (2.0 / 3.0));
  out.push_back(e);
}

// Points on a straight run (or of no length) dropped; reversals stay.
std::vector<Point3d> drop_collinear(const CurveRecord* c) {
  std::vector<Point3d> kept{c->points[0]};
  for (int i = 1; i + 1 < c->count; ++i) {
    const Point3d a = kept.back(), b = c->points[i], next = c->points[i + 1];
    const Point3d d1 = b - a, d2 = next - b;
    const Point3d x = vec3_cross(d1, d2);
    const bool straight = x.x == 0 && x.y == 0 && x.z == 0 && vec3_dot(d1, d2) >= 0;
    if (straight || zor::model::len(d1) <= kDblEpsilon || zor::model::len(d2) <= kDblEpsilon) continue;
    kept.push_back(b);
  }
  kept.push_back(c->points[c->count - 1]);
  return kept;
}

enum class Role { First, Middle, Last };

// One segment's share of the control points: the corner at its start, its
// straight span, the first inner point of the corner at its end.
void append_segment(std::vector<Point3d>& out, Point3d a, Point3d b, Role role, double tol) {
  const Point3d d = b - a;
  const double l = zor::model::len(d);
  const Point3d u = d * (1.0 / l);
  const bool first = role == Role::First, last = role == Role::Last, middle = role == Role::Middle;
  const bool is_short = middle ? l <= 2 * tol : l <= tol;
  Point3d w = is_short ? d : d - u * tol;
  if (middle) w = w * 0.5;
  const double r = std::min(zor::model::len(w), tol);
  if (!first) {
    out.push_back(a + u * (r / 3));
    out.push_back(a + u * r);
  }
  if (!is_short) append_straight(out, first ? a : a + u * r, last ? b : b - u * r);
  if (!last) out.push_back(b - u * (r / 3));
}

}  // namespace

extern "C" {

Obj3D* StripCollinearPoints(Obj3D* polyline) {
  if (!polyline || (polyline->type != kTypeLine && polyline->type != kTypePolyline)) return nullptr;
  const CurveRecord* c = CurveOf(polyline);
  if (!c || c->count < 2) return nullptr;
  if (c->count == 2) return Obj3D_PolylineToSpline(polyline);
  const std::vector<Point3d> k = drop_collinear(c);
  std::vector<Point3d> out{k.front()};
  if (k.size() == 2) {
    append_straight(out, k[0], k[1]);
    return spline_from_points(out);
  }
  const double tol = zor::model::global_tolerance();
  const size_t m = k.size();
  for (size_t i = 0; i + 1 < m; ++i) {
    const Role role = i == 0 ? Role::First : i + 2 == m ? Role::Last : Role::Middle;
    append_segment(out, k[i], k[i + 1], role, tol);
  }
  return spline_from_points(out);
}

Obj3D* StripCollinear(Obj3D* polyline) { return StripCollinearPoints(polyline); }

Obj3D* CurveAsSpline(Obj3D* curve) {
  if (!curve) return nullptr;
  Obj3D* in_space = nullptr;
  if (curve->type & kTypeOnSurface) {
    in_space = Obj3D_SurfaceCurveTo3D(curve);
    if (!in_space) return nullptr;
    curve = in_space;
  }
  Obj3D* result;
  if (!(curve->type & (kTypeLine | kTypePolyline))) {
    result = ReparamSplineByLength(curve);
  } else if (const CurveRecord* c = CurveOf(curve); c && c->count > 2) {
    zor::model::error_message(kMsgPolylineRounded);
    result = StripCollinear(curve);
  } else {
    result = Obj3D_PolylineToSpline(curve);
  }
  if (in_space) Obj3D_Delete(in_space);
  return result;
}

Obj3D* ReparamSplineByLength(Obj3D* spline) {
  const CurveRecord* c = CurveOf(spline);
  if (!c || !(spline->type & kTypeSpline)) return nullptr;
  const int m = zor::model::span_count(c);
  if (!GetSplineReparamMode() || m < 1) return Obj3D_Copy(spline);
  const double tol = zor::model::global_tolerance();
  // Spans of no length are left out: they neither add to the total nor set
  // the shortest span, and the walk by length never stops inside them.
  std::vector<Point3d> kept{c->points[0]};
  double total = 0, shortest = 0;
  for (int k = 0; k < m; ++k) {
    const Point3d* p = c->points + 3 * k;
    const double x[4] = {p[0].x, p[1].x, p[2].x, p[3].x}, y[4] = {p[0].y, p[1].y, p[2].y, p[3].y},
                 z[4] = {p[0].z, p[1].z, p[2].z, p[3].z};
    // The arc is no longer than its control polygon; a span whose polygon
    // has no length is skipped before the length walk is asked about it.
    const double polygon = len(p[1] - p[0]) + len(p[2] - p[1]) + len(p[3] - p[2]);
    const double l = polygon < kZeroLength ? 0.0 : bezier_advance_by_length(x, y, z, 0.0, 1.0, tol);
    if (l < kZeroLength) continue;
    total += l;
    shortest = shortest > 0 ? std::min(shortest, l) : l;
    kept.insert(kept.end(), p + 1, p + 4);
  }
  if (!(shortest > 0)) return Obj3D_Copy(spline);
  const int spans = static_cast<int>(kept.size() - 1) / 3;
  const int n = static_cast<int>(std::clamp(total / shortest + 1, double(kMinSpans), double(kMaxSpans)));
  const double h = total / n / 3;
  std::vector<double> x, y, z, s(n + 1);
  for (const Point3d& p : kept) x.push_back(p.x), y.push_back(p.y), z.push_back(p.z);
  bezier_param_at_length(x.data(), y.data(), z.data(), total, s.data(), n + 1, 0.0, double(spans), tol);
  CurveRecord walk{};
  walk.count = static_cast<int32_t>(kept.size());
  walk.points = kept.data();
  const Point3d p0 = kept.front(), pe = kept.back(), p1 = kept[1], prev = kept[kept.size() - 2];
  std::vector<Point3d> out{p0, p0 + h * vec3_unit(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z)};
  for (int k = 1; k < n; ++k) {
    double q[3], d[3];
    curve_eval_d1(&walk, s[k], q, d);
    const Point3d qp{q[0], q[1], q[2]}, t = vec3_unit(d[0], d[1], d[2]);
    out.push_back(qp - h * t);
    out.push_back(qp);
    out.push_back(qp + h * t);
  }
  out.push_back(pe + h * vec3_unit(prev.x - pe.x, prev.y - pe.y, prev.z - pe.z));
  out.push_back(pe);
  return spline_from_points(out);
}

}  // extern "C"

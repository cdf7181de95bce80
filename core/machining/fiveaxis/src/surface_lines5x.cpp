/*
 * Makes pending curves along a surface's parameter lines and offset copies of a surface. A
 * parameter line is first measured whole, and that length turns the wanted step into an even
 * parameter step for the part asked for. The entities returned belong to the caller, and null
 * reports a failure with the temporary ones deleted.
 */
#include "fiveaxis/surface_lines5x.h"

#include <cmath>
#include <vector>

#include "model/curve_convert.h"
#include "model/curve_length.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "modelling/surface_isolines.h"

namespace zor::fiveaxis {
namespace {

constexpr int kLengthSamples = 768;
constexpr double kMaxPoints = 1e6;

// A spline of straight spans through the points (pending); null when it
// cannot be made.
Obj3D* spline_of(const std::vector<Point3d>& points) {
  if (points.size() < 2) return nullptr;
  Obj3D* polyline = Obj3D_PolylineFromPoints(&points[0].x, int(points.size()));
  if (!polyline) return nullptr;
  Obj3D* spline = Obj3D_PolylineToSpline(polyline);
  Obj3D_Delete(polyline);
  return spline;
}

}  // namespace

// fixed, from and to are fractions of the parameter ranges, while step is a length in the model.
Obj3D* surface_iso_curve(Obj3D* surface, int direction, double fixed, double from, double to, double step) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s || !(step > 0)) return nullptr;
  const bool along_u = direction == 0;
  const double R = along_u ? s->u_range : s->v_range;
  const double other = fixed * (along_u ? s->v_range : s->u_range);
  if (!(R > 0)) return nullptr;
  auto point = [&](double x) {
    double P[3];
    GeomQuery(s, along_u ? x : other, along_u ? other : x, P, nullptr, nullptr, nullptr, nullptr, nullptr);
    return Point3d{P[0], P[1], P[2]};
  };
  std::vector<Point3d> whole;
  for (int i = 0; i <= kLengthSamples; ++i) whole.push_back(point(R * i / kLengthSamples));
  Obj3D* measure = spline_of(whole);
  const double length = measure ? CurveLength(measure) : 0.0;
  if (measure) Obj3D_Delete(measure);
  if (!(length > 0)) return nullptr;
  const double count = std::ceil(length / step);
  // Checked before the conversion to int, which an infinite or huge count would overflow.
  if (!std::isfinite(count) || count > kMaxPoints) return nullptr;
  const int n = std::max(int(count), 1);
  double f = from * R, g = to * R;
  // From 0 to 0 means the whole line forwards, ending at R; other equal ends go once round
  // backwards, from 0.25 down through the seam and back to 0.25.
  if (from == 0 && to == 0) g = R;
  // The travel from `from` to `to`: forwards, backwards, or once round.
  const double sign = g > f ? 1.0 : -1.0;
  const double travel = f == g ? R : std::fabs(g - f);
  const double h = R / n;
  std::vector<Point3d> points;
  // The small margin keeps rounding in walked from adding a point practically on top of the end
  // point.
  for (double walked = 0; walked < travel - 1e-12 * R; walked += h) {
    double x = f + sign * walked;
    if (x > R) x -= R;
    if (x < 0) x += R;
    points.push_back(point(x));
  }
  // The end is set exactly, so the last span may be shorter than the others.
  points.push_back(point(f == g ? f : g));
  return spline_of(points);
}

Obj3D* offset_surface_copy(Obj3D* surface, double d) {
  if (!SurfaceOf(surface)) return nullptr;
  Obj3D* copy = Obj3D_CopySurface(surface);
  if (!copy) return nullptr;
  // d replaces the copy's offset and is not added to it. The cached data is dropped before the
  // isolines are rebuilt, so that they follow the new offset.
  SurfaceOf(copy)->offset = d;
  model::drop_surface_cache(SurfaceOf(copy));
  if (BuildSurfaceIsoLines(copy) != 1) {
    Obj3D_Delete(copy);
    return nullptr;
  }
  model::update_extent(copy);
  return copy;
}

}  // namespace zor::fiveaxis

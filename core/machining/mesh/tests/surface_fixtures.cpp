/*
 * Builds small surface entities from straight-line curves, so that their folds and extents are
 * known exactly. Broken turns a list of corners into a curve record, and Ruled spans a surface
 * between two such records; the half cylinder instead turns one record about an axis.
 */
#include "surface_fixtures.h"

#include <cmath>
#include <vector>

#include "model/entity_ops.h"

namespace zor::mesh::test {

namespace {

// A spline record of straight Bezier spans through the given points.
CurveRecord* Broken(const std::vector<Point3d>& corners) {
  // Each span adds three points and shares its end with the next, so three corners give 2 * 3 + 1
  // = 7 points. Points at thirds keep the span straight and evenly run.
  const int spans = static_cast<int>(corners.size()) - 1;
  CurveRecord* r = zor::model::new_curve_record(3 * spans + 1);
  for (int s = 0; s < spans; ++s) {
    const Point3d a = corners[static_cast<std::size_t>(s)], b = corners[static_cast<std::size_t>(s) + 1];
    for (int i = 0; i < 3; ++i) {
      const double f = i / 3.0;
      r->points[3 * s + i] = Point3d{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
    }
  }
  r->points[3 * spans] = corners.back();
  return r;
}

Obj3D* Ruled(CurveRecord* first, CurveRecord* second, double u_range) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRuled;
  s->u_range = u_range;
  s->v_range = 1;
  s->h.ruled.first = first;
  s->h.ruled.second = second;
  return e;
}

}  // namespace

Obj3D* MakeFoldedSheet(double height) {
  return Ruled(Broken({{0, 0, 0}, {0.5, 0, height}, {1, 0, 0}}), Broken({{0, 1, 0}, {0.5, 1, height}, {1, 1, 0}}), 1);
}

Obj3D* MakeZigzagSheet(double height) {
  return Ruled(Broken({{0, 0, 0}, {1.0 / 3, 0, height}, {2.0 / 3, 0, 0}, {1, 0, height}}),
               Broken({{0, 1, 0}, {1.0 / 3, 1, height}, {2.0 / 3, 1, 0}, {1, 1, height}}), 1);
}

Obj3D* MakeFadingFold(double height) {
  // Only the second curve has a corner.
  return Ruled(Broken({{0, 0, 0}, {1, 0, 0}}), Broken({{0, 1, 0}, {0.5, 1, height}, {1, 1, 0}}), 1);
}

Obj3D* MakeHalfCylinder(double r) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRevolution;
  s->u_range = s->v_range = 1;
  RevolutionPart& rev = s->h.revolution;
  rev.curve = Broken({{r, 0, 0}, {r, 0, 1}});
  rev.axis_dir[2] = 1;
  rev.angle = M_PI;
  return e;
}

Obj3D* MakeNarrowSheet(double width) {
  // Only the parameter range shrinks; the sheet itself stays a unit square.
  return Ruled(Broken({{0, 0, 0}, {1, 0, 0}}), Broken({{0, 1, 0}, {1, 1, 0}}), width);
}

}  // namespace zor::mesh::test

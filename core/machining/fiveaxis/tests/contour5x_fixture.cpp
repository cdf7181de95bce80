#include "contour5x_fixture.h"

#include <cmath>

#include "model/smooth_spline.h"

namespace zor::fiveaxis::test {

using model::test::straight_record;

Obj3D* make_cylinder_patch() {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRevolution;
  s->u_range = 1;
  s->v_range = 1;
  RevolutionPart& rev = s->h.revolution;
  const double a = M_PI / 3;  // the patch starts 60 degrees off the top
  rev.curve = straight_record({0, kCylinderRadius * std::sin(a), kCylinderRadius * std::cos(a)},
                              {60, kCylinderRadius * std::sin(a), kCylinderRadius * std::cos(a)});
  rev.axis_dir[0] = 1;
  rev.angle = 2 * a;
  return e;
}

Obj3D* make_guide(const std::vector<Point3d>& knots) {
  std::vector<Point3d> points(3 * (knots.size() - 1) + 1);
  for (size_t k = 0; k < knots.size(); ++k) points[3 * k] = knots[k];
  Obj3D* e = model::test::make_spline(points);
  bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, CurveOf(e));
  return e;
}

std::vector<Point3d> helix_knots() {
  std::vector<Point3d> k;
  for (int i = 0; i <= 8; ++i) {
    const double f = i / 8.0, a = (f - 0.5) * M_PI / 3;
    k.push_back({10 + 40 * f, -kCylinderRadius * std::sin(a), kCylinderRadius * std::cos(a)});
  }
  return k;
}

}  // namespace zor::fiveaxis::test

/*
 * Builds the surfaces and curves the contour tests run on, all laid round the x axis. The guide
 * knots have the radius of the cylinder patch, and make_guide turns such knots into a smooth
 * spline. The tube takes its radius from a function and fits Bezier patches to it; the wavy tube
 * passes in a function with randomly drawn coefficients.
 */
#include "contour5x_fixture.h"

#include <cmath>

#include "model/entity_data.h"
#include "model/model_services.h"
#include "model/smooth_spline.h"
#include "model/vec3.h"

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
  // The straight line starts at y = 43.3, z = 25 and turns 120 degrees about +x, passing the top
  // (y = 0, z = 50) half way and ending at y = -43.3.
  rev.curve = straight_record({0, kCylinderRadius * std::sin(a), kCylinderRadius * std::cos(a)},
                              {60, kCylinderRadius * std::sin(a), kCylinderRadius * std::cos(a)});
  rev.axis_dir[0] = 1;
  rev.angle = 2 * a;
  return e;
}

Obj3D* make_guide(const std::vector<Point3d>& knots) {
  // 9 knots need 25 control points, with knot k at index 3k. The points between stay zero until
  // the spline call sets them. At least one knot is required, as size() - 1 is unsigned.
  std::vector<Point3d> points(3 * (knots.size() - 1) + 1);
  for (size_t k = 0; k < knots.size(); ++k) points[3 * k] = knots[k];
  Obj3D* e = model::test::make_spline(points);
  bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, CurveOf(e));
  return e;
}

std::vector<Point3d> helix_knots() {
  std::vector<Point3d> k;
  for (int i = 0; i <= 8; ++i) {
    // f runs from 0 to 1 and a from -30 to +30 degrees; i = 4 gives (30, 0, 50), on the top line.
    const double f = i / 8.0, a = (f - 0.5) * M_PI / 3;
    k.push_back({10 + 40 * f, -kCylinderRadius * std::sin(a), kCylinderRadius * std::cos(a)});
  }
  return k;
}

Obj3D* make_tube(int M, int N, double length, const std::function<double(double, double)>& radius) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfBezierGrid;
  s->u_range = M;
  s->v_range = N;
  BezierGridPart& g = s->h.bezier;
  g.n = 3 * M + 1;
  g.m = 3 * N + 1;
  g.points = static_cast<Point3d*>(model::model_malloc(sizeof(Point3d) * g.n * g.m));
  auto F = [&](double a, double x) {
    const double r = radius(a, x);
    return Point3d{x, r * std::sin(a), r * std::cos(a)};
  };
  const double ha = 2 * M_PI / M, hx = length / N, d = 1e-5;
  // Bicubic Hermite patches through F at the corners, as the sheets of
  // the projection tests are made.
  auto corner = [](int i, int* k) {
    // Index 4 belongs to corner 1 with sign +1, index 5 to corner 2 with sign -1, and index 6 is
    // corner 2 itself with sign 0.
    const int a = i / 3, r = i % 3;
    *k = r == 2 ? a + 1 : a;
    return r == 1 ? 1 : (r == 2 ? -1 : 0);
  };
  using model::operator+;
  using model::operator-;
  using model::operator*;
  for (int i = 0; i < g.n; ++i)
    for (int j = 0; j < g.m; ++j) {
      int ci = 0, cj = 0;
      const int sa = corner(i, &ci), sx = corner(j, &cj);
      const double a = ci * ha, x = cj * hx;
      // Central differences reach d beyond the ends, so radius must also accept x slightly below 0
      // and slightly above length.
      const Point3d Fa = (0.5 / d) * (F(a + d, x) - F(a - d, x)), Fx = (0.5 / d) * (F(a, x + d) - F(a, x - d));
      const Point3d Fax = (0.25 / (d * d)) * (F(a + d, x + d) - F(a + d, x - d) - F(a - d, x + d) + F(a - d, x - d));
      // Handles lie a third of a span from their corner along the derivative, and the inner points
      // add the mixed term. At a corner both signs are 0 and F(a, x) remains.
      g.points[i * g.m + j] = F(a, x) + (sa * ha / 3) * Fa + (sx * hx / 3) * Fx + (sa * sx * ha * hx / 9) * Fax;
    }
  return e;
}

double uniform(plat::CrtRandom& random, double lo, double hi) {
  return lo + (hi - lo) * random.next() / double(plat::CrtRandom::kMax);
}

Obj3D* make_wavy_tube(plat::CrtRandom& random) {
  // The draws happen in the order a, k, c, and changing it changes the tube a seed gives. k is
  // rounded to a whole number so that the radius repeats after a full turn.
  const double a = uniform(random, 0.5, 2), k = std::round(uniform(random, 1, 3)), c = uniform(random, 10, 20);
  return make_tube(8, 4, 60, [=](double angle, double x) { return 25 + a * std::sin(k * angle) * std::cos(x / c); });
}

Obj3D* make_ring(double r, double x) {
  // 0.5523 r is the usual handle length for a quarter circle as a cubic; the last of the 13 points
  // repeats the first to close the ring.
  const double k = 0.5522847498 * r;
  return model::test::make_spline({{x, 0, r}, {x, k, r}, {x, r, k}, {x, r, 0}, {x, r, -k}, {x, k, -r}, {x, 0, -r},
                                   {x, -k, -r}, {x, -r, -k}, {x, -r, 0}, {x, -r, k}, {x, -k, r}, {x, 0, r}});
}

}  // namespace zor::fiveaxis::test

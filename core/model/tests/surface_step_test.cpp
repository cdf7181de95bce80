// Parameter steps along a surface direction.
#include <cmath>

#include "eval_fixture.h"
#include "model/eval_services.h"
#include "model/surface_step.h"

namespace zor::model::test {
namespace {

// Checks the parameter step taken along a surface direction, and the curvature in such a
// direction. The step helper evaluates the surface at (u, v), sets the direction, then hands the
// derivatives to surface_uv_step, which takes no direction argument, so the direction has to be
// set first. The chord tolerance is shared state too; TearDown puts it back to 0.1 so that one
// test's value does not reach the next.
class SurfaceStepTest : public ModelTest {
 protected:
  void TearDown() override {
    set_chord_tolerance(0.1);
    ModelTest::TearDown();
  }
  double step(const SurfaceData* s, double u, double v, double du, double dv) {
    const SurfacePoint q = query(s, u, v);
    surface_set_uv_direction(du, dv);
    return surface_uv_step(s, u, v, q.Su, q.Sv, q.Suu, q.Svv, q.Suv);
  }
};

TEST_F(SurfaceStepTest, PlaneGivesTheLargestStepInAnyDirection) {
  const SurfaceData* s = SurfaceOf(make_plane(4, 2));
  for (double a : {0.0, 0.7, 2.0, 4.0}) EXPECT_DOUBLE_EQ(step(s, 0.4, 0.4, std::cos(a), std::sin(a)), 0.1) << a;
}

TEST_F(SurfaceStepTest, CylinderAcrossItsAxisStepsTheSagittaChord) {
  struct Case {
    double radius, tau;
  };
  for (const Case& c : {Case{100, 0.01}, Case{200, 0.1}, Case{50, 0.001}}) {
    SCOPED_TRACE(c.radius);
    set_chord_tolerance(c.tau);
    const SurfaceData* s = SurfaceOf(make_cylinder(c.radius, 10));
    const double L = 2 * M_PI * c.radius;  // speed along v
    // A chord h of a circle of radius R with sagitta tau has h = 2 sqrt((2R - tau) tau). For R =
    // 100 and tau = 0.01 that is 2 sqrt(1.9999), about 2.828.
    const double h = 2 * std::sqrt((2 * c.radius - c.tau) * c.tau);
    EXPECT_NEAR(step(s, 0.5, 0.3, 0, 1) * L, h, 1e-9 * h);
  }
}

TEST_F(SurfaceStepTest, DegenerateDirectionAndUpperBoundary) {
  const SurfaceData* s = SurfaceOf(make_plane(4, 2));
  EXPECT_EQ(step(s, 0.5, 0.5, 0, 0), 0.1);
  // At u = 1 there is no room left in the direction of growing u.
  EXPECT_EQ(step(s, 1.0, 0.5, 1, 0), 0);
  // Near the upper end the step stops short of it.
  const double near = step(s, 0.95, 0.5, 1, 0);
  EXPECT_NEAR(0.95 + near, 1 - kMinTolerance, 1e-15);
}

TEST(SurfaceDirCurvatureTest, CircleOfTheCylinderHasCurvatureOneOverR) {
  const double r = 4;
  const double Su[3] = {0, 0, 1}, Sv[3] = {0, 2 * M_PI * r, 0}, Suu[3] = {0, 0, 0},
               Svv[3] = {-4 * M_PI * M_PI * r, 0, 0}, Suv[3] = {0, 0, 0};
  double t[3], n[3], b[3], speed = 0, m = 0, kappa = 0;
  // With r = 4 the speed is 8 pi, about 25.13, and kappa is 0.25. The normal points at the axis,
  // and t x n = (0, 1, 0) x (-1, 0, 0) gives b = (0, 0, 1).
  const double k = surface_dir_curvature(0, 1, Su, Sv, Suu, Svv, Suv, t, &speed, n, &m, &kappa, b);
  EXPECT_NEAR(speed, 2 * M_PI * r, 1e-12);
  EXPECT_NEAR(k, 1 / speed, 1e-15);
  EXPECT_NEAR(kappa, 1 / r, 1e-12);
  EXPECT_NEAR(n[0], -1, 1e-15);
  EXPECT_NEAR(b[2], 1, 1e-15);
  EXPECT_EQ(surface_dir_curvature(0, 0, Su, Sv, Suu, Svv, Suv, t, &speed, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace zor::model::test

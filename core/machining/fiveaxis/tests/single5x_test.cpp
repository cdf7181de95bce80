// The single-surface spiral: the lead angle rule, the loops and turns of
// the path, the axis turned from the normal, leads and refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "contour5x_fixture.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/single5x.h"
#include "model/eval_services.h"
#include "model/point_projection.h"
#include "model/surface_normal.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;
using model::operator+;
using model::operator-;
using model::operator*;
using test::PointList;

double angle_deg(const Point3d& a, const Point3d& b) {
  return std::acos(std::clamp(vec3_dot(a, b) / (model::len(a) * model::len(b)), -1.0, 1.0)) * 180 / M_PI;
}

class Single5x : public ModelTest {
 protected:
  model::ToleranceScope tolerance{0.05};
  // A plain tube of radius 20 from x = 0 to 60, rings round it at x = 15 and 45.
  SingleInput5x tube() {
    SingleInput5x in;
    in.surface = SurfaceOf(test::make_tube(8, 2, 60, [](double, double) { return 20.0; }));
    in.curve1 = test::make_ring(20, 15);
    in.curve2 = test::make_ring(20, 45);
    return in;
  }
  SingleParams5x ball() {
    SingleParams5x p;
    p.diameter = 6, p.corner_radius = 3, p.step = 2, p.rows = 2;
    return p;
  }
};

TEST_F(Single5x, LeadAngleIsNeverWithinTwoDegreesOfTheNormal) {
  const struct {
    double asked, taken;
  } cases[] = {{0, 2}, {1.5, 2}, {2, 2}, {-1, -2}, {-2, -2}, {5, 5}, {-7, -7}};
  for (const auto& c : cases) EXPECT_EQ(single_lead_angle(c.asked), c.taken) << c.asked;
}

TEST_F(Single5x, TheAxisLeansFromTheNormalInTheYZPlaneThenTilts) {
  const Point3d N{0, 0.6, 0.8};
  const Point3d a = single_axis(N, 2, 0);
  EXPECT_NEAR(a.x, 0, 1e-12);
  EXPECT_NEAR(angle_deg(a, N), 2, 1e-9);
  const Point3d b = single_axis(N, -2, 0);
  EXPECT_NEAR(angle_deg(a, b), 4, 1e-9);
  // The tilt turns about -X x N: out of the YZ plane by the tilt.
  // t, 2 degrees off N, keeps cos 2 of its length across the tilt's axis.
  const Point3d c = single_axis(N, 2, 10);
  EXPECT_NEAR(std::fabs(c.x), std::sin(10 * M_PI / 180) * std::cos(2 * M_PI / 180), 1e-12);
}

TEST_F(Single5x, RowsMakeTheFirstLoopTheTurnsAndTheSecondLoop) {
  for (int rows : {2, 3, 5}) {
    model::test::reset_model();
    SingleInput5x in = tube();
    SingleParams5x p = ball();
    p.rows = rows;
    PointList list;
    ASSERT_EQ(single_5x_points(in, p, &list.head), kDone5x) << rows;
    const auto all = list.all();
    // 2 pi 20 / 2 = 62.8: 63 samples a loop, no refinement on a smooth tube.
    ASSERT_EQ(all.size(), size_t(63 * rows)) << rows;
    for (size_t k = 0; k < all.size(); ++k) {
      EXPECT_EQ(all[k].code, 4);
      const double x = all[k].x;
      if (k < 63) {
        EXPECT_NEAR(x, 15, 1e-3);
      } else if (k >= all.size() - 63) {
        EXPECT_NEAR(x, 45, 1e-3);
      } else {
        EXPECT_TRUE(x > 15 - 1e-3 && x < 45 + 1e-3) << rows << " " << k;
      }
    }
  }
}

TEST_F(Single5x, LeadsOpenCurvesAndRefusals) {
  SingleInput5x in = tube();
  SingleParams5x p = ball();
  p.lead_in[0] = 5, p.lead_in_clearance = 10, p.lead_out[0] = 5, p.lead_out_clearance = 10;
  {
    PointList list;
    ASSERT_EQ(single_5x_points(in, p, &list.head), kDone5x);
    const auto all = list.all();
    EXPECT_EQ(all[0].code, 6);
    EXPECT_EQ(all[1].code, 0);
    EXPECT_EQ(all[all.size() - 2].code, 0);
    EXPECT_EQ(all.back().code, 6);
    EXPECT_EQ(list.all(4).size(), all.size() - 4);
  }
  {
    // Half a ring does not close: message 511, nothing made.
    SingleInput5x open = in;
    open.curve2 = model::test::make_spline({{45, 0, 20}, {45, 11, 20}, {45, 20, 11}, {45, 20, 0}});
    PointList list;
    EXPECT_EQ(single_5x_points(open, p, &list.head), kNotClosed5x);
    EXPECT_TRUE(list.all().empty());
  }
  PointList list;
  p.step = 0;
  EXPECT_EQ(single_5x_points(in, p, &list.head), kNoPoints5x);
  p.step = 2, p.corner_radius = 4;
  EXPECT_EQ(single_5x_points(in, p, &list.head), kNoPoints5x);
  EXPECT_TRUE(list.all().empty());
}

TEST_F(Single5x, TorusTouchesTheSurfaceBesideItsAxis) {
  // A flat-bottomed tool of diameter 10, corner 2, lead 2 degrees: the
  // corner's tube centre nearest the surface, 3 from the axis on the side
  // away from the normal, stands R + allowance off the surface.
  SingleInput5x in = tube();
  in.side = -1;  // outside: du x dv points into the tube
  SingleParams5x p = ball();
  p.diameter = 10, p.corner_radius = 2, p.allowance = 0.5;
  PointList list;
  ASSERT_EQ(single_5x_points(in, p, &list.head), kDone5x);
  for (const auto& q : list.all()) {
    const Point3d a{q.i, q.j, q.k}, tip{q.x, q.y, q.z};
    Point3d across{0, q.y, q.z};
    vec3_normalize(&across);
    Point3d side = across - vec3_dot(across, a) * a;
    vec3_normalize(&side);
    const Point3d centre = tip + 2.0 * a - 3.0 * side;
    const double c[3] = {centre.x, centre.y, centre.z};
    double u = 0, v = 0, S[3], n[3];
    ASSERT_EQ(ProjectPointToSurface(in.surface, c, &u, &v, kStartNearest), kProjFound);
    SurfaceNormalEval(in.surface, u, v, S, n);
    EXPECT_NEAR(std::hypot(S[0] - c[0], S[1] - c[1], S[2] - c[2]), 2.5, 1e-6);
  }
}

}  // namespace
}  // namespace zor::fiveaxis

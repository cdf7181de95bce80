// The 5-axis contour checked by OpenCASCADE: on seeded wavy B-spline
// sheets every cutting point's ball centre lies allowance + R from the
// surface (GeomAPI_ProjectPointOnSurf), and with the axis on the normal
// the axis is OpenCASCADE's normal there (GeomLProp_SLProps).
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <cmath>
#include <vector>

#include "contour5x_fixture.h"
#include "fiveaxis/contour5x.h"
#include "model/eval_services.h"
#include "occt_geometry.h"
#include "platform/crt_random.h"
#include "projection_fixture.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;

class Contour5xOcct : public ModelTest {};

TEST_F(Contour5xOcct, BallCentresKeepAllowancePlusRadiusAndTheAxisIsTheNormal) {
  for (uint32_t seed : {1u, 7u, 42u}) {
    // Clears the model so that a seed's sheet and guide don't pile up on those of the seed before.
    model::test::reset_model();
    plat::CrtRandom random(seed);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * random.next() / double(plat::CrtRandom::kMax); };
    const double a = uniform(1, 4), b = uniform(8, 14), c = uniform(10, 18), slope = uniform(-0.05, 0.05);
    auto wave = [=](double x, double y) { return a * std::sin(x / b) * std::cos(y / c) + slope * x; };
    Obj3D* sheet = model::test::make_bezier_sheet(5, 5, 100, 100, wave);
    std::vector<Point3d> knots;
    for (int i = 0; i <= 12; ++i) {
      // x stays within 10 to 90 and y within 20 to 80, which keeps the guide inside the 100 x 100
      // sheet.
      const double s = i / 12.0, x = 10 + 80 * s, y = 50 + uniform(-30, 30) * std::sin(3 * s);
      // The knots miss the sheet by up to 0.5 in z, so the contour has to find the surface from a
      // guide that doesn't lie on it.
      knots.push_back({x, y, wave(x, y) + uniform(-0.5, 0.5)});
    }
    ContourInput5x in;
    in.surface = SurfaceOf(sheet);
    in.guide = test::make_guide(knots);
    // Seeds 1 and 7 run on side 1, seed 42 on side -1, so both sides are covered.
    in.side = seed % 2 ? 1 : -1;
    ContourParams5x p;
    p.radius = 3;
    p.allowance = 0.4;
    p.step = 1.5;
    test::PointList list;
    ASSERT_EQ(contour_5x_points(in, p, &list.head), kDone5x) << seed;
    const Handle(Geom_BSplineSurface) ref = model::test::occt_surface(in.surface);
    const auto cut = list.all(4);
    ASSERT_GT(cut.size(), 50u);
    for (const Path5xPoint& q : cut) {
      // The list stores the tip; the ball centre is one radius, 3, further along the axis.
      const gp_Pnt centre(q.x + p.radius * q.i, q.y + p.radius * q.j, q.z + p.radius * q.k);
      GeomAPI_ProjectPointOnSurf foot(centre, ref);
      ASSERT_GT(foot.NbPoints(), 0);
      // The nearest foot must be 0.4 + 3 = 3.4 away, whichever side the tool is on.
      EXPECT_NEAR(foot.LowerDistance(), p.allowance + p.radius, 1e-4) << seed;
      double u = 0, v = 0;
      foot.LowerDistanceParameters(u, v);
      GeomLProp_SLProps props(ref, u, v, 1, 1e-9);
      ASSERT_TRUE(props.IsNormalDefined());
      const gp_Dir n = props.Normal();
      const gp_Vec axis(q.i, q.j, q.k);
      // The reference normal is turned by the side before comparing, as on side -1 the axis points
      // against it.
      EXPECT_LT(axis.Angle(gp_Vec(n) * double(in.side)), 1e-6) << seed;
    }
  }
}

}  // namespace
}  // namespace zor::fiveaxis

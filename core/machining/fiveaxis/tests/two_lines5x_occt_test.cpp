// Milling between two lines checked by OpenCASCADE on seeded B-spline
// floors: every ball centre lies R + floor allowance from the floor
// (GeomAPI_ProjectPointOnSurf) and D/2 + side allowance from the ruled
// surface of the two lines (GeomFill::Surface).
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomFill.hxx>
#include <Geom_Surface.hxx>
#include <cmath>
#include <vector>

#include "contour5x_fixture.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/two_lines5x.h"
#include "model/eval_services.h"
#include "occt_geometry.h"
#include "platform/crt_random.h"
#include "projection_fixture.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;
using model::operator+;
using model::operator*;

class TwoLines5xOcct : public ModelTest {};

TEST_F(TwoLines5xOcct, BallCentresKeepTheFloorAndTheRuledSurfaceAllowances) {
  model::ToleranceScope tolerance(0.05);
  for (uint32_t seed : {3u, 11u, 29u}) {
    model::test::reset_model();
    plat::CrtRandom random(seed);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * random.next() / double(plat::CrtRandom::kMax); };
    const double a = uniform(1, 4), b = uniform(8, 14), c = uniform(10, 18);
    auto wave = [=](double x, double y) { return a * std::sin(x / b) * std::cos(y / c); };
    Obj3D* floor = model::test::make_bezier_sheet(5, 5, 100, 100, wave);
    // Line 2 is line 1 moved along one vector: the ruled surface between
    // them is a general cylinder, whose rulings all run along it.
    const Point3d shift{uniform(-5, 5), uniform(-5, 5), -35};
    // A gentle bow: the ruled surface bends far less than the stand-off,
    // so that each centre's nearest point on it is the foot it stands on.
    const double bow = uniform(-8, 8), phase = uniform(0, 1);
    std::vector<Point3d> k1, k2;
    for (int i = 0; i <= 8; ++i) {
      const double s = i / 8.0;
      k1.push_back({15 + 70 * s, 50 + bow * std::sin(2 * s + phase), 60});
      k2.push_back(k1.back() + shift);
    }
    TwoLinesInput5x in;
    in.line1 = test::make_guide(k1);
    in.line2 = test::make_guide(k2);
    in.floor = floor;
    in.side = seed % 2 ? 1 : -1;
    TwoLinesParams5x p;
    p.diameter = 6, p.corner_radius = 3, p.side_allowance = 0.5, p.floor_allowance = 0.3, p.step = 2;
    test::PointList list;
    ASSERT_EQ(two_lines_5x_points(in, p, &list.head), kDone5x) << seed;
    const Handle(Geom_BSplineSurface) ref = model::test::occt_surface(SurfaceOf(floor));
    // The ruled surface reaching far below the floor, so that the centres' feet lie inside it.
    std::vector<Point3d> k3;
    for (const Point3d& q : k1) k3.push_back(q + 3.0 * shift);
    Obj3D* far = test::make_guide(k3);
    const Handle(Geom_Surface) ruled = GeomFill::Surface(model::test::occt_curve(CurveOf(in.line1)),
                                                          model::test::occt_curve(CurveOf(far)));
    const auto cut = list.all(4);
    ASSERT_GT(cut.size(), 30u);
    for (const Path5xPoint& q : cut) {
      const gp_Pnt centre(q.x + p.corner_radius * q.i, q.y + p.corner_radius * q.j, q.z + p.corner_radius * q.k);
      GeomAPI_ProjectPointOnSurf on_floor(centre, ref);
      ASSERT_GT(on_floor.NbPoints(), 0);
      EXPECT_NEAR(on_floor.LowerDistance(), p.corner_radius + p.floor_allowance, 1e-4) << seed;
      GeomAPI_ProjectPointOnSurf on_ruled(centre, ruled);
      ASSERT_GT(on_ruled.NbPoints(), 0);
      EXPECT_NEAR(on_ruled.LowerDistance(), p.diameter / 2 + p.side_allowance, 1e-4) << seed;
    }
  }
}

}  // namespace
}  // namespace zor::fiveaxis

// Roughing between two guides checked by OpenCASCADE on seeded B-spline
// sheets: in layer L every ball centre lies allowance + R + L x spacing
// from the surface (GeomAPI_ProjectPointOnSurf).
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <cmath>
#include <vector>

#include "contour5x_fixture.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/rough5x.h"
#include "model/eval_services.h"
#include "occt_geometry.h"
#include "platform/crt_random.h"
#include "projection_fixture.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;

class Rough5xOcct : public ModelTest {};

TEST_F(Rough5xOcct, LayersStandOffByTheirSpacing) {
  model::ToleranceScope tolerance(0.05);
  for (uint32_t seed : {6u, 13u, 31u}) {
    model::test::reset_model();
    plat::CrtRandom random(seed);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * random.next() / double(plat::CrtRandom::kMax); };
    // The ranges keep the wave gentle: its tightest radius is about b * b / a = 64 / 4 = 16, well
    // beyond the largest centre distance of 6.4. The order of the draws fixes the shape for each
    // seed.
    const double a = uniform(1, 4), b = uniform(8, 14), c = uniform(10, 18);
    auto wave = [=](double x, double y) { return a * std::sin(x / b) * std::cos(y / c); };
    RoughInput5x in;
    in.surface = SurfaceOf(model::test::make_bezier_sheet(5, 5, 100, 100, wave));
    // Seed 6 works on one side of the sheet, 13 and 31 on the other.
    in.side = seed % 2 ? 1 : -1;
    std::vector<Point3d> k1, k2;
    for (int i = 0; i <= 6; ++i) {
      const double s = i / 6.0, x = 10 + 80 * s;
      // The height is taken at y = 25 although the point is moved by up to 5 in y, so the guides
      // need not lie on the sheet.
      k1.push_back({x, 25 + uniform(-5, 5), wave(x, 25)});
      k2.push_back({x, 75 + uniform(-5, 5), wave(x, 75)});
    }
    in.guide1 = test::make_guide(k1);
    in.guide2 = test::make_guide(k2);
    for (ContourInput5x* def : {&in.axis1, &in.axis2}) def->surface = in.surface, def->side = in.side;
    RoughParams5x p;
    p.radius = 3, p.allowance = 0.4, p.step = 4, p.rows = 4, p.layers = 2, p.spacing_first = p.spacing_last = 1.5;
    test::PointList list;
    ASSERT_EQ(rough_5x_points(in, p, &list.head), kDone5x) << seed;
    const Handle(Geom_BSplineSurface) ref = model::test::occt_surface(in.surface);
    // Only cutting points count, since links between rows stand at other distances. Layers 2, 1
    // and 0 have equally many points, so the total divides by 3.
    const auto cut = list.all(4);
    ASSERT_EQ(cut.size() % 3, 0u);
    const size_t per_layer = cut.size() / 3;
    for (size_t k = 0; k < cut.size(); ++k) {
      const Path5xPoint& q = cut[k];
      // The outermost layer comes first: the first third of the points gives 2, the last third 0.
      const int layer = 2 - int(k / per_layer);
      // The path stores the tool tip; the ball centre is one radius up the axis from it.
      const gp_Pnt centre(q.x + p.radius * q.i, q.y + p.radius * q.j, q.z + p.radius * q.k);
      GeomAPI_ProjectPointOnSurf foot(centre, ref);
      ASSERT_GT(foot.NbPoints(), 0);
      // Expected distances are 6.4, 4.9 and 3.4 for layers 2, 1 and 0.
      EXPECT_NEAR(foot.LowerDistance(), p.allowance + p.radius + layer * 1.5, 1e-4) << seed << " " << k;
    }
  }
}

}  // namespace
}  // namespace zor::fiveaxis

// The UV spiral checked by OpenCASCADE on seeded wavy tubes (B-spline
// surfaces closed across u): with the axis on the normal at both
// boundaries, every boundary point's axis is the GeomLProp_SLProps normal
// on the machining side and its ball centre lies allowance + R from the
// surface (GeomAPI_ProjectPointOnSurf).
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <cmath>

#include "contour5x_fixture.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/spiral5x.h"
#include "model/eval_services.h"
#include "occt_geometry.h"
#include "platform/crt_random.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;

class Spiral5xOcct : public ModelTest {};

TEST_F(Spiral5xOcct, BoundaryAxesAreTheNormalAndCentresKeepTheAllowance) {
  model::ToleranceScope tolerance(0.05);
  for (uint32_t seed : {4u, 9u, 23u}) {
    model::test::reset_model();
    plat::CrtRandom random(seed);
    auto uniform = [&](double lo, double hi) { return test::uniform(random, lo, hi); };
    Obj3D* tube = test::make_wavy_tube(random);
    SpiralInput5x in;
    in.surface = SurfaceOf(tube);
    in.loop_u = true;
    in.side = seed % 2 ? 1 : -1;
    in.seam = uniform(0, 1), in.start = uniform(0.05, 0.3), in.end = uniform(0.7, 0.95);
    in.dir = seed % 3 ? 1 : -1;
    for (ContourInput5x* def : {&in.start_axis, &in.end_axis}) def->surface = in.surface, def->side = in.side;
    const Handle(Geom_BSplineSurface) ref = model::test::occt_surface(in.surface);
    for (bool start : {true, false}) {
      SpiralParams5x p;
      p.radius = 3, p.allowance = 0.4, p.spacing = 1.5, p.passes = 5, p.no_refine = true;
      p.start_only = start, p.end_only = !start;
      test::PointList list;
      ASSERT_EQ(spiral_5x_points(in, p, &list.head), kDone5x) << seed;
      const auto cut = list.all(4);
      ASSERT_GT(cut.size(), 90u);
      for (const Path5xPoint& q : cut) {
        const gp_Pnt centre(q.x + p.radius * q.i, q.y + p.radius * q.j, q.z + p.radius * q.k);
        GeomAPI_ProjectPointOnSurf foot(centre, ref);
        ASSERT_GT(foot.NbPoints(), 0);
        EXPECT_NEAR(foot.LowerDistance(), p.allowance + p.radius, 1e-4) << seed;
        double u = 0, v = 0;
        foot.LowerDistanceParameters(u, v);
        GeomLProp_SLProps props(ref, u, v, 1, 1e-9);
        ASSERT_TRUE(props.IsNormalDefined());
        EXPECT_LT(gp_Vec(q.i, q.j, q.k).Angle(gp_Vec(props.Normal()) * double(in.side)), 1e-6) << seed;
      }
    }
  }
}

}  // namespace
}  // namespace zor::fiveaxis

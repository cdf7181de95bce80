// The single-surface spiral checked by OpenCASCADE on seeded wavy tubes
// (B-spline surfaces closed across u): every ball centre lies allowance +
// R from the surface (GeomAPI_ProjectPointOnSurf) and, with no tilt, the
// axis makes the lead angle with the YZ projection of the surface normal
// there (GeomLProp_SLProps).
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <cmath>

#include "contour5x_fixture.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/single5x.h"
#include "model/eval_services.h"
#include "occt_geometry.h"
#include "platform/crt_random.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;

class Single5xOcct : public ModelTest {};

TEST_F(Single5xOcct, BallCentresKeepTheAllowanceAndTheAxisLeadsTheNormal) {
  model::ToleranceScope tolerance(0.05);
  for (uint32_t seed : {2u, 5u, 17u}) {
    model::test::reset_model();
    plat::CrtRandom random(seed);
    Obj3D* tube = test::make_wavy_tube(random);
    SingleInput5x in;
    in.surface = SurfaceOf(tube);
    in.side = seed % 2 ? 1 : -1;
    in.curve1 = test::make_ring(25, 15);
    in.curve2 = test::make_ring(25, 45);
    SingleParams5x p;
    p.diameter = 6, p.corner_radius = 3, p.allowance = 0.4, p.step = 2, p.rows = 4;
    p.lead_angle = seed % 2 ? 2 : -5;
    test::PointList list;
    ASSERT_EQ(single_5x_points(in, p, &list.head), kDone5x) << seed;
    const Handle(Geom_BSplineSurface) ref = model::test::occt_surface(in.surface);
    const auto cut = list.all(4);
    ASSERT_GT(cut.size(), 200u);
    for (const Path5xPoint& q : cut) {
      const gp_Pnt centre(q.x + p.corner_radius * q.i, q.y + p.corner_radius * q.j, q.z + p.corner_radius * q.k);
      GeomAPI_ProjectPointOnSurf foot(centre, ref);
      ASSERT_GT(foot.NbPoints(), 0);
      EXPECT_NEAR(foot.LowerDistance(), p.allowance + p.corner_radius, 1e-4) << seed;
      double u = 0, v = 0;
      foot.LowerDistanceParameters(u, v);
      GeomLProp_SLProps props(ref, u, v, 1, 1e-9);
      ASSERT_TRUE(props.IsNormalDefined());
      const gp_Vec n = gp_Vec(props.Normal()) * double(in.side);
      const gp_Vec yz(0, n.Y(), n.Z());
      const gp_Vec axis(q.i, q.j, q.k);
      EXPECT_NEAR(axis.X(), 0, 1e-9);
      EXPECT_NEAR(axis.Angle(yz), std::fabs(p.lead_angle) * M_PI / 180, 1e-6) << seed;
    }
  }
}

}  // namespace
}  // namespace zor::fiveaxis

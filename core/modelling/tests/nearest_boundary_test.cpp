// The nearest boundary point of untrimmed and trimmed surfaces.
#include "modelling/nearest_boundary.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../model/tests/model_fixture.h"
#include "../../model/tests/projection_fixture.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "modelling/surface_isolines.h"

namespace {

using namespace zor::model;

// Finds the boundary point of a surface nearest to a given point, as u and v, and the distance to
// it, on a flat sheet with and without a trimming loop. On this sheet u = x / 50 and v = y / 50,
// so the expected parameters follow from the coordinates. One test installs a probe that reports
// Esc; tear-down removes it so that it cannot stop searches in later tests.
class NearestBoundary : public test::ModelTest {
 protected:
  void TearDown() override {
    set_esc_probe(nullptr);
    ModelTest::TearDown();
  }
  // A flat sheet over [0, 50] x [0, 100] at z 3 (u over [0, 1] along x, v
  // over [0, 2] along y).
  static Obj3D* sheet() { return test::make_flat_sheet(1, 2, 50, 100, 3); }
  // The sheet trimmed to u in [0.2, 0.8], v in [0.5, 1.5]: x in [10, 40],
  // y in [25, 75].
  static Obj3D* trimmed() {
    Obj3D* e = sheet();
    test::add_loop(e, {{0.2, 0.5, 0}, {0.8, 0.5, 0}, {0.8, 1.5, 0}, {0.2, 1.5, 0}, {0.2, 0.5, 0}});
    e->type |= kTypeTrimmed;
    return e;
  }
};

TEST_F(NearestBoundary, UntrimmedEdgesAndCorners) {
  const struct {
    Point3d p;
    double u, v;
  } cases[] = {{{60, 50, 3}, 1, 1}, {{-5, -5, 3}, 0, 0}, {{25, 120, 0}, 0.5, 2}, {{-1, 30, 9}, 0, 0.6}};
  Obj3D* e = sheet();
  for (const auto& c : cases) {
    double u = -1, v = -1;
    ASSERT_EQ(NearestBoundaryParam(e, &c.p.x, &u, &v), 1);
    EXPECT_NEAR(u, c.u, 1e-4) << c.p.x << " " << c.p.y;
    EXPECT_NEAR(v, c.v, 1e-4) << c.p.x << " " << c.p.y;
  }
  const double above[3] = {20, 50, 10};
  // The nearest edge, x 0, is 20 away in the plane and 7 lower, so the distance is about 21.19.
  EXPECT_NEAR(DistanceToSurfaceBoundary(e, above), std::hypot(20.0, 7.0), 1e-4);
}

TEST_F(NearestBoundary, TrimmedLoopsAreSearched) {
  Obj3D* e = trimmed();
  // x 24 is 14 from the loop's left side at 10 and 16 from its right side at 40, so the left side
  // wins, at u = 10 / 50.
  const double centre[3] = {24, 50, 3};
  double u = -1, v = -1;
  ASSERT_EQ(NearestBoundaryParam(e, centre, &u, &v), 1);
  EXPECT_NEAR(u, 0.2, 1e-6);
  EXPECT_NEAR(v, 1.0, 1e-4);
  EXPECT_NEAR(DistanceToSurfaceBoundary(e, centre), 14.0, 1e-4);
  // Outside the loop, beyond its corner (40, 75).
  const double corner[3] = {45, 80, 3};
  ASSERT_EQ(NearestBoundaryParam(e, corner, &u, &v), 1);
  EXPECT_NEAR(u, 0.8, 1e-6);
  EXPECT_NEAR(v, 1.5, 1e-6);
}

TEST_F(NearestBoundary, EscStopsTheLoopSearch) {
  Obj3D* e = trimmed();
  set_esc_probe([] { return 1; });
  const double p[3] = {24, 50, 3};
  // Values outside the sheet's ranges, so that a stopped search writing to either output would
  // show.
  double u = -7, v = -8;
  EXPECT_EQ(NearestBoundaryParam(e, p, &u, &v), 0);
  EXPECT_EQ(u, -7);
  EXPECT_EQ(v, -8);
  // Cleared so that the 202 below can only come from the distance call, which returns 10000 when
  // the search is stopped.
  clear_errors();
  EXPECT_EQ(DistanceToSurfaceBoundary(e, p), 10000.0);
  EXPECT_EQ(last_error(), 202);
}

}  // namespace

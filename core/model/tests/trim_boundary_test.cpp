// Nearest points of surface boundaries, and the projection onto trimmed
// surfaces by a grid of starts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/trim_boundary.h"
#include "model/trimmed_projection.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

class TrimBoundary : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    set_global_tolerance(0.05);
  }
  void TearDown() override {
    set_esc_probe(nullptr);
    ModelTest::TearDown();
  }
  // A flat 2 x 2 patch sheet over [0, 10]^2 at z = 1 (u = x / 5), its
  // region between an outer loop round [0.1, 1.9]^2 and a hole [0.6, 1.4]^2.
  Obj3D* holed() {
    Obj3D* e = make_flat_sheet(2, 2, 10, 10, 1);
    add_loop(e, uv_square(0.1, 1.9, true));
    add_loop(e, uv_square(0.6, 1.4, false));
    return e;
  }
};

TEST_F(TrimBoundary, TheNearestPointOfALoop) {
  Obj3D* e = holed();
  const SurfaceData* s = SurfaceOf(e);
  const CurveRecord* hole = CurveOf(s->curves->next->entity);
  const struct {
    Point3d p;
    int code;
    double u, v, d2;
  } cases[] = {
      {{3, 3, 1}, kLoopHit, 0.6, 0.6, 0},               // over a vertex: the vertex scan
      {{2.5, 5.2, 3}, kLoopConverged, 0.6, 1.04, 0.25 + 4},  // beside an edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p.x + c.p.y);
    double u = -1, v = -1, d2 = -1;
    const int code = NearestPointOnTrimLoop(s, &c.p.x, hole->points, hole->count, &u, &v, &d2);
    if (c.code == kLoopConverged)
      EXPECT_GT(code, 0);
    else
      EXPECT_EQ(code, c.code);
    EXPECT_NEAR(u, c.u, 1e-6);
    EXPECT_NEAR(v, c.v, 1e-6);
    EXPECT_NEAR(d2, c.d2, 1e-9);
  }
  // From the middle of the hole the four edges lie equally far: the middle
  // of one of them.
  const Point3d mid{5, 5, 1};
  double u = -1, v = -1, d2 = -1;
  EXPECT_GT(NearestPointOnTrimLoop(s, &mid.x, hole->points, hole->count, &u, &v, &d2), 0);
  EXPECT_NEAR(d2, 4, 1e-9);
  EXPECT_NEAR(std::fabs(u - 1) + std::fabs(v - 1), 0.4, 1e-6);
}

TEST_F(TrimBoundary, BadLoops) {
  Obj3D* e = holed();
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{2, 2, 2};
  const Point3d same[] = {{0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}};
  double u = -1, v = -1, d2 = -1;
  EXPECT_EQ(NearestPointOnTrimLoop(s, &p.x, same, 3, &u, &v, &d2), kLoopBad);
  EXPECT_EQ(u, 0.5) << "the vertex is the result";
  EXPECT_NEAR(d2, 0.25 + 0.25 + 1, 1e-12);
  u = v = d2 = -1;
  EXPECT_EQ(NearestPointOnTrimLoop(s, &p.x, same, 1, &u, &v, &d2), kLoopBad);
  EXPECT_EQ(NearestPointOnTrimLoop(nullptr, &p.x, same, 3, &u, &v, &d2), kLoopBad);
  EXPECT_EQ(u, -1) << "nothing written";
}

TEST_F(TrimBoundary, EscAfterTheSampling) {
  Obj3D* e = holed();
  const SurfaceData* s = SurfaceOf(e);
  set_esc_probe([] { return 1; });
  const Point3d p{2.5, 5.2, 3};
  double u = -1, v = -1, d2 = -1;
  EXPECT_EQ(NearestPointOnOuterBoundary(s, &p.x, &u, &v, &d2), kLoopEsc);
  EXPECT_EQ(u, -1);
}

TEST_F(TrimBoundary, TheDomainEdgeOfAnUntrimmedSurface) {
  Obj3D* e = make_flat_sheet(2, 2, 10, 10);
  const SurfaceData* s = SurfaceOf(e);
  const struct {
    Point3d p;
    double u, v, d2;
  } cases[] = {
      {{4, 1, 0}, 0.8, 0, 1},     // the edge v = 0
      {{9.5, 4, 2}, 2, 0.8, 4.25},  // the edge u = 2
      {{0.5, 0.2, 0}, 0.1, 0, 0.04},  // near the first corner: the closed loop goes round it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p.x + c.p.y);
    double u = -1, v = -1, d2 = -1;
    EXPECT_GE(NearestPointOnDomainEdge(s, &c.p.x, &u, &v, &d2), 0);
    EXPECT_NEAR(u, c.u, 1e-6);
    EXPECT_NEAR(v, c.v, 1e-6);
    EXPECT_NEAR(d2, c.d2, 1e-9);
  }
  double u = 1, v = 1, d2 = 0;
  EXPECT_GE(NearestOuterBoundaryPointUV(s, &u, &v, &d2), 0);
  EXPECT_NEAR(d2, 25, 1e-9);
}

TEST_F(TrimBoundary, OuterBoundaryOfAPointInsideTheRegion) {
  Obj3D* e = holed();
  const SurfaceData* s = SurfaceOf(e);
  // Inside the hole: outside the region, nothing written.
  double u = 1, v = 1, d2 = -1;
  EXPECT_EQ(NearestOuterBoundaryPointUV(s, &u, &v, &d2), 0);
  EXPECT_EQ(u, 1);
  EXPECT_EQ(d2, -1);
  // In the region: the nearest point of the outer loop.
  u = 0.3, v = 1.0;
  EXPECT_GT(ClipUVSegmentToTrim(s, &u, &v, &d2), 0);
  EXPECT_NEAR(u, 0.1, 1e-6);
  EXPECT_NEAR(v, 1.0, 1e-6);
  EXPECT_NEAR(d2, 1, 1e-9);
}

TEST_F(TrimBoundary, TheWholeBoundaryLetsAHoleWin) {
  Obj3D* e = holed();
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{2.5, 5, 1};  // u 0.5: 0.4 from the outer loop, 0.1 from the hole
  double u = -1, v = -1, d2 = -1;
  NearestPointOnSurfaceBoundary(s, &p.x, &u, &v, &d2);
  EXPECT_NEAR(u, 0.6, 1e-6);
  EXPECT_NEAR(d2, 0.25, 1e-9);
  // A surface without usable loops leaves the outputs alone.
  Obj3D* bare = make_flat_sheet(1, 1, 10, 10);
  add_loop(bare, {{0.5, 0.5, 0}});
  u = v = -1;
  NearestPointOnSurfaceBoundary(SurfaceOf(bare), &p.x, &u, &v, &d2);
  EXPECT_EQ(u, -1);
  NearestPointOnSurfaceBoundary(nullptr, &p.x, &u, &v, &d2);
}

TEST_F(TrimBoundary, TheToleranceReadsAtLeast1e5DuringTheSearch) {
  Obj3D* e = holed();
  const SurfaceData* s = SurfaceOf(e);
  const CurveRecord* hole = CurveOf(s->curves->next->entity);
  set_global_tolerance(1e-7);
  // 5e-6 from a vertex: within the raised tolerance, so the scan stops there.
  const Point3d p{3, 3, 1 + 5e-6};
  double u = -1, v = -1, d2 = -1;
  EXPECT_EQ(NearestPointOnTrimLoop(s, &p.x, hole->points, hole->count, &u, &v, &d2), kLoopHit);
  EXPECT_EQ(global_tolerance(), 1e-7);
}

TEST_F(TrimBoundary, ResampleLoopUV) {
  const auto loop = uv_square(0, 1, true);
  double step = 0;
  Point3d* out = nullptr;
  int count = 0;
  ASSERT_EQ(ResampleLoopUV(loop.data(), 5, 8, &step, &out, &count, 0), 1);
  EXPECT_DOUBLE_EQ(step, 0.5);
  ASSERT_EQ(count, 9);
  EXPECT_DOUBLE_EQ(out[0].z, 1e-13);
  EXPECT_NEAR(out[1].y, 0.5, 1e-12);
  EXPECT_NEAR(out[1].z, 1e-13, 1e-15);
  EXPECT_NEAR(out[8].x, 0, 1e-9);
  EXPECT_NEAR(out[8].y, 0, 1e-9);
  EXPECT_NEAR(out[8].z, 3, 1e-12);
  model_free(out);
  EXPECT_EQ(ResampleLoopUV(loop.data(), 1, 8, &step, &out, &count, 0), 0);
  EXPECT_EQ(ResampleLoopUV(loop.data(), 5, 1, &step, &out, &count, 0), 0);
}

TEST_F(TrimBoundary, GridProjection) {
  Obj3D* plain = make_flat_sheet(2, 2, 10, 10, 1);
  const SurfaceData* s = SurfaceOf(plain);
  // A start outside the rectangle with no grid: nothing done.
  double u = 3, v = 1;
  const Point3d p{3, 4, 2};
  EXPECT_EQ(ProjectPointToTrimmedSurfaceGrid(s, &p.x, &u, &v, 0, 0), -2);
  EXPECT_EQ(u, 3);
  // A point on the surface over a grid point: the grid answers.
  const double g = 2.0 / 49;  // the grid step in u and v
  const Point3d on{5 * 10 * g, 5 * 5 * g, 1};
  u = v = 0;
  EXPECT_EQ(ProjectPointToTrimmedSurfaceGrid(s, &on.x, &u, &v, 1, 0), 0);
  EXPECT_NEAR(u, 10 * g, 1e-12);
  EXPECT_NEAR(v, 5 * g, 1e-12);
  // Above the surface: the Newton foot.
  EXPECT_EQ(ProjectPointToTrimmedSurfaceGrid(s, &p.x, &u, &v, 1, 0), 0);
  EXPECT_NEAR(u, 0.6, 1e-6);
  EXPECT_NEAR(v, 0.8, 1e-6);
  // From a given start.
  u = 1, v = 1;
  EXPECT_EQ(ProjectPointToTrimmedSurfaceGrid(s, &p.x, &u, &v, 0, 0), 0);
  EXPECT_NEAR(u, 0.6, 1e-6);
}

TEST_F(TrimBoundary, GridProjectionOverAHole) {
  Obj3D* e = holed();
  const SurfaceData* s = SurfaceOf(e);
  // Over the hole near its edge u = 0.6: the hole's nearest point.
  const Point3d p{3.5, 5, 3};
  double u = 0, v = 0;
  EXPECT_EQ(ProjectPointToTrimmedSurfaceGrid(s, &p.x, &u, &v, 1, 0), 1);
  EXPECT_NEAR(u, 0.6, 1e-6);
  EXPECT_NEAR(v, 1.0, 1e-6);
  // mode 1 ignores the loops.
  EXPECT_EQ(ProjectPointToTrimmedSurfaceGrid(s, &p.x, &u, &v, 1, 1), 0);
  EXPECT_NEAR(u, 0.7, 1e-6);
  // In the region: the foot, code 2.
  const Point3d q{2, 5, 3};
  EXPECT_EQ(ProjectPointToTrimmedSurfaceGrid(s, &q.x, &u, &v, 1, 0), 2);
  EXPECT_NEAR(u, 0.4, 1e-6);
}

TEST_F(TrimBoundary, MultiStartCodes) {
  Obj3D* e = make_flat_sheet(2, 2, 10, 10, 1);
  const SurfaceData* s = SurfaceOf(e);
  const Point3d p{3, 4, 2};
  const UVStart table[] = {{0.2, 0.2, 0}, {1.8, 1.8, 0}};
  double u = 0, v = 0, d2 = 0;
  ProjectionFeet feet;
  EXPECT_EQ(ProjectPointMultiStart(s, &p.x, &u, &v, 1, &d2, table, 2, 0, &feet), 2);
  EXPECT_EQ(feet.count, 2);
  EXPECT_NEAR(d2, 1, 1e-9);
  FreeProjectionFeet(&feet);
  set_esc_probe([] { return 1; });
  EXPECT_EQ(ProjectPointMultiStart(s, &p.x, &u, &v, 0, &d2, nullptr, 0, 0, nullptr), -1);
}

}  // namespace
}  // namespace zor::model::test

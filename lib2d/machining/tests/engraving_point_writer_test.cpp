/*
 * Feeds cell points and arcs to the engraving point writer and checks the contours it builds. Each
 * point carries a distance that the cutter profile turns into a depth, and the result collects in
 * the shared builder list. Profile, depth limit and writer state are globals, so they have to be
 * set before the first point is added.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contour/alloc.h"
#include "contour/records.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/settings2d.h"

namespace {

using namespace zor2d;

struct Written {
  double x, y, z;
};

std::vector<std::vector<Written>> contours() {
  std::vector<std::vector<Written>> out;
  for (BCnt* c = BuilderBCnts(); c; c = c->next) {
    out.emplace_back();
    for (BCntElement* e = c->first; e; e = e->next) out.back().push_back({e->x, e->y, e->z});
  }
  return out;
}

class PointWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    // Compared again after the builder is freed, so a contour block that a test leaves behind
    // fails that test.
    baseline_ = ContourLiveBlocks();
    FreeBuilderBCnts();
    MillCoreLowLimit() = 0;
    SetCutterProfile(10, 0, 45, 0, 20);  // a 90-degree V: depth -r
    ResetPassWriterState();
  }
  void TearDown() override {
    FreeBuilderBCnts();
    EXPECT_EQ(ContourLiveBlocks(), baseline_);
  }
  long baseline_ = 0;
};

TEST_F(PointWriter, DepthFollowsTheDistanceAndStopsAtHalfTheDiameter) {
  AddCellPoint(0, 0, 1, 7, 8);
  AddCellPoint(10, 0, 2, 7, 8);
  AddCellPoint(20, 0, 9, 7, 8);  // beyond D/2 = 5
  const auto c = contours();
  ASSERT_EQ(c.size(), 1u);
  // Only a minimum is asked for, so the test holds even if the writer puts extra points between
  // the given ones.
  ASSERT_GE(c[0].size(), 3u);
  EXPECT_NEAR(c[0].front().z, -1, 1e-12);
  EXPECT_NEAR(c[0].back().z, -5, 1e-12) << "written at the depth of D/2";
  EXPECT_EQ(BuilderBCnts()->first->codeIn, 7);
  EXPECT_EQ(BuilderBCnts()->first->codeOut, 8);
}

TEST_F(PointWriter, LeavingTheMaterialSplitsThePiece) {
  // With the flat tip the depth is 1 minus the distance: 2 gives -1, 2.5 gives -1.5, and 0.5 would
  // lie above the surface.
  SetCutterProfile(6, 0, 45, 2, 20);  // a tip flat of radius 1: points nearer stay above the surface
  AddCellPoint(0, 0, 2, 0, 0);
  AddCellPoint(5, 0, 3, 0, 0);
  AddCellPoint(10, 0, 0.5, 0, 0);  // above the material
  AddCellPoint(30, 0, 2, 0, 0);    // far from the last builder point
  AddCellPoint(35, 0, 2.5, 0, 0);
  const auto c = contours();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_NEAR(c[1].front().z, 0.0, 1e-12) << "a new piece starts with a surface point";
  EXPECT_NEAR(c[1].back().z, -1.5, 1e-12);
}

TEST_F(PointWriter, DepthLimitAndArcs) {
  // The limit turns the point at distance 4 from -4 into -2, while the arc with the same distance
  // is expected to keep -4.
  MillCoreLowLimit() = -2;
  AddCellPoint(0, 0, 1, 0, 0);
  AddCellPoint(10, 0, 4, 0, 0);
  AddCellArc(10, 10, 4, 10, 5, 15, 5, 0, 0);
  const auto c = contours();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0][1].z, -2, 1e-12) << "limited to the depth limit";
  const BCntElement* arc = BuilderLastElement();
  EXPECT_EQ(arc->kind, 2);
  EXPECT_EQ(arc->arcDir, 1);
  EXPECT_NEAR(arc->z, -4, 1e-12);
  MillCoreLowLimit() = 0;
}

}  // namespace

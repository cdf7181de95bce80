// Open contours made usable by the zigzag pocketing.
#include <cmath>

#include "contour/records.h"
#include "detail_fixture.h"
#include "lib2d/machining/open_zigzag_contours.h"
#include "test_util.h"

namespace {

using OpenZigzagContoursTest = DetailTest;

BCnt* Open(const std::vector<Pt>& pts) { return MakeContour(MakePolyline(pts)); }

TEST_F(OpenZigzagContoursTest, ClosedListsStayAsTheyAre) {
  BCnt* limits = MakeRect(0, 0, 100, 100);
  BCnt* islands = MakeRect(40, 40, 60, 60);
  BCntElement* first = islands->first;
  ASSERT_EQ(zor2d::PrepareOpenContoursA(&limits, &islands, 0, 0, 0, 1), 0);
  EXPECT_EQ(islands->first, first);
  EXPECT_EQ(CountElements(islands->first), 5);
  FreeBCntList(&limits);
  FreeBCntList(&islands);
}

TEST_F(OpenZigzagContoursTest, AnOpenIslandLineClosesAlongTheFrameOneUnitOut) {
  BCnt* limits = MakeRect(0, 0, 100, 100);
  BCnt* islands = Open({{10, 50}, {90, 50}});
  ASSERT_EQ(zor2d::CloseOpenIslands(&limits, &islands), 0);
  ASSERT_NE(islands, nullptr);
  EXPECT_EQ(islands->closed, 1);
  EXPECT_EQ(islands->id, 1);
  // The line with the frame one unit outside the extents (0..100).
  EXPECT_NEAR(std::fmin(islands->xmin, islands->ymin), -1, 1e-9);
  EXPECT_TRUE(std::fabs(islands->ymax - 101) < 1e-9 || std::fabs(islands->ymin + 1) < 1e-9);
  EXPECT_NEAR(islands->xmax, 101, 1e-9);
  FreeBCntList(&limits);
  FreeBCntList(&islands);
}

TEST_F(OpenZigzagContoursTest, TwoCrossingOpenLinesBecomeOneIsland) {
  BCnt* limits = MakeRect(0, 0, 100, 100);
  BCnt* islands = Open({{10, 50}, {90, 50}});
  islands->next = Open({{50, 10}, {50, 90}});
  ASSERT_EQ(zor2d::CloseOpenIslands(&limits, &islands), 0);
  ASSERT_NE(islands, nullptr);
  EXPECT_EQ(CountContours(islands), 1);
  EXPECT_EQ(islands->closed, 1);
  FreeBCntList(&limits);
  FreeBCntList(&islands);
}

TEST_F(OpenZigzagContoursTest, AnOpenLimitJoinsTheNearestIsland) {
  BCnt* limits = Open({{20, 50}, {5, 50}});
  BCnt* islands = MakeRect(40, 40, 60, 60);
  islands->next = MakeRect(80, 80, 90, 90);
  ASSERT_EQ(zor2d::PrepareOpenContoursA(&limits, &islands, 0, 0, 0, 1), 0);
  // The limit now starts on the nearer island's left side.
  EXPECT_NEAR(limits->first->x, 40, 1e-9);
  EXPECT_NEAR(LastElement(limits->first)->x, 5, 1e-9);
  FreeBCntList(&limits);
  FreeBCntList(&islands);
}

}  // namespace

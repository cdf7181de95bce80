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

// A closed limit and an open island line across it: the island keeps
// only its stretch between the limit's sides, and the side of the limit
// outside the closed island becomes a cut part that ends on it.
TEST_F(OpenZigzagContoursTest, AnIslandLineAcrossALimitLeavesTheLimitPartOnOneSide) {
  BCnt* limits = MakeRect(0, 0, 100, 100);
  BCnt* islands = Open({{10, 50}, {90, 50}});
  ASSERT_EQ(zor2d::PrepareOpenContoursA(&limits, &islands, 0, 0, 0, 1), 0);
  ASSERT_EQ(CountContours(islands), 1);
  EXPECT_EQ(islands->closed, 0);
  EXPECT_EQ(islands->id, 0);
  EXPECT_NEAR(islands->xmin, 0, 1e-6);
  EXPECT_NEAR(islands->xmax, 100, 1e-6);
  EXPECT_NEAR(islands->ymin, 50, 1e-6);
  EXPECT_NEAR(islands->ymax, 50, 1e-6);
  ASSERT_EQ(CountContours(limits), 2);
  EXPECT_EQ(limits->id, 2);
  EXPECT_EQ(limits->closed, 0);
  EXPECT_NEAR(limits->first->y, 50, 1e-6);
  EXPECT_NEAR(LastElement(limits->first)->y, 50, 1e-6);
  EXPECT_NEAR(limits->ymax - limits->ymin, 50, 1e-6);
  FreeBCntList(&limits);
  FreeBCntList(&islands);
}

// An open limit through a closed island crosses it twice: it is cut to
// the span inside, and the island keeps one of its two halves.
TEST_F(OpenZigzagContoursTest, ALimitThroughAnIslandSplitsItIntoAHalf) {
  BCnt* limits = Open({{20, 50}, {80, 50}});
  BCnt* islands = MakeRect(40, 40, 60, 60);
  ASSERT_EQ(zor2d::PrepareOpenContoursA(&limits, &islands, 0, 0, 0, 1), 0);
  ASSERT_EQ(CountContours(limits), 1);
  EXPECT_NEAR(limits->xmin, 40, 1e-6);
  EXPECT_NEAR(limits->xmax, 60, 1e-6);
  ASSERT_EQ(CountContours(islands), 1);
  EXPECT_EQ(islands->closed, 0);
  EXPECT_NEAR(islands->xmax - islands->xmin, 20, 1e-6);
  EXPECT_NEAR(islands->ymax - islands->ymin, 10, 1e-6);
  FreeBCntList(&limits);
  FreeBCntList(&islands);
}

// An unmarked island that a closed-up island line crosses is merged into
// it; one lying wholly inside is dropped.
TEST_F(OpenZigzagContoursTest, MarkedIslandsTakeInTheIslandsTheyCross) {
  BCnt* limits = MakeRect(0, 0, 100, 100);
  BCnt* islands = MakeRect(0, 0, 100, 100);
  islands->id = 1;
  islands->next = MakeRect(80, 40, 120, 60);
  islands->next->next = MakeRect(10, 10, 20, 20);
  CrossNode* meetings = nullptr;
  ASSERT_EQ(zor2d::MergeIslands(&islands, &meetings), 0);
  ASSERT_EQ(CountContours(islands), 1);
  EXPECT_NEAR(islands->xmax, 120, 1e-6);
  EXPECT_NEAR(AbsArea(islands), 100 * 100 + 20 * 20, 1e-6);
  FreeBCntList(&limits);
  FreeBCntList(&islands);
}

}  // namespace

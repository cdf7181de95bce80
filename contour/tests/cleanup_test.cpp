/*
 * Tests of contour clean-up on small hand-built shapes: each test builds a BCnt list, runs one
 * operation in place and checks the points that are left. What a test builds it also frees with
 * FreeBCntList.
 */
#include <cmath>

#include "test_util.h"
#include "cleanup.h"

namespace {

using CleanupTest = EngineTest;

TEST_F(CleanupTest, NormalizeAngleDiff) {
  // 6.5 lies above pi, so one full turn comes off, giving about 0.217. The third case shows that
  // pi itself stays pi and does not flip to -pi.
  EXPECT_NEAR(NormalizeAngleDiff(3.5, -3.0), 6.5 - 2 * M_PI, 1e-12);
  EXPECT_EQ(NormalizeAngleDiff(0, 0), 0);
  EXPECT_NEAR(NormalizeAngleDiff(M_PI, 0), M_PI, 1e-12);
}

TEST_F(CleanupTest, RestartAtCornerKeepsTheCorners) {
  BCnt* sq = MakeContour(MakePolyline({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}));
  ASSERT_EQ(RestartAtCorner(sq, 0.3, 0.01), 0);
  EXPECT_NEAR(sq->first->x, 10, 1e-9);
  EXPECT_NEAR(sq->first->y, 0, 1e-9);
  // Six points went in. The start (5, 0) lies in the middle of an edge and drops out at both ends;
  // four corners and the closing point remain.
  EXPECT_EQ(CountElements(sq->first), 5);
  FreeBCntList(&sq);
  // A polygon of a circle thins out to a few points.
  std::vector<Pt> pts;
  for (int i = 0; i <= 64; ++i) pts.push_back({std::cos(2 * M_PI * i / 64), std::sin(2 * M_PI * i / 64)});
  BCnt* circle = MakeContour(MakePolyline(pts));
  ASSERT_EQ(RestartAtCorner(circle, 0.5, 0.5), 0);
  int n = CountElements(circle->first);
  EXPECT_GE(n, 3);
  EXPECT_LT(n, 20);
  FreeBCntList(&circle);
}

TEST_F(CleanupTest, CollapseStraightRunsKeepsArcEnds) {
  BCnt* c = MakeContour(MakeChain(0, 0, {L(1, 0), L(2, 0), A(4, 0, 3, 0, -1), L(5, 0), L(6, 0)}));
  CollapseStraightRuns(c, 1e-6);
  std::vector<double> xs;
  for (BCntElement* e = c->first; e; e = e->next) xs.push_back(e->x);
  // The points at x = 1 and x = 5 lie inside straight runs and go. Those at 2 and 4 bound the arc
  // and must stay, or its shape would change.
  EXPECT_EQ(xs, (std::vector<double>{0, 2, 4, 6}));
  FreeBCntList(&c);
}

TEST_F(CleanupTest, RemoveSpikesTakesThinTipsOnly) {
  BCnt* c = MakeContour(MakePolyline({{0, 0}, {5, 0}, {10, 0.01}, {5, 0.02}, {5, 5}}));
  RemoveSpikes(c, 100 * M_PI / 180, 0.05);
  // Only the tip at (10, 0.01) goes: its sides are just 0.02 apart at x = 5, under the 0.05 limit.
  EXPECT_EQ(CountElements(c->first), 4);
  FreeBCntList(&c);
  BCnt* corner = MakeContour(MakePolyline({{0, 0}, {5, 0}, {5, 5}}));
  RemoveSpikes(corner, 100 * M_PI / 180, 0.05);
  EXPECT_EQ(CountElements(corner->first), 3);
  FreeBCntList(&corner);
}

TEST_F(CleanupTest, SmoothWigglesReplacesSmallZigzags) {
  BCnt* c = MakeContour(MakePolyline({{0, 0}, {1, 0.001}, {2, -0.001}, {3, 0.001}, {4, 0}, {4, 4}}));
  ASSERT_EQ(SmoothContourWiggles(c, 0.7 * M_PI, 0.01, 10), 0);
  EXPECT_EQ(CountElements(c->first), 3);
  FreeBCntList(&c);
}

TEST_F(CleanupTest, SplitOpenClosedReversesOrder) {
  BCnt* list = MakeRect(0, 0, 1, 1, true, 1);
  list->next = MakeContour(MakePolyline({{0, 0}, {1, 0}}), 2);
  list->next->next = MakeRect(2, 0, 3, 1, true, 3);
  BCnt* open = nullptr;
  BCnt* closed = nullptr;
  SplitOpenClosed(&list, &open, &closed);
  EXPECT_EQ(list, nullptr);
  ASSERT_EQ(CountContours(closed), 2);
  // Each contour goes to the head of its output, so id 3 comes out before id 1.
  EXPECT_EQ(closed->id, 3);
  EXPECT_EQ(CountContours(open), 1);
  FreeBCntList(&open);
  FreeBCntList(&closed);
}

TEST_F(CleanupTest, RestoreContourSideUndoesAReversal) {
  BCnt* c = MakeContour(MakePolyline({{0, 0}, {10, 0}, {10, 5}}));
  MarkContourSide(c, 1);
  ReverseElements(&c->first);
  UpdateBCnt(c);
  RestoreContourSide(c);
  EXPECT_EQ(c->first->x, 0);
  FreeBCntList(&c);
}

}  // namespace

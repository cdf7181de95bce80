#include "test_util.h"
#include "platform/fault_injection.h"
#include "contour/frame_path.h"

namespace {

using FramePathTest = EngineTest;

std::vector<int> Ids(const BCntElement* c) {
  std::vector<int> ids;
  for (; c; c = c->next) ids.push_back(c->id);
  return ids;
}

TEST_F(FramePathTest, ClosedContourGivesNoPath) {
  BCnt* sq = MakeRect(2, 2, 4, 4);
  BCntElement* out = reinterpret_cast<BCntElement*>(1);
  EXPECT_EQ(FrameReturnPath(sq, 0, 0, 1, 0, 0, 0, 10, 10, &out), 0);
  EXPECT_EQ(out, nullptr);
  FreeBCntList(&sq);
}

TEST_F(FramePathTest, EndsOnTheFrameRunAlongItInTheChosenSense) {
  // From (10, 5) on the right side back to (0, 5) on the left side.
  BCnt* c = MakeContour(MakePolyline({{0, 5}, {5, 6}, {10, 5}}));
  for (int side : {0, 1}) {
    BCntElement* out = nullptr;
    ASSERT_EQ(FrameReturnPath(c, side, 0, 1, 0, 0, 0, 10, 10, &out), 0);
    ASSERT_NE(out, nullptr);
    // From the last point over two frame corners to the first point; side
    // 0 runs over the bottom corners (y = 0), side 1 over the top ones.
    ASSERT_EQ(Ids(out).size(), 4u);
    EXPECT_EQ(out->id, 0);
    EXPECT_NEAR(out->x, 10, 1e-12);
    EXPECT_EQ(out->next->id, 6);
    EXPECT_NEAR(out->next->y, side ? 10 : 0, 1e-9);
    EXPECT_NEAR(out->next->next->y, side ? 10 : 0, 1e-9);
    EXPECT_NEAR(LastElement(out)->x, 0, 1e-12);
    EXPECT_NEAR(LastElement(out)->y, 5, 1e-12);
    FreeBCntElements(&out);
  }
  FreeBCntList(&c);
}

TEST_F(FramePathTest, CrossingLinkLinesGiveThreePoints) {
  // Both ends point outwards and their link lines cross before the frame.
  BCnt* c = MakeContour(MakePolyline({{4, 8}, {3, 7}, {7, 7}, {6, 8}}));
  BCntElement* out = nullptr;
  ASSERT_EQ(FrameReturnPath(c, 0, 0, 1, 0, 0, 0, 10, 10, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Ids(out), (std::vector<int>{0, 3, 1}));
  EXPECT_NEAR(out->next->x, 5, 1e-9);
  EXPECT_NEAR(out->next->y, 9, 1e-9);
  FreeBCntElements(&out);
  FreeBCntList(&c);
}

TEST_F(FramePathTest, OutOfMemoryLeavesNothing) {
  BCnt* c = MakeContour(MakePolyline({{1, 5}, {5, 6}, {9, 5}}));
  const long live = ContourLiveBlocks();
  for (long k = 0; k < 10000; ++k) {  // bounded: a failure to finish is a failure, not a hang
    plat::fault::fail_after(plat::fault::Point::allocation, k, plat::fault::Repeat::always);
    BCntElement* out = nullptr;
    int r = FrameReturnPath(c, 0, 0, 1, 0, 0, 0, 10, 10, &out);
    plat::fault::stop(plat::fault::Point::allocation);
    if (r != 0) {
      EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1) << k;
    }
    if (r == 0) {
      FreeBCntElements(&out);
      break;
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ContourLiveBlocks(), live);
  }
  FreeBCntList(&c);
}

}  // namespace

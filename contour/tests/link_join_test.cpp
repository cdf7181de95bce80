// Links between contours, joining of open contours, and the utilities of
// offset results.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "contour/link.h"
#include "contour/offset.h"
#include "test_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class LinkJoinTest : public EngineTest {
 protected:
  void TearDown() override {
    FreeBCntList(&list_);
    FreeBCntElements(&a_);
    FreeBCntElements(&b_);
    FreeBCntElements(&link_);
    EngineTest::TearDown();
    EXPECT_EQ(ContourLiveBlocks(), liveAtStart_);
  }
  BCnt* list_ = nullptr;
  BCntElement* a_ = nullptr;
  BCntElement* b_ = nullptr;
  BCntElement* link_ = nullptr;
};

std::vector<Pt> ChainPoints(const BCntElement* e) {
  std::vector<Pt> v;
  for (; e; e = e->next) v.push_back({e->x, e->y});
  return v;
}

TEST_F(LinkJoinTest, LinkKinds) {
  int kind;
  double pos;
  // B: the segment (0,0) -> (10,0)
  struct Case {
    const char* name;
    std::vector<Pt> a;
    int modeA;
    double lengthA, angleA;
    int modeB;
    double lengthB;
    int wantKind;
    double wantPos;
    std::vector<Pt> wantLink;
  } cases[] = {
      // A ends on B: no link needed
      {"on B", {{3, 5}, {3, 0}}, 0, 0, 0, 0, 0, 1, 3, {}},
      // A ends at B's start
      {"at T", {{-3, 5}, {0, 0}}, 0, 0, 0, 0, 0, 2, 0, {}},
      // far away: straight to the nearest point
      {"far", {{4, 9}, {4, 5}}, 0, 1, 0, 0, 1, 1, 4, {{4, 0}}},
      // near, but no extension to follow
      {"near", {{4, 9}, {4, 1}}, 0, 2, 0, 0, 1, 0, 4, {}},
      // extended along A's direction turned by 45 degrees onto B
      {"extension", {{4, 9}, {4, 1}}, 1, 3, kPi / 4, 0, 1, 1, 5, {{5, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a_ = MakePolyline(c.a);
    b_ = MakePolyline({{0, 0}, {10, 0}});
    ASSERT_EQ(LinkContours(&kind, &pos, &link_, c.modeA, c.lengthA, c.angleA, 1, a_, c.modeB,
                           c.lengthB, 0, 0, b_),
              0);
    EXPECT_EQ(kind, c.wantKind);
    if (kind) {
      EXPECT_NEAR(pos, c.wantPos, 1e-6);
    }
    std::vector<Pt> got = ChainPoints(link_);
    ASSERT_EQ(got.size(), c.wantLink.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.wantLink[i].x, 1e-6);
      EXPECT_NEAR(got[i].y, c.wantLink[i].y, 1e-6);
    }
    FreeBCntElements(&a_);
    FreeBCntElements(&b_);
    FreeBCntElements(&link_);
  }
}

TEST_F(LinkJoinTest, ClosedTargetGetsNoExtension) {
  int kind;
  double pos;
  a_ = MakePolyline({{5, 20}, {5, 13}});
  b_ = MakePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  // Only B's extension could bridge the gap of 3; a closed B has none.
  ASSERT_EQ(LinkContours(&kind, &pos, &link_, 0, 1, 0, 1, a_, 2, 5, kPi / 2, 0, b_), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(link_, nullptr);
}

TEST_F(LinkJoinTest, JoinsOnlyWhenTheJoinLengthens) {
  BCnt* tail = nullptr;
  list_ = MakeContour(MakePolyline({{0, 0}, {10, 0}}));
  list_->next = MakeContour(MakePolyline({{10.05, 0}, {20, 0}}));
  ASSERT_EQ(JoinOpenContours(&list_, 0.1, 0.01), 0);
  ASSERT_EQ(CountContours(list_), 1);
  EXPECT_NEAR(list_->last->cumLength, 20, 1e-6);
  FreeBCntList(&list_);

  // A short stub beside the middle of a long line: joining would not make
  // the longer contour longer by more than the gap.
  list_ = MakeContour(MakePolyline({{0, 0}, {10, 0}}));
  tail = MakeContour(MakePolyline({{5, 0.05}, {5.05, 0.05}}));
  list_->next = tail;
  ASSERT_EQ(JoinOpenContours(&list_, 0.1, 0.01), 0);
  EXPECT_EQ(CountContours(list_), 2);
}

TEST_F(LinkJoinTest, NearlyClosedContourSplitsIntoLoopAndTail) {
  list_ = MakeContour(
      MakePolyline({{-5, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.02}}));
  ASSERT_EQ(CloseNearlyClosedContours(&list_, 0.1), 0);
  ASSERT_EQ(CountContours(list_), 2);
  EXPECT_EQ(list_->closed, 1);
  double a, cx, cy, ix, iy;
  ContourAreaCentroid(list_, &a, &cx, &cy, &iy, &ix);
  EXPECT_NEAR(a, 100, 0.1);
  EXPECT_EQ(list_->next->closed, 0);
  EXPECT_NEAR(list_->next->last->cumLength, 5, 1e-6);
}

TEST_F(LinkJoinTest, CloseRunLengthOfParallelLines) {
  BCnt* a = MakeContour(MakePolyline({{0, 0.01}, {2, 0.01}, {4, 0.01}, {6, 0.01}}));
  b_ = MakePolyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {10, 0}});
  EXPECT_NEAR(CloseRunLength(0.05, a, b_, 0, 0.05), 0.05, 1e-12);  // too short a stretch
  EXPECT_NEAR(CloseRunLength(0.05, a, b_, 0, 10), 4, 1e-9);
  FreeBCnt(a);
}

TEST_F(LinkJoinTest, RefineCrossNodeFindsTheExactCrossing) {
  a_ = MakePolyline({{0, 0}, {4, 0}, {10, 0}});
  b_ = MakePolyline({{5, -5}, {5, 5}});
  CrossNode n{};
  n.refA = a_;
  n.refB = b_;
  n.posA = 4.9;
  n.posB = 5.2;
  RefineCrossNode(&n);
  EXPECT_NEAR(n.posA, 5, 1e-9);
  EXPECT_NEAR(n.posB, 5, 1e-9);
}

// Both sides of an open line with round caps, then the caps straightened.
TEST_F(LinkJoinTest, StraightenedCapsOfABothSidesOffset) {
  BCnt* src = MakeContour(MakePolyline({{0, 0}, {10, 0}}));
  ASSERT_EQ(OffsetContoursAlt(0, 1e-6, 3, 2, 0, 1.0, 0.0, 0.0, 0.0, &src, &list_), 0);
  ASSERT_EQ(CountContours(list_), 1);
  double a, cx, cy, ix, iy;
  ContourAreaCentroid(list_, &a, &cx, &cy, &iy, &ix);
  EXPECT_NEAR(a, 20 + kPi, 1e-6);
  OffsetIIStraightenCaps(src, list_);
  ContourAreaCentroid(list_, &a, &cx, &cy, &iy, &ix);
  EXPECT_NEAR(a, 20, 1e-6);
  for (const BCntElement* e = list_->first; e; e = e->next) EXPECT_EQ(e->arcDir, 0);
  FreeBCntList(&src);
}

TEST_F(LinkJoinTest, DumpStartsTheFileThenAppends) {
  const std::string path = testing::TempDir() + "contour_offset.dump";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("stale contents of an earlier process", f);
    std::fclose(f);
  }
  list_ = MakeRect(0, 0, 1, 1, true, 7);
  int n1 = 0, n2 = 0;
  ASSERT_EQ(WriteContourDump(path.c_str(), list_, &n1), 0);
  const auto one = std::filesystem::file_size(path);
  // file header, contour header and values, five elements
  EXPECT_EQ(one, 8u + 8u + 64u + 5u * (20u + 80u));
  ASSERT_EQ(WriteContourDump(path.c_str(), list_, &n2), 0);
  EXPECT_EQ(n2, n1 + 1);
  EXPECT_EQ(std::filesystem::file_size(path), 2 * one);
  std::remove(path.c_str());
  // a missing file is created afresh
  ASSERT_EQ(WriteContourDump(path.c_str(), list_, &n2), 0);
  EXPECT_EQ(std::filesystem::file_size(path), one);
  std::remove(path.c_str());
  EXPECT_EQ(WriteContourDump("/nonexistent-dir/x.dump", list_, &n2), 1);
}

}  // namespace

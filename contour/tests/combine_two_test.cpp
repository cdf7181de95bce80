#include <cmath>

#include "test_util.h"
#include "platform/fault_injection.h"

namespace {

class CombineTwoTest : public EngineTest {
 protected:
  void TearDown() override {
    FreeBCntList(&a_);
    FreeBCntList(&b_);
    FreeBCntRegions(&out_);
    EngineTest::TearDown();
  }
  int Run(int sa, int sb, int* rel) {
    FreeBCntRegions(&out_);
    return CombineTwoContours(a_, sa, b_, sb, 0, rel, &out_);
  }
  BCnt* a_ = nullptr;
  BCnt* b_ = nullptr;
  BCntRegion* out_ = nullptr;
};

TEST_F(CombineTwoTest, SquaresTwoAccuraciesApartAreApart) {
  a_ = MakeRect(0, 0, 1, 1);
  b_ = MakeRect(1 + 2e-6, 0, 2 + 2e-6, 1);
  int rel = -1;
  ASSERT_EQ(Run(1, -1, &rel), 0);
  EXPECT_EQ(rel, 0);
  ASSERT_EQ(CountRegions(out_), 1);
  EXPECT_EQ(out_->level, 1);
  EXPECT_NEAR(out_->outer->xmax, 1, 1e-12);
  ASSERT_EQ(Run(1, 1, &rel), 0);
  EXPECT_EQ(out_, nullptr);
  ASSERT_EQ(Run(-1, -1, &rel), 0);
  EXPECT_EQ(CountRegions(out_), 2);
  EXPECT_EQ(out_->level, -1);
}

TEST_F(CombineTwoTest, CopyIsEqual) {
  a_ = MakeRect(0, 0, 1, 1);
  for (BCntElement* e = a_->first; e; e = e->next) e->id = 7;
  CloneBCnt(a_, &b_);
  int rel = -1;
  ASSERT_EQ(Run(1, 1, &rel), 0);
  EXPECT_EQ(rel, 1);
  ASSERT_EQ(CountRegions(out_), 1);
  for (BCntElement* e = out_->outer->first; e; e = e->next) EXPECT_EQ(e->id, 0);
  ASSERT_EQ(Run(1, -1, &rel), 0);
  EXPECT_EQ(rel, 1);
  EXPECT_EQ(out_, nullptr);
}

struct SignCase {
  int sa, sb;
  int regions;
  int level;
  double area;  // of the first region's outer contour
  bool island;
};

TEST_F(CombineTwoTest, NestedSquaresBySign) {
  a_ = MakeRect(4, 4, 6, 6);
  b_ = MakeRect(0, 0, 10, 10);
  const SignCase cases[] = {
      {1, 1, 1, 1, 4, false},
      {1, -1, 0, 0, 0, false},
      {-1, 1, 1, 1, 100, true},
      {-1, -1, 1, -1, 100, false},
  };
  for (const SignCase& c : cases) {
    SCOPED_TRACE(c.sa * 10 + c.sb);
    int rel = -1;
    ASSERT_EQ(Run(c.sa, c.sb, &rel), 0);
    EXPECT_EQ(rel, 2);
    ASSERT_EQ(CountRegions(out_), c.regions);
    if (!c.regions) continue;
    EXPECT_EQ(out_->level, c.level);
    EXPECT_NEAR(AbsArea(out_->outer), c.area, 1e-9);
    EXPECT_EQ(out_->islands != nullptr, c.island);
  }
}

TEST_F(CombineTwoTest, OverlappingSquaresBySign) {
  a_ = MakeRect(0, 0, 2, 2);
  b_ = MakeRect(1, 1, 3, 3);
  const SignCase cases[] = {
      {1, 1, 1, 1, 1, false},    // intersection
      {1, -1, 1, 1, 3, false},   // A minus B
      {-1, 1, 1, 1, 3, false},   // B minus A
      {-1, -1, 1, -1, 7, false}, // complement of the union
  };
  for (const SignCase& c : cases) {
    SCOPED_TRACE(c.sa * 10 + c.sb);
    int rel = -1;
    ASSERT_EQ(Run(c.sa, c.sb, &rel), 0);
    EXPECT_EQ(rel, 4);
    ASSERT_EQ(CountRegions(out_), c.regions);
    EXPECT_EQ(out_->level, c.level);
    EXPECT_NEAR(AbsArea(out_->outer), c.area, 1e-9);
    EXPECT_TRUE(out_->outer->closed);
  }
}

TEST_F(CombineTwoTest, SharedEdgeIsDroppedFromTheUnion) {
  a_ = MakeRect(0, 0, 1, 1);
  b_ = MakeRect(1, 0, 2, 1);
  int rel = -1;
  ASSERT_EQ(Run(-1, -1, &rel), 0);
  ASSERT_EQ(CountRegions(out_), 1);
  EXPECT_EQ(out_->level, -1);
  EXPECT_NEAR(AbsArea(out_->outer), 2, 1e-9);
  EXPECT_NEAR(out_->outer->last->cumLength, 6, 1e-9);
}

TEST_F(CombineTwoTest, CircleMinusConcentricCircleIsARing) {
  a_ = MakeCircle(0, 0, 2, 1);
  b_ = MakeCircle(0, 0, 1, -1);
  int rel = -1;
  ASSERT_EQ(Run(1, -1, &rel), 0);
  EXPECT_EQ(rel, 3);
  ASSERT_EQ(CountRegions(out_), 1);
  ASSERT_NE(out_->islands, nullptr);
  EXPECT_NEAR(AbsArea(out_->outer) - AbsArea(out_->islands), 3 * M_PI, 1e-9);
}

TEST_F(CombineTwoTest, EmptyOperand) {
  b_ = MakeRect(0, 0, 1, 1);
  a_ = MakeContour(MakePolyline({{5, 5}}));
  int rel = -1;
  ASSERT_EQ(Run(-1, 1, &rel), 0);
  ASSERT_EQ(CountRegions(out_), 1);
  EXPECT_EQ(out_->level, 1);
  EXPECT_NEAR(AbsArea(out_->outer), 1, 1e-12);
  ASSERT_EQ(Run(1, 1, &rel), 0);
  EXPECT_EQ(out_, nullptr);
}

TEST_F(CombineTwoTest, EscReturnsTenAndOutOfMemoryFreesEverything) {
  a_ = MakeRect(0, 0, 2, 2);
  b_ = MakeRect(1, 1, 3, 3);
  const long live = ContourLiveBlocks();
  ContourHostHooks hooks{};
  hooks.escHit = [] { return 1; };
  SetContourHostHooks(&hooks);
  int rel = -1;
  EXPECT_EQ(Run(1, 1, &rel), 10);
  EXPECT_EQ(out_, nullptr);
  SetContourHostHooks(nullptr);
  EXPECT_EQ(ContourLiveBlocks(), live);
  for (long k = 0;; ++k) {
    plat::fault::fail_after(plat::fault::Point::allocation, k, plat::fault::Repeat::always);
    int r = Run(1, -1, &rel);
    plat::fault::stop(plat::fault::Point::allocation);
    if (r != 0) {
      EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1) << k;
    }
    if (r == 0) break;
    EXPECT_EQ(out_, nullptr);
    EXPECT_EQ(ContourLiveBlocks(), live) << k;
  }
}

}  // namespace

/*
 * Checks signed combination of a contour with a contour list, of two lists, and of regions with
 * islands, by comparing areas, region counts and relation codes worked out from axis-parallel
 * rectangles. A sign of 1 stands for an operand's inside and -1 for its outside, so signs 1 and -1
 * subtract and two -1 give the union at a negative level. Operands in a_ and l_ and results in
 * out_ are freed by the fixture, while regions built as locals are freed by their test. The last
 * tests force cancellation and failed allocations and compare counts of live blocks.
 */
#include <cmath>

#include "test_util.h"
#include "platform/fault_injection.h"
#include "contour/signed_combine.h"

namespace {

// Links the given contours themselves, in order and without copying, and returns the first, or
// null when there are none.
BCnt* List(std::initializer_list<BCnt*> cs) {
  BCnt* head = nullptr;
  BCnt* tail = nullptr;
  for (BCnt* c : cs) {
    if (tail)
      tail->next = c;
    else
      head = c;
    tail = c;
  }
  return head;
}

class CombineListsTest : public EngineTest {
 protected:
  void TearDown() override {
    FreeBCntList(&a_);
    FreeBCntList(&l_);
    FreeBCntRegions(&out_);
    EngineTest::TearDown();
  }
  BCnt* a_ = nullptr;
  BCnt* l_ = nullptr;
  BCntRegion* out_ = nullptr;
  // Starts at a value that is none of the expected relation codes, so a call that never sets it
  // fails the check.
  int rel_ = -1;
  BCnt* touched_ = nullptr;
};

// The squares share the unit square from (1, 1) to (2, 2), so a_ minus l_ keeps 4 - 1 = 3.
TEST_F(CombineListsTest, OneContourListIsTheTwoContourCase) {
  a_ = MakeRect(0, 0, 2, 2);
  l_ = MakeRect(1, 1, 3, 3);
  ASSERT_EQ(CombineContourWithList(a_, 1, l_, -1, 0, &rel_, &touched_, &out_), 0);
  EXPECT_EQ(rel_, 4);
  EXPECT_NEAR(RegionListArea(out_), 3, 1e-9);
}

// The regions are expected in list order: the 1 by 1 square first, then the 3 by 3 one of area 9.
TEST_F(CombineListsTest, IntersectionWithTwoInnerSquares) {
  a_ = MakeRect(0, 0, 10, 10);
  l_ = List({MakeRect(1, 1, 2, 2), MakeRect(5, 5, 8, 8)});
  ASSERT_EQ(CombineContourWithList(a_, 1, l_, 1, 0, &rel_, &touched_, &out_), 0);
  EXPECT_EQ(rel_, 3);
  ASSERT_EQ(CountRegions(out_), 2);
  EXPECT_NEAR(AbsArea(out_->outer), 1, 1e-9);
  EXPECT_NEAR(AbsArea(out_->next->outer), 9, 1e-9);
}

TEST_F(CombineListsTest, SubtractListFromContour) {
  a_ = MakeRect(0, 0, 10, 10);
  // Only the first square lies in a_, where it becomes an island: 100 - 4 = 96. The one at x = 20
  // is apart and takes nothing away.
  l_ = List({MakeRect(4, 4, 6, 6), MakeRect(20, 0, 21, 1)});
  ASSERT_EQ(CombineContourWithList(a_, 1, l_, -1, 0, &rel_, &touched_, &out_), 0);
  ASSERT_EQ(CountRegions(out_), 1);
  EXPECT_NE(out_->islands, nullptr);
  EXPECT_NEAR(RegionListArea(out_), 96, 1e-9);
  FreeBCntRegions(&out_);
  FreeBCntList(&l_);
  // The first contour now covers a_ completely, so nothing is left, and touched_ points at that
  // covering contour, the head of l_.
  l_ = List({MakeRect(-1, -1, 11, 11), MakeRect(20, 0, 21, 1)});
  ASSERT_EQ(CombineContourWithList(a_, 1, l_, -1, 0, &rel_, &touched_, &out_), 0);
  EXPECT_EQ(rel_, 2);
  EXPECT_EQ(touched_, l_);
  EXPECT_EQ(out_, nullptr);
  FreeBCntList(&l_);
  // A negative contour that cuts the positive one in two.
  l_ = List({MakeRect(4, -1, 6, 11), MakeRect(20, 0, 21, 1)});
  // The strip from x = 4 to 6 leaves two pieces of 4 by 10, together 80.
  ASSERT_EQ(CombineContourWithList(a_, 1, l_, -1, 0, &rel_, &touched_, &out_), 0);
  EXPECT_EQ(CountRegions(out_), 2);
  EXPECT_NEAR(RegionListArea(out_), 80, 1e-9);
}

// With the signs swapped the list is what gets cut: its first square keeps 100 - 4 = 96 around a
// new island, and the far unit square passes through as a second region, 97 in all.
TEST_F(CombineListsTest, SubtractContourFromList) {
  a_ = MakeRect(4, 4, 6, 6);
  l_ = List({MakeRect(0, 0, 10, 10), MakeRect(20, 0, 21, 1)});
  ASSERT_EQ(CombineContourWithList(a_, -1, l_, 1, 0, &rel_, &touched_, &out_), 0);
  EXPECT_EQ(rel_, 2);
  ASSERT_EQ(CountRegions(out_), 2);
  EXPECT_NE(out_->islands, nullptr);
  EXPECT_NEAR(RegionListArea(out_), 97, 1e-9);
  EXPECT_NEAR(out_->next->outer->xmin, 20, 1e-9);
}

// The overlapping pair unites to 4 + 4 - 1 = 7 and the far square adds 1. The levels are negative,
// yet RegionListArea is expected to give a positive 8.
TEST_F(CombineListsTest, UniteContourWithList) {
  a_ = MakeRect(0, 0, 2, 2);
  l_ = List({MakeRect(1, 1, 3, 3), MakeRect(20, 0, 21, 1)});
  ASSERT_EQ(CombineContourWithList(a_, -1, l_, -1, 0, &rel_, &touched_, &out_), 0);
  EXPECT_EQ(rel_, 4);
  ASSERT_EQ(CountRegions(out_), 2);
  for (BCntRegion* r = out_; r; r = r->next) EXPECT_LT(r->level, 0);
  EXPECT_NEAR(RegionListArea(out_), 8, 1e-9);
}

// The bar from x = 1 to 6 covers one unit of each square in a_, so the intersection is 2, a_ minus
// l_ is 8 - 2 = 6 and l_ minus a_ is 5 + 1 - 2 = 4.
TEST_F(CombineListsTest, ListsBySign) {
  a_ = List({MakeRect(0, 0, 2, 2), MakeRect(5, 0, 7, 2)});
  l_ = List({MakeRect(1, 0, 6, 1), MakeRect(20, 0, 21, 1)});
  struct Case {
    int sp, sq;
    double area;
  } cases[] = {{1, 1, 2}, {1, -1, 6}, {-1, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sp * 10 + c.sq);
    FreeBCntRegions(&out_);
    ASSERT_EQ(CombineListsBySign(a_, c.sp, l_, c.sq, 0, &out_), 0);
    EXPECT_NEAR(RegionListArea(out_), c.area, 1e-9);
  }
  FreeBCntRegions(&out_);
  ASSERT_EQ(CombineListsBySign(a_, -1, l_, -1, 0, &out_), 0);
  for (BCntRegion* r = out_; r; r = r->next) EXPECT_EQ(r->level, -1);
}

// b has the area 36 - 4 = 32 and lies within a. Hence a minus b is the frame of 64 plus the 2 by 2
// square in b's hole, the intersection is b, and the union is a.
TEST_F(CombineListsTest, RegionMinusRegionWithIslands) {
  BCntRegion* a = RegionOf(MakeRect(0, 0, 10, 10));
  BCntRegion* b = RegionOf(MakeRect(2, 2, 8, 8), MakeRect(4, 4, 6, 6, false));
  int flag = -1;
  ASSERT_EQ(SubtractRegionFromRegion(0, a, b, &flag, &out_), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_NEAR(RegionListArea(out_), 100 - 36 + 4, 1e-9);
  FreeBCntRegions(&out_);
  // The same a and b serve every operation here, so each call must leave its operands unchanged.
  ASSERT_EQ(SubtractRegionLists(0, 0, 0, 0, a, b, &out_), 0);
  EXPECT_NEAR(RegionListArea(out_), 68, 1e-9);
  FreeBCntRegions(&out_);
  ASSERT_EQ(IntersectRegionLists(0, 0, 0, 0, a, b, &out_), 0);
  EXPECT_NEAR(RegionListArea(out_), 32, 1e-9);
  FreeBCntRegions(&out_);
  ASSERT_EQ(CombineRegionSets(0, 0, 0, 0, a, b, 1, &out_), 0);
  EXPECT_NEAR(RegionListArea(out_), 100, 1e-9);
  FreeBCntRegions(&a);
  FreeBCntRegions(&b);
}

// The contour covers just the region's 2 by 2 corner, clear of the island, hence the area 4.
TEST_F(CombineListsTest, RegionWithContour) {
  BCntRegion* r = RegionOf(MakeRect(0, 0, 10, 10), MakeRect(4, 4, 6, 6, false));
  BCnt* c = MakeRect(8, 8, 12, 12);
  int irel = 0;
  BCnt* it = nullptr;
  ASSERT_EQ(CombineRegionWithContour(r, c, 1, 0, &rel_, &irel, &it, &out_), 0);
  EXPECT_EQ(rel_, 4);
  EXPECT_NEAR(RegionListArea(out_), 4, 1e-9);
  FreeBCntRegions(&out_);
  // A contour around the region: the region's area (code 2 table entry).
  FreeBCntList(&c);
  c = MakeRect(-5, -5, 15, 15);
  ASSERT_EQ(CombineRegionWithContour(r, c, 1, 0, &rel_, &irel, &it, &out_), 0);
  EXPECT_EQ(rel_, 2);
  EXPECT_NEAR(RegionListArea(out_), 96, 1e-9);
  FreeBCntRegions(&out_);
  FreeBCntList(&c);
  FreeBCntRegions(&r);
}

// The error hook below is a lambda without captures, so it records into these globals and ignores
// numbers beyond the array's four places.
int gErrors[4];
int gErrorCount = 0;

// Both failures return 1, so the number passed to the error hook is what tells them apart: 702 for
// the cancellation and 201 for the failed allocation.
TEST_F(CombineListsTest, RegionListSubtractionReportsEscAndMemoryAsOne) {
  BCntRegion* a = RegionOf(MakeRect(0, 0, 10, 10));
  BCntRegion* b = RegionOf(MakeRect(5, 5, 15, 15));
  // Taken once a and b exist, so the later comparison shows only what the calls leave behind.
  const long live = ContourLiveBlocks();
  gErrorCount = 0;
  ContourHostHooks h{};
  h.escHit = [] { return 1; };
  SetContourErrorHook([](int n) {
    if (gErrorCount < 4) gErrors[gErrorCount++] = n;
  });
  SetContourHostHooks(&h);
  EXPECT_EQ(SubtractRegionLists(0, 0, 0, 0, a, b, &out_), 1);
  EXPECT_EQ(out_, nullptr);
  ASSERT_EQ(gErrorCount, 1);
  EXPECT_EQ(gErrors[0], 702);
  h.escHit = nullptr;
  SetContourHostHooks(&h);
  plat::fault::fail_after(plat::fault::Point::allocation, 3, plat::fault::Repeat::always);
  EXPECT_EQ(SubtractRegionLists(0, 0, 0, 0, a, b, &out_), 1);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(gErrors[1], 201);
  EXPECT_EQ(ContourLiveBlocks(), live);
  // The caller's lists are intact and still usable.
  ASSERT_EQ(SubtractRegionLists(0, 0, 0, 0, a, b, &out_), 0);
  // The squares overlap in 5 by 5, so 100 - 25 = 75 remains.
  EXPECT_NEAR(RegionListArea(out_), 75, 1e-9);
  SetContourHostHooks(nullptr);
  SetContourErrorHook(nullptr);
  FreeBCntRegions(&a);
  FreeBCntRegions(&b);
}

// Moves the start of the allocation failures on by one with each pass until a call succeeds, so
// that every stage of the work gets interrupted. The three contours cut through a_, lie inside it
// and overlap its corner, which brings different relations into one call.
TEST_F(CombineListsTest, FailuresFreeOnlyWhatTheyBuilt) {
  a_ = MakeRect(0, 0, 10, 10);
  l_ = List({MakeRect(4, -1, 6, 11), MakeRect(1, 1, 2, 2), MakeRect(8, 8, 12, 12)});
  const long live = ContourLiveBlocks();
  for (int sign : {1, -1}) {
    for (long k = 0;; ++k) {
      plat::fault::fail_after(plat::fault::Point::allocation, k, plat::fault::Repeat::always);
      int r = CombineContourWithList(a_, sign, l_, sign, 0, &rel_, &touched_, &out_);
      plat::fault::stop(plat::fault::Point::allocation);
      if (r != 0) {
        EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1) << k;
      }
      if (r == 0) break;
      EXPECT_EQ(out_, nullptr);
      EXPECT_EQ(ContourLiveBlocks(), live) << k;
    }
    // Once the successful result is freed the count must be back at its start, and the next sign
    // begins with out_ empty.
    FreeBCntRegions(&out_);
    EXPECT_EQ(ContourLiveBlocks(), live);
  }
}

}  // namespace

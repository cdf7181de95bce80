/*
 * Checks the order in which pass module C cuts its contours, and the splitting of one cut at
 * bridge points. The planning tests put hand-made contours into regions, set the order mode and
 * its switches in the global gPassC, let PlanItemOrder fill the item list and read each contour's
 * order back from it. The regions own their contours, so contours_ stays empty, and teardown takes
 * the regions out of gPassC before it frees them. Mode 0 follows the input, 3 goes by rows and 4
 * by columns.
 */
#include "pass_module_c_fixture.h"
#include "passes/pass_module_c_cut.h"

namespace {

// Regions over contours made by hand (each a region of its own unless it
// is listed as an island), every contour cut (role 1).
class PassCOrderTest : public PassCTest {
 protected:
  void TearDown() override {
    FreeModuleCItems(&items_);
    gPassC.regions = nullptr;
    FreeBCntRegions(&regions_);
    PassCTest::TearDown();
  }
  BCnt* Region(BCnt* outer, BCnt* islands = nullptr) {
    // The new region goes behind the last one, so the list keeps the order of the calls; regions_
    // is set by the first call alone.
    BCntRegion* r = regions_;
    while (r && r->next) r = r->next;
    EXPECT_EQ(AddBCntRegion(&r, 1, outer, islands, nullptr, nullptr), 0);
    if (!regions_) regions_ = r;
    return outer;
  }
  int OrderOf(const BCnt* c) const {
    for (const ModuleCItem* it = items_; it; it = it->next)
      if (it->contour == c) return it->order;
    // Stands for a contour without an item; planned orders start at 1.
    return -100;
  }
  int Plan(int oder, int nestMode = 0) {
    Params(2, kLeadNormal);
    // Params has no argument for these fields, so they are written into the state after it.
    gPassC.oder = oder;
    gPassC.nestMode = nestMode;
    gPassC.regions = regions_;
    return PlanItemOrder(&items_);
  }
  BCntRegion* regions_ = nullptr;
  ModuleCItem* items_ = nullptr;
};

TEST_F(PassCOrderTest, OneContourIsCutFirst) {
  BCnt* a = Region(MakeRect(0, 0, 10, 10, true, 1));
  ASSERT_EQ(Plan(3), 0);
  EXPECT_EQ(OrderOf(a), 1);
  EXPECT_EQ(items_->next, nullptr);
}

TEST_F(PassCOrderTest, ZeroTotalAreaKeepsTheListOrder) {
  std::vector<BCnt*> flat;
  // Each polyline runs out and back, so its area is 0. Columns from the left would begin with the
  // one at x = 0, yet it is second in the list and must get order 2.
  for (double x : {40.0, 0.0, 20.0})
    flat.push_back(Region(MakeContour(MakePolyline({{x, 0}, {x + 10, 0}, {x, 0}}), 1)));
  ASSERT_EQ(Plan(4), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(OrderOf(flat[i]), i + 1);
}

TEST_F(PassCOrderTest, RowsFromTheTopAlternate) {
  BCnt* bl = Region(MakeRect(0, 0, 10, 10, true, 1));
  BCnt* tr = Region(MakeRect(20, 20, 30, 30, true, 1));
  BCnt* br = Region(MakeRect(20, 0, 30, 10, true, 1));
  BCnt* tl = Region(MakeRect(0, 20, 10, 30, true, 1));
  ASSERT_EQ(Plan(3), 0);
  EXPECT_EQ(OrderOf(tl), 1);
  EXPECT_EQ(OrderOf(tr), 2);
  EXPECT_EQ(OrderOf(br), 3);
  EXPECT_EQ(OrderOf(bl), 4);
  // Columns from the left, alternating, in mode 4.
  FreeModuleCItems(&items_);
  ASSERT_EQ(Plan(4), 0);
  // Only opposite directions in the two columns are required, not which of them runs upwards.
  EXPECT_EQ(OrderOf(bl) < OrderOf(tl), OrderOf(br) > OrderOf(tr));
  EXPECT_LT(std::max(OrderOf(bl), OrderOf(tl)), std::min(OrderOf(br), OrderOf(tr)));
}

TEST_F(PassCOrderTest, NestModeOneCutsIslandsFirst) {
  // In one row the part comes before its hole (right of its centre); with
  // nest mode 1 the part waits for its hole.
  BCnt* hole = MakeRect(22, 2, 28, 8, false, 1);
  BCnt* part = Region(MakeRect(0, 0, 30, 30, true, 1), hole);
  BCnt* other = Region(MakeRect(40, 0, 50, 10, true, 1));
  for (int nest : {0, 1}) {
    SCOPED_TRACE(nest);
    FreeModuleCItems(&items_);
    ASSERT_EQ(Plan(3, nest), 0);
    EXPECT_EQ(OrderOf(hole) < OrderOf(part), nest == 1);
    EXPECT_GE(OrderOf(other), 1);
  }
}

TEST_F(PassCOrderTest, OrderModeZeroFollowsTheInputWithoutRewritingIt) {
  BCnt* inputs = nullptr;
  AddContour(MakeRect(0, 0, 10, 10, true, 1), &inputs);
  AddContour(MakeRect(20, 0, 30, 10, true, -1), &inputs);
  BCnt* a = Region(MakeRect(0, 0, 10, 10, true, 1));
  BCnt* b = Region(MakeRect(20, 0, 30, 10, true, 1));
  // The tag ties a region's contour to its input. PassCTest's teardown frees tags as lead chains,
  // but only those of contours_, which is empty here.
  a->tag = reinterpret_cast<std::intptr_t>(inputs);
  b->tag = reinterpret_cast<std::intptr_t>(inputs->next);
  gPassC.inputContours = inputs;
  ASSERT_EQ(Plan(0), 0);
  EXPECT_EQ(OrderOf(b), 1);  // the last input contour is cut first
  EXPECT_EQ(OrderOf(a), 2);
  EXPECT_EQ(inputs->id, 1);
  EXPECT_EQ(inputs->next->id, -1);
  gPassC.inputContours = nullptr;
  FreeBCntList(&inputs);
}

TEST_F(PassCOrderTest, ThreeBridgePointsGiveThreeItems) {
  BCnt* square = Region(MakeRect(0, 0, 30, 30, true, 1));
  Params(2, kLeadNormal);
  ASSERT_EQ(PassModuleCSetContours(square, nullptr), 0);
  BCntElement* bridges = Chain({{0, {15, 0}}, {0, {30, 15}}, {0, {15, 30}}});
  gPassC.archSegments = bridges;
  gPassC.arch_thickness = 2;
  gPassC.use_arch = 1;
  gPassC.regions = regions_;
  ASSERT_EQ(AddModuleCItem(&items_, 1, 0, square, 0, nullptr, 0, nullptr), 0);
  ASSERT_EQ(PassCBridgeItemLeads(&items_), 0);
  int n = 0;
  double cut = 0;
  for (const ModuleCItem* it = items_; it; it = it->next, ++n) {
    ASSERT_NE(it->leadIn, nullptr);
    ASSERT_NE(it->leadOut, nullptr);
    // A piece that passes the contour's start has outPos below inPos, so the perimeter of 120 is
    // added. Bridges at positions 15, 45 and 75 leave pieces of 30 - 2, 30 - 2 and 60 - 2,
    // together 114.
    cut += it->outPos > it->inPos ? it->outPos - it->inPos : it->outPos + 120 - it->inPos;
  }
  EXPECT_EQ(n, 3);
  EXPECT_NEAR(cut, 120 - 3 * 2, 1e-6);  // every bridge left uncut
  PassModuleCFree();
  gPassC.archSegments = nullptr;
  FreeBCntElements(&bridges);
}

}  // namespace

namespace {

TEST_F(PassCOrderTest, TheNextCutKeepsTheSmallestDistanceFromTheLastOne) {
  // Three squares in a row, 10 apart; the layout cuts them left to right.
  std::vector<BCnt*> row;
  for (double x : {0.0, 20.0, 40.0}) row.push_back(Region(MakeRect(x, 0, x + 10, 10, true, 1)));
  struct {
    double cutDistance;
    std::vector<int> orders;
  } cases[] = {{0, {1, 2, 3}}, {5, {1, 2, 3}}, {15, {1, 3, 2}}};
  // Neighbours have a gap of 10, which satisfies 5 but not 15. With 15 the right square, 30 away,
  // follows the left one; the middle one comes last although it is still too near, as nothing else
  // is left.
  for (auto& c : cases) {
    SCOPED_TRACE(c.cutDistance);
    FreeModuleCItems(&items_);
    Params(2, kLeadNormal);
    gPassC.oder = 3;
    gPassC.cutDistance = c.cutDistance;
    gPassC.regions = regions_;
    ASSERT_EQ(PlanItemOrder(&items_), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(OrderOf(row[i]), c.orders[i]) << i;
  }
}

TEST_F(PassCOrderTest, CoincidingCentresAreSeparatedIntoTheirOwnBands) {
  BCnt* a = Region(MakeRect(0, 0, 10, 10, true, 1));
  BCnt* b = Region(MakeRect(0, 0, 10, 10, true, 1));
  ASSERT_EQ(Plan(3), 0);
  // The items are told apart by contour, so the test does not depend on their place in the list.
  const ModuleCItem* ia = items_->contour == a ? items_ : items_->next;
  const ModuleCItem* ib = ia == items_ ? items_->next : items_;
  ASSERT_EQ(ib->contour, b);
  EXPECT_EQ(ib->yBand, ia->yBand + 1);  // the later one moves one band up
  EXPECT_EQ(ia->xBand, ib->xBand);
  EXPECT_EQ(OrderOf(b), 1);  // rows from the top
  EXPECT_EQ(OrderOf(a), 2);
}

}  // namespace

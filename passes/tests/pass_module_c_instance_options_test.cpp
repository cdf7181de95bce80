// Pass module C with the options of an instance that has no limit
// contours: the entry check against the module's own contours, and the
// lead step that goes once through the items by order.
#include "pass_module_c_fixture.h"
#include "passes/pass_module_c_cut.h"

namespace {

using Points = std::vector<std::pair<int, std::pair<double, double>>>;

struct EntryCase {
  const char* name;
  Points chain;
  int atEnd;
  std::vector<BCnt*> blocks;
  int result;
  double x, y;  // the chain's start point after the check
};

TEST_F(PassCTest, TheEntryCheckOnOwnContoursMovesOnlyAPierceLeg) {
  // The contour being cut is the square (0, 0)-(10, 10); its leads meet
  // its right edge at (10, 5).
  const Points pierceIn = {{3, {25, 5}}, {0, {15, 5}}, {0, {10, 5}}};
  const EntryCase cases[] = {
      {"a lead-in meeting only its own contour", {{0, {20, 5}}, {0, {10, 5}}}, 1, {}, 0, 20, 5},
      {"a lead-out leaving only its own contour", {{0, {10, 5}}, {0, {20, 5}}}, 0, {}, 0, 10, 5},
      {"a plain chain crossing a contour is never repaired",
       {{0, {25, 5}}, {0, {15, 5}}, {0, {10, 5}}}, 1, {MakeRect(19, 4, 21, 6, true, 0)}, 1, 25, 5},
      // Nearest to (15, 5): the block's (19, 5), then the square's (10, 5):
      // the leg turns square to the line from (10, 5) to (19, 5), left first.
      {"two near contours: the left side first", pierceIn, 1, {MakeRect(19, 4, 21, 6, true, 0)},
       0, 15, 15},
      {"two near contours: the right side when the left is blocked", pierceIn, 1,
       {MakeRect(19, 4, 21, 6, true, 0), MakeRect(14, 14, 16, 16, true, 0)}, 0, 15, -5},
      {"both sides blocked", pierceIn, 1,
       {MakeRect(19, 4, 21, 6, true, 0), MakeRect(14, 14, 16, 16, true, 0),
        MakeRect(14, -6, 16, -4, true, 0)},
       1, 25, 5},
      // The square lies 20 from (30, 5), beyond the leg's length: only the
      // block counts, and the straight leg turns by +90 degrees about (30, 5).
      {"one near contour: the leg turns by +90 degrees",
       {{3, {40, 5}}, {0, {30, 5}}, {0, {10, 5}}}, 1, {MakeRect(34, 4, 36, 6, true, 0)}, 0, 30,
       15},
      // Three contours 5 from (15, 5), met in the order B, A, the square: the
      // square, met last, displaces B as the nearest (ties go to the later
      // one after the first two), so the line runs from B's (15, 10) to the
      // square's (10, 5).
      {"equal distances: the contour met later is the nearer", pierceIn, 1,
       {MakeRect(20, 4, 22, 6, true, 0), MakeRect(14, 10, 16, 12, true, 0)}, 0,
       15 + 10 / std::sqrt(2.0), 5 - 10 / std::sqrt(2.0)},
      {"a crossing on the second leg", pierceIn, 1, {MakeRect(12, 4, 13, 6, true, 0)}, 1, 25, 5},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    contours_ = MakeRect(0, 0, 10, 10, true, 1);
    for (BCnt* b : c.blocks) AddContour(b, &obstacles_);
    Params(0, kLeadNormal);
    SetPassModuleCOwnContoursOnly(1);
    ASSERT_EQ(PassModuleCSetContours(contours_, obstacles_), 0);
    BCntElement* chain = Chain(c.chain);
    EXPECT_EQ(CutPassByBoundaries(chain, c.atEnd), c.result);
    EXPECT_NEAR(chain->x, c.x, 1e-9);
    EXPECT_NEAR(chain->y, c.y, 1e-9);
    // The first leg keeps its length.
    const BCntElement* e2 = chain->next;
    EXPECT_NEAR(std::hypot(e2->x - chain->x, e2->y - chain->y),
                std::hypot(e2->x - c.chain[0].second.first, e2->y - c.chain[0].second.second),
                1e-9);
    FreeBCntElements(&chain);
    PassModuleCFree();
    FreeBCntList(&contours_);
    FreeBCntList(&obstacles_);
  }
}

TEST_F(PassCTest, LimitRegionsPlayNoPartWithTheOwnContoursOnly) {
  // A lead-out whose free end lies outside a material edge of the limits.
  struct {
    int ownOnly, collides;
  } cases[] = {{0, 1}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ownOnly);
    BCntRegion* regions = RegionOf(WithSideCodes(MakeRect(0, 0, 20, 20, true, 0), 1));
    Params(0, kLeadNormal);
    SetPassModuleCOwnContoursOnly(c.ownOnly);
    PassModuleCSetLimits(1, regions);
    BCntElement* lead = Chain({{0, {20, 10}}, {0, {25, 10}}});
    EXPECT_EQ(LeadCollides(lead, 0), c.collides);
    FreeBCntElements(&lead);
    PassModuleCSetLimits(0, nullptr);
    FreeBCntRegions(&regions);
  }
}

class PassCSingleLeadPassTest : public PassCTest {
 protected:
  void TearDown() override {
    FreeModuleCItems(&items_);
    SetContourHostHooks(nullptr);
    PassCTest::TearDown();
  }
  // Squares 30 apart, every one cut with its leads outside; an item of the
  // given order for each.
  void Items(const std::vector<int>& orders) {
    double x = 0;
    for (int order : orders) {
      BCnt* square = MakeRect(x, 0, x + 10, 10, true, 1);
      AddContour(square, &contours_);
      squares_.push_back(square);
      ASSERT_EQ(AddModuleCItem(&items_, order, 0, square, 0, nullptr, 0, nullptr), 0);
      x += 30;
    }
    ASSERT_EQ(PassModuleCSetContours(contours_, nullptr), 0);
  }
  // The squares of the items, by their place in the input.
  std::vector<int> Cut() const {
    std::vector<int> v;
    for (const ModuleCItem* it = items_; it; it = it->next) {
      EXPECT_TRUE(it->leadIn && it->leadOut);
      for (size_t i = 0; i < squares_.size(); ++i)
        if (squares_[i] == it->contour) v.push_back(static_cast<int>(i));
    }
    return v;
  }
  ModuleCItem* items_ = nullptr;
  std::vector<BCnt*> squares_;
};

TEST_F(PassCSingleLeadPassTest, EachOrderIsHandledOnceInIncreasingOrder) {
  struct Case {
    const char* name;
    std::vector<int> orders;
    int cutFlags, startpoint;
    std::vector<int> cut;
    int warnings;
  } cases[] = {
      {"by order, not by the list", {2, 0, 1}, 2, 0, {1, 2, 0}, 0},
      {"gaps in the orders", {3, 0}, 2, 0, {1, 0}, 0},
      // Of two items of one order only the first in the list is cut.
      {"one item per order", {0, 1, 1}, 2, 0, {0, 1}, 0},
      // Without the search no item gets leads: only the first warning,
      // also with the start point switch set.
      {"without the search", {0, 1}, 0, 1, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params(c.cutFlags, kLeadNormal);
    gPassC.startpoint = c.startpoint;
    SetPassModuleCSingleLeadPass(1);
    Items(c.orders);
    ASSERT_EQ(PassCItemLeads(&items_), 0);
    EXPECT_EQ(Cut(), c.cut);
    EXPECT_EQ(gPassC.warnings, c.warnings);
    FreeModuleCItems(&items_);
    PassModuleCFree();
    FreeBCntList(&contours_);
    squares_.clear();
  }
}

TEST_F(PassCSingleLeadPassTest, EscEndsTheLeadStepWithNoItemsLeft) {
  Params(2, kLeadNormal);
  SetPassModuleCSingleLeadPass(1);
  Items({0, 1});
  ContourHostHooks hooks{};
  hooks.escHit = [] { return 1; };
  SetContourHostHooks(&hooks);
  EXPECT_EQ(PassCItemLeads(&items_), 10);
  EXPECT_EQ(items_, nullptr);
}

}  // namespace

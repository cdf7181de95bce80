#include "pass_module_c_fixture.h"

namespace {

TEST_F(PassCTest, TangentLeadsAtAPositionOnlyOnArcsTurningAwayFromTheLeadSide) {
  struct {
    const char* name;
    BCnt* (*make)();
    bool leads;
  } cases[] = {
      // A CCW circle with its leads on the right (outside): tangent there.
      {"outside of a circle", [] { return MakeCircle(0, 0, 10, 1, 1); }, true},
      // Leads on the left (inside the circle): a tangent would cut into it.
      {"inside of a circle", [] { return MakeCircle(0, 0, 10, 1, 1 | 2); }, false},
      {"a line", [] { return MakeRect(-10, -10, 10, 10, true, 1); }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    contours_ = c.make();
    Params(0, kLeadTangent);
    SelectLeadKind(4, 2);
    BCntElement* in = nullptr;
    BCntElement* out = nullptr;
    const double w = kPiValue * 10 / 2;  // (0, 10) on the circle
    ASSERT_EQ(TangentLeadsAtPosition(contours_, contours_->closed ? 35 : w, &in, &out), 0);
    if (std::string(c.name) == "outside of a circle") {
      FreeBCntElements(&in);
      FreeBCntElements(&out);
      ASSERT_EQ(TangentLeadsAtPosition(contours_, w, &in, &out), 0);
    }
    EXPECT_EQ(in != nullptr, c.leads);
    EXPECT_EQ(out != nullptr, c.leads);
    if (c.leads && in && out) {
      // Travel at (0, 10) runs towards -x: in from +x, out towards -x.
      EXPECT_NEAR(in->x, 5, 1e-9);
      EXPECT_NEAR(in->y, 10, 1e-9);
      EXPECT_NEAR(LastElement(in)->x, 0, 1e-9);
      EXPECT_NEAR(LastElement(out)->x, -5, 1e-9);
      EXPECT_NEAR(LastElement(out)->y, 10, 1e-9);
    }
    FreeBCntElements(&in);
    FreeBCntElements(&out);
    FreeBCntList(&contours_);
  }
}

TEST_F(PassCTest, TangentLeadsAreFoundOnACircle) {
  // A circle has no corners: only the tangent position builder gives a
  // tangent lead, and the search takes it before the normal kind.
  contours_ = MakeCircle(0, 0, 10, 1, 1);
  Params(2, kLeadTangent | kLeadNormal);
  ASSERT_EQ(PassModuleCSetContours(contours_, nullptr), 0);
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  double ip, op;
  ASSERT_EQ(PassCBuildCut(4, 0, 20, contours_, &in, &ip, &out, &op), 0);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_NEAR(in->y, 10, 1e-6);  // along the tangent at (0, 10)
  EXPECT_NEAR(in->x, 5, 1e-6);
  FreeBCntElements(&in);
  FreeBCntElements(&out);
}

struct PierceCase {
  const char* name;
  std::vector<BCnt*> blocks;
  int collides;
  double px, py;  // the pierce point after the test
  int legCollides;  // the pierce leg tested on its own
};

TEST_F(PassCTest, APierceLegThatCrossesAContourMovesSideways) {
  // Lead-in: pierce at (25, 5), leg to (15, 5), on to the square at (10, 5).
  const PierceCase cases[] = {
      {"clear", {}, 0, 25, 5, 0},
      // A block on the first leg: the nearest contours (the block and the
      // square) give the gap's direction; the leg turns to run along it.
      {"block on the pierce leg", {MakeRect(19, 4, 21, 6, true, 0)}, 0, 15, -5, 0},
      {"the minus side when the plus side is blocked",
       {MakeRect(19, 4, 21, 6, true, 0), MakeRect(14, -6, 16, -4, true, 0)}, 0, 15, 15, 0},
      {"both sides blocked",
       {MakeRect(19, 4, 21, 6, true, 0), MakeRect(14, -6, 16, -4, true, 0),
        MakeRect(14, 14, 16, 16, true, 0)},
       1, 25, 5, 1},
      // A block on the leg next to the contour cannot be dodged.
      {"block on the inner leg", {MakeRect(12, 4, 13, 6, true, 0)}, 1, 25, 5, 0},
  };
  for (const PierceCase& c : cases) {
    SCOPED_TRACE(c.name);
    contours_ = MakeRect(0, 0, 10, 10, true, 1);
    for (BCnt* b : c.blocks) AddContour(b, &obstacles_);
    Params(0, kLeadNormal);
    ASSERT_EQ(PassModuleCSetContours(contours_, obstacles_), 0);
    BCntElement* in = Chain({{3, {25, 5}}, {0, {15, 5}}, {0, {10, 5}}});
    EXPECT_EQ(LeadCollides(in, 1), c.collides);
    EXPECT_NEAR(in->x, c.px, 1e-9);
    EXPECT_NEAR(in->y, c.py, 1e-9);
    // The same leg tested on its own moves the same way.
    double px = 25, py = 5;
    EXPECT_EQ(StartSegmentClear(15, 5, &px, &py), c.legCollides);
    if (!c.collides) {
      EXPECT_NEAR(px, c.px, 1e-9);
      EXPECT_NEAR(py, c.py, 1e-9);
    }
    FreeBCntElements(&in);
    PassModuleCFree();
    FreeBCntList(&contours_);
    FreeBCntList(&obstacles_);
  }
}

struct LimitCase {
  const char* name;
  int code;  // side codes of the region's boundary
  std::vector<std::pair<int, std::pair<double, double>>> lead;
  int which, collides;
};

TEST_F(PassCTest, LimitRegionBoundariesBlockByTheirSideCodes) {
  // Material: the square (0, 0)-(20, 20); the leads belong to a contour
  // that touches its right edge at (20, 10).
  const LimitCase cases[] = {
      {"free end outside a material edge", 1, {{0, {20, 10}}, {0, {25, 10}}}, 0, 1},
      {"free end outside a free boundary", 0, {{0, {20, 10}}, {0, {25, 10}}}, 0, 0},
      {"free end inside", 1, {{0, {20, 10}}, {0, {15, 10}}}, 0, 0},
      // A lead-in from outside the square across its bottom edge.
      {"crossing a material edge", 1, {{0, {10, -5}}, {0, {10, 5}}, {0, {20, 10}}}, 1, 1},
      {"crossing a free boundary", 0, {{0, {10, -5}}, {0, {10, 5}}, {0, {20, 10}}}, 1, 0},
      // A pierce loop of diameter 2 about (18, 0.5) reaches over the bottom edge.
      {"loop circle near a material edge", 1, {{8, {17, .5}}, {0, {19, .5}}, {0, {20, 10}}}, 1,
       1},
      {"loop circle near a loop boundary", 3, {{8, {17, .5}}, {0, {19, .5}}, {0, {20, 10}}}, 1,
       0},
      {"loop circle clear", 1, {{8, {14, 5}}, {0, {16, 5}}, {0, {20, 10}}}, 1, 0},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    BCntRegion* regions = RegionOf(WithSideCodes(MakeRect(0, 0, 20, 20, true, 0), c.code));
    Params(0, kLeadNormal);
    PassModuleCSetLimits(1, regions);
    BCntElement* lead = Chain(c.lead);
    EXPECT_EQ(LeadCollides(lead, c.which), c.collides);
    FreeBCntElements(&lead);
    PassModuleCSetLimits(0, nullptr);
    FreeBCntRegions(&regions);
  }
}

}  // namespace

namespace {

TEST_F(PassCTest, AcceptingATwoLegLeadMovesItsPiercePointPastAContour) {
  // Two-leg lead-in onto the square's right edge: pierce at (25, 5) on the
  // outermost leg, then (15, 5), the outer leg's end (12, 5) and the leg
  // next to the contour. A block sits on the pierce leg.
  contours_ = MakeRect(0, 0, 10, 10, true, 1);
  obstacles_ = MakeRect(19, 4, 21, 6, true, 0);
  Params(0, kLeadNormal);
  ASSERT_EQ(PassModuleCSetContours(contours_, obstacles_), 0);
  BCntElement* in = nullptr;
  BCntElement* cur = nullptr;
  const struct {
    int mark, legClass;
    double x, y;
  } pts[] = {{3, 3, 25, 5}, {0, 3, 15, 5}, {0, 2, 13, 5}, {0, 1, 12, 5}, {0, 0, 10, 5}};
  for (auto& p : pts) {
    ASSERT_EQ(AddLeadPoint(&cur, p.mark, p.legClass, p.x, p.y), 0);
    if (!in) in = cur;
  }
  FinishLeadChain(in);
  EXPECT_EQ(AcceptLead(contours_, in), 1);
  EXPECT_NEAR(in->x, 15, 1e-9);
  EXPECT_NEAR(in->y, -5, 1e-9);
  EXPECT_NEAR(in->next->x, 15, 1e-9);  // the point after the pierce stays
  EXPECT_NEAR(in->next->y, 5, 1e-9);
  FreeBCntElements(&in);
}

}  // namespace

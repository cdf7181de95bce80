#include "contour/element_distance.h"
#include "pass_module_c_fixture.h"

namespace {

// A bridge of width 2 on the bottom edge of the square (0, 0)-(20, 20).
class PassCBridgeTest : public PassCTest {
 protected:
  void SetUp() override {
    PassCTest::SetUp();
    contours_ = MakeRect(0, 0, 20, 20, true, 1);
  }
  void Bridge(int kinds, double thickness = 2.0) {
    Params(0, kinds, 0, 1.0, 0.0, Lengths{5, 5, 2});
    gPassC.arch_thickness = thickness;
    ASSERT_EQ(PassModuleCSetContours(contours_, nullptr), 0);
  }
  void Free() { DropLeads(&in_, &out_); }
  BCntElement* in_ = nullptr;
  BCntElement* out_ = nullptr;
  double ip_ = 0, op_ = 0;
};

struct GapCase {
  const char* name;
  double x, y, width;
  double refA[2], refB[2];
};

TEST_F(PassCBridgeTest, TheGapOpensToTheWidthAcrossTheReferenceOrAlongTheContour) {
  const GapCase cases[] = {
      {"along a straight edge", 10, 0, 2, {0, 0}, {0, 0}},
      {"across a reference segment", 10, 0, 2, {10, -5}, {10, 25}},
      // Round the corner the points close in: the half-distance is bisected.
      {"round a corner", 19, 0, 4, {0, 0}, {0, 0}},
      {"across a slanted reference", 19, 0, 4, {15, -5}, {25, 5}},
  };
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bridge(kLeadNone);
    for (int i = 0; i < 2; ++i) gPassC.bridgeRefA[i] = c.refA[i], gPassC.bridgeRefB[i] = c.refB[i];
    ASSERT_EQ(BridgeGap(contours_, c.x, c.y, c.width, &ip_, &in_, &op_, &out_), 0);
    ASSERT_NE(in_, nullptr);
    ASSERT_NE(out_, nullptr);
    EXPECT_EQ(in_->next, nullptr);
    double gap;
    if (c.refA[0] == c.refB[0] && c.refA[1] == c.refB[1]) {
      gap = std::hypot(in_->x - out_->x, in_->y - out_->y);
    } else {
      double da, db;
      PointLineDistance(in_->x, in_->y, c.refA[0], c.refA[1], c.refB[0], c.refB[1], &da);
      PointLineDistance(out_->x, out_->y, c.refA[0], c.refA[1], c.refB[0], c.refB[1], &db);
      gap = 2 * std::min(da, db);
    }
    EXPECT_NEAR(gap, c.width, 1e-5);
    // The lead-in lies after the gap, the lead-out before it.
    EXPECT_GT(ip_, op_);
    double x, y;
    PointAtLength(contours_->first, ip_, &x, &y, nullptr);
    EXPECT_NEAR(x, in_->x, 1e-9);
    EXPECT_NEAR(y, in_->y, 1e-9);
    Free();
    PassModuleCFree();
  }
}

TEST_F(PassCBridgeTest, WithOneLeadPresentTheOtherSitsAtItsContourPoint) {
  Bridge(kLeadNone);
  in_ = Chain({{0, {11, -5}}, {0, {11, 0}}});
  ASSERT_EQ(BridgeGap(contours_, 10, 0, 2, &ip_, &in_, &op_, &out_), 0);
  ASSERT_NE(out_, nullptr);
  EXPECT_NEAR(out_->x, 11, 1e-9);
  EXPECT_NEAR(op_, 11, 1e-9);
  Free();
}

struct BridgeCutCase {
  const char* name;
  int type, kinds;
  int inLength, outLength;  // elements of the leads
};

TEST_F(PassCBridgeTest, BridgeCutsLeaveTheGapUncut) {
  const BridgeCutCase cases[] = {
      {"no lead", 1, kLeadNone, 1, 1},
      {"normal leads", 1, kLeadNormal, 2, 2},
      {"normal leads, type 3", 3, kLeadNormal, 2, 2},
      {"arc leads", 5, kLeadArc, 0, 0},
      {"inclined leads", 1, kLeadInclined, 0, 0},
      // Tangent leads would run along the bridge: none.
      {"tangent only", 1, kLeadTangent, -1, -1},
  };
  for (const BridgeCutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bridge(c.kinds);
    ASSERT_EQ(PassCBuildCut(c.type, 10, 0, contours_, &in_, &ip_, &out_, &op_), 0);
    if (c.inLength < 0) {
      EXPECT_EQ(in_, nullptr);
      EXPECT_EQ(out_, nullptr);
      PassModuleCFree();
      continue;
    }
    ASSERT_NE(in_, nullptr);
    ASSERT_NE(out_, nullptr);
    if (c.inLength) {
      EXPECT_EQ(CountElements(in_), c.inLength);
      EXPECT_EQ(CountElements(out_), c.outLength);
    }
    // The cut runs from the lead-in after the gap round to the lead-out
    // before it; the leads keep the bridge's width between them, the gap
    // growing by the leads' reach into it (at most four widths).
    EXPECT_GE(ip_, 11 - 1e-6);
    EXPECT_LE(op_, 9 + 1e-6);
    EXPECT_LE(ip_ - op_, 8 + 1e-6);
    const BCntElement* inEnd = LastElement(in_);
    for (const BCntElement* e = in_; e; e = e->next) EXPECT_GE(e->x, 11 - 1e-3) << e->kind;
    for (const BCntElement* e = out_; e; e = e->next) EXPECT_LE(e->x, 9 + 1e-3) << e->kind;
    EXPECT_NEAR(inEnd->y, 0, 1e-9);
    if (c.kinds == kLeadNormal) {
      EXPECT_NEAR(ip_, 11, 1e-6);
      EXPECT_NEAR(op_, 9, 1e-6);
      EXPECT_NEAR(in_->y, -5, 1e-9);
    }
    // The path leaves the bridge uncut.
    int first = 1;
    ASSERT_EQ(PathFromContour(contours_, &first, in_, ip_, out_, op_, &path_), 0);
    for (const BCntElement* e = path_->first; e; e = e->next)
      EXPECT_FALSE(std::fabs(e->y) < 1e-9 && e->x > 9 + 1e-3 && e->x < 11 - 1e-3) << e->x;
    PathPointsFree(&path_);
    Free();
    PassModuleCFree();
  }
}

}  // namespace

// The lead shapes of the wire EDM passes: the points and codes each mode
// builds, and where its arc meets the pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contour/tolerances.h"
#include "lib2d/machining/edm_passes.h"

namespace {

using zor2d::EdmContext;
using zor2d::EdmPassEnd;

struct Move {
  int code;
  double x, y;
  bool arc;
};

std::vector<Move> Moves(const BCntElement* lead) {
  std::vector<Move> out;
  for (const BCntElement* e = lead; e; e = e->next) out.push_back({e->id, e->x, e->y, e->arcDir != 0});
  return out;
}

class EdmLeadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gEngineTol;
    SetEngineTolerances(0.001, 0.001);
    ctx_.R = 2;
    ctx_.LR = 1;
  }
  void TearDown() override {
    FreeBCntElements(&lead_);
    gEngineTol = saved_;
  }
  // A pass that starts at the origin running along +x, approached from +y.
  EdmPassEnd start_{{0, 1}, {0, 0}, {1, 0}};
  // The same pass ending at the origin.
  EdmPassEnd end_{{0, 1}, {0, 0}, {-1, 0}};
  EdmContext ctx_;
  BCntElement* lead_ = nullptr;
  bool onPass_ = false;
  EngineTolerances saved_{};
};

void ExpectMoves(const std::vector<Move>& got, const std::vector<Move>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].code, want[i].code) << i;
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    EXPECT_EQ(got[i].arc, want[i].arc) << i;
  }
}

// The arc that ends a lead-in touches the pass at its start: its centre
// lies R off the pass start along the normal.
void ExpectTangentAtStart(const BCntElement* lead, double R) {
  const BCntElement* last = lead;
  while (last->next) last = last->next;
  ASSERT_NE(last->arcDir, 0);
  EXPECT_NEAR(std::hypot(last->x - last->cx, last->y - last->cy), R, 1e-9);
  EXPECT_NEAR((last->x - last->cx) * 1.0, 0.0, 1e-9);  // (S - C) . (T - S) with T - S = (1, 0)
  EXPECT_NEAR(std::hypot(last->prev->x - last->cx, last->prev->y - last->cy), R, 1e-9);
}

TEST_F(EdmLeadsTest, EachModeBuildsItsPointsAndCodes) {
  const double p[2] = {-5, 6};
  // Mode 0 at 90 degrees: C (0,2), Q (-2,2), L one LR towards C.
  ASSERT_EQ(zor2d::EdmLeadIn(ctx_, 0, p, start_, 90, &lead_, &onPass_), 0);
  ExpectMoves(Moves(lead_), {{1, -5, 6, false}, {1, -1, 2, false}, {2, -2, 2, false}, {1, 0, 0, true}});
  ExpectTangentAtStart(lead_, 2);
  EXPECT_EQ(LastElement(lead_)->arcDir, 1);  // -v with v = -1: entering towards +x below C
  FreeBCntElements(&lead_);
  // Mode 1: the foot of the perpendicular on the pass line, then the start.
  ASSERT_EQ(zor2d::EdmLeadIn(ctx_, 1, p, start_, 90, &lead_, &onPass_), 0);
  ExpectMoves(Moves(lead_), {{1, -5, 6, false}, {2, -5, 0, false}, {1, 0, 0, false}});
  FreeBCntElements(&lead_);
  // Mode 4: straight onto Q, then the arc.
  ASSERT_EQ(zor2d::EdmLeadIn(ctx_, 4, p, start_, 90, &lead_, &onPass_), 0);
  ExpectMoves(Moves(lead_), {{1, -5, 6, false}, {2, -2, 2, false}, {1, 0, 0, true}});
  EXPECT_FALSE(onPass_);
  FreeBCntElements(&lead_);
  // Mode 0 lead-out to Z and its free exit mirror the lead-in after E.
  const double z[2] = {5, 6};
  ASSERT_EQ(zor2d::EdmLeadOut(ctx_, 0, end_, 90, z, &lead_, &onPass_), 0);
  ExpectMoves(Moves(lead_), {{1, 0, 0, false}, {1, 2, 2, true}, {2, 1, 2, false}, {1, 5, 6, false}});
  EXPECT_EQ(lead_->next->arcDir, 1);  // +v with v = +1
  FreeBCntElements(&lead_);
  ASSERT_EQ(zor2d::EdmLeadOut(ctx_, 0, end_, 90, nullptr, &lead_, &onPass_), 0);
  ExpectMoves(Moves(lead_), {{1, 0, 0, false}, {1, 2, 2, true}, {2, 1, 2, false}});
  FreeBCntElements(&lead_);
  ASSERT_EQ(zor2d::EdmLeadOut(ctx_, 1, end_, 90, nullptr, &lead_, &onPass_), 0);
  ExpectMoves(Moves(lead_), {{1, 0, 0, false}, {2, 0, 1, false}});
}

TEST_F(EdmLeadsTest, ZeroAngleEntersAlongTheNormal) {
  const double p[2] = {-5, 6};
  ASSERT_EQ(zor2d::EdmLeadIn(ctx_, 0, p, start_, 0, &lead_, &onPass_), 0);
  // Q coincides with S: the arc has no length, L lies LR up the normal.
  ExpectMoves(Moves(lead_), {{1, -5, 6, false}, {1, 0, 1, false}, {2, 0, 0, false}, {1, 0, 0, true}});
}

TEST_F(EdmLeadsTest, PerpendicularFootOnSlantedAndAxisParallelTangents) {
  struct Case {
    double t[2], p[2], foot[2];
  } cases[] = {
      {{1, 0}, {3, 5}, {3, 0}},    // horizontal: no slope taken
      {{0, 1}, {3, 5}, {0, 5}},    // vertical: no division by the x difference
      {{1, 1}, {0, 4}, {2, 2}},    // 45 degrees
      {{2, 1}, {0, 5}, {2, 1}},
  };
  for (const Case& c : cases) {
    EdmPassEnd e{{-c.t[1], c.t[0]}, {0, 0}, {c.t[0], c.t[1]}};
    ASSERT_EQ(zor2d::EdmLeadIn(ctx_, 1, c.p, e, 30, &lead_, &onPass_), 0);
    ASSERT_GE(CountElements(lead_), 2);
    EXPECT_NEAR(lead_->next->x, c.foot[0], 1e-12);
    EXPECT_NEAR(lead_->next->y, c.foot[1], 1e-12);
    EXPECT_EQ(lead_->next->id, 2);
    FreeBCntElements(&lead_);
  }
}

TEST_F(EdmLeadsTest, TangentShapesTouchTheirCircles) {
  // Mode 3: the line from P touches the arc circle at T1.
  const double p[2] = {-8, 9};
  ASSERT_EQ(zor2d::EdmLeadIn(ctx_, 3, p, start_, 60, &lead_, &onPass_), 0);
  ASSERT_EQ(CountElements(lead_), 3);
  const BCntElement* t1 = lead_->next;
  EXPECT_EQ(t1->id, 2);
  const BCntElement* arc = t1->next;
  EXPECT_NEAR(std::hypot(t1->x - arc->cx, t1->y - arc->cy), 2, 1e-9);
  EXPECT_NEAR((t1->x - p[0]) * (t1->x - arc->cx) + (t1->y - p[1]) * (t1->y - arc->cy), 0, 1e-9);
  ExpectTangentAtStart(lead_, 2);
  FreeBCntElements(&lead_);
  // Mode 2: T2 on the circle LR about P, T1 on the arc circle, the line
  // between them tangent to both.
  ASSERT_EQ(zor2d::EdmLeadIn(ctx_, 2, p, start_, 60, &lead_, &onPass_), 0);
  ASSERT_EQ(CountElements(lead_), 4);
  const BCntElement* t2 = lead_->next;
  t1 = t2->next;
  arc = t1->next;
  EXPECT_EQ(t2->id, 2);
  EXPECT_NEAR(std::hypot(t2->x - p[0], t2->y - p[1]), ctx_.LR, 1e-9);
  EXPECT_NEAR(std::hypot(t1->x - arc->cx, t1->y - arc->cy), 2, 1e-9);
  const double dx = t1->x - t2->x, dy = t1->y - t2->y;
  EXPECT_NEAR(dx * (t1->x - arc->cx) + dy * (t1->y - arc->cy), 0, 1e-9);
  EXPECT_NEAR(dx * (t2->x - p[0]) + dy * (t2->y - p[1]), 0, 1e-9);
  ExpectTangentAtStart(lead_, 2);
}

TEST_F(EdmLeadsTest, ShapesThatDoNotExistGiveNoLead) {
  struct Case {
    int mode;
    double p[2];
  } cases[] = {
      {2, {0, 2}},      // at the arc centre
      {3, {0.5, 2.5}},  // inside the arc circle
      {3, {0, 4.2}},    // the tangent point nearer than LR
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zor2d::EdmLeadIn(ctx_, c.mode, c.p, start_, 45, &lead_, &onPass_), 0) << c.mode;
    EXPECT_EQ(lead_, nullptr) << c.mode;
  }
}

TEST_F(EdmLeadsTest, DirectModeOnThePassStartSwitchesOnThePass) {
  const double p[2] = {0.0005, 0};
  EXPECT_EQ(zor2d::EdmLeadIn(ctx_, 4, p, start_, 45, &lead_, &onPass_), 0);
  EXPECT_EQ(lead_, nullptr);
  EXPECT_TRUE(onPass_);
  const double z[2] = {0, 0.0002};
  EXPECT_EQ(zor2d::EdmLeadOut(ctx_, 4, end_, 45, z, &lead_, &onPass_), 0);
  EXPECT_EQ(lead_, nullptr);
  EXPECT_TRUE(onPass_);
}

TEST(EdmSideSign, TellsTheTurnOfTheApproachSide) {
  const double a[2] = {0, 1}, s[2] = {0, 0}, ahead[2] = {1, 0}, back[2] = {-1, 0};
  EXPECT_EQ(zor2d::EdmSideSign(a, s, ahead), -1);
  EXPECT_EQ(zor2d::EdmSideSign(a, s, back), 1);
}

}  // namespace

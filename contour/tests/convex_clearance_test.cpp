#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "contour/contour_distance.h"
#include "contour/host_hooks.h"
#include "contour/progress.h"
#include "contour/stretches.h"
#include "contour/tolerances.h"
#include "convex_clearance.h"
#include "test_util.h"
#include "contour_distance_internal.h"

namespace {

using ConvexClearanceTest = EngineTest;

constexpr double kPi = 3.14159265358979323846;
constexpr double kOffset = 2.4;

// The corners of a regular polygon about (cx, cy), counter-clockwise or
// clockwise, the first at angle `phase`.
std::vector<Pt> RegularCorners(int n, double radius, double cx, double cy, bool ccw,
                               double phase = 0.3) {
  std::vector<Pt> v;
  for (int i = 0; i < n; ++i) {
    const double a = phase + (ccw ? 1 : -1) * 2 * kPi * i / n;
    v.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  return v;
}

BCnt* ClosedPolygon(std::vector<Pt> v) {
  v.push_back(v.front());
  return MakeContour(MakePolyline(v));
}

// The outward unit normal of the side a -> b of a polygon turning `ccw`.
Pt OutwardNormal(Pt a, Pt b, bool ccw) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
  const double s = ccw ? 1 : -1;
  return {s * dy / l, -s * dx / l};
}

// The offset of a convex polygon at distance d outwards, as the offset makes
// it: each side moved out, an arc about each corner between; it starts on
// side `from`.
BCnt* PolygonOffset(const std::vector<Pt>& v, double d, bool ccw, size_t from = 0) {
  const size_t n = v.size();
  auto side = [&](size_t i) { return OutwardNormal(v[i % n], v[(i + 1) % n], ccw); };
  const Pt n0 = side(from);
  std::vector<Step> steps;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = from + k;
    const Pt a = side(i), b = side(i + 1), c = v[(i + 1) % n];
    steps.push_back(L(c.x + d * a.x, c.y + d * a.y));
    steps.push_back(A(c.x + d * b.x, c.y + d * b.y, c.x, c.y, ccw ? 1 : -1));
  }
  const Pt s = v[from % n];
  return MakeContour(MakeChain(s.x + d * n0.x, s.y + d * n0.y, steps));
}

// A rectangle with corners rounded by radius r (counter-clockwise), grown
// by d: its sides moved out by d, its arcs about the same centres.
BCnt* RoundedRect(double x0, double y0, double x1, double y1, double r, double d) {
  return MakeContour(MakeChain(
      x0 + r, y0 - d,
      {L(x1 - r, y0 - d), A(x1 + d, y0 + r, x1 - r, y0 + r, 1), L(x1 + d, y1 - r),
       A(x1 - r, y1 + d, x1 - r, y1 - r, 1), L(x0 + r, y1 + d),
       A(x0 - d, y1 - r, x0 + r, y1 - r, 1), L(x0 - d, y0 + r),
       A(x0 + r, y0 - d, x0 + r, y0 + r, 1)}));
}

// A closed contour over the chain as it stands (UpdateBCnt would drop an
// arc of no turn).
BCnt* ChainAsItStands(BCntElement* chain) {
  BCntElement* last = chain;
  while (last->next) last = last->next;
  BCnt* h = nullptr;
  AddBCnt(&h, 0, chain, last, 1);
  return h;
}

double Accuracy() { return gEngineTol.tolAccuracy; }
double Far() { return gEngineTol.tolFar; }

PieceGroup* WholeGroup(const BCnt* c) {
  PieceGroup* g = nullptr;
  EXPECT_EQ(ContourPieceToGroup(c, 0, c->last->cumLength, &g), 0);
  return g;
}

// The proof's answer for `own` against `target`, and the nearest distance
// the search measures between them.
struct Answer {
  bool clear;
  double searched;
};

Answer Ask(const BCnt* own, const BCnt* target, double limit) {
  PieceGroup* o = WholeGroup(own);
  PieceGroup* t = WholeGroup(target);
  Answer a{false, 0};
  EXPECT_EQ(ConvexClearance(o->items, t->items, limit, Accuracy(), 966, &a.clear), 0);
  double d = 1e10;
  EXPECT_EQ(GroupPiecesDistance(o, t, 1, target, nullptr, nullptr, nullptr, &d), 0);
  a.searched = d;
  FreePieceGroups(&o);
  FreePieceGroups(&t);
  return a;
}

struct Case {
  std::string name;
  BCnt* own;
  BCnt* target;
  double limit;
  bool clear;
};

// Each case is shown clear or not as the rule it tests asks; and whatever
// the proof shows clear, the search finds no nearer than the limit.
void Check(std::vector<Case>& cases) {
  for (Case& c : cases) {
    const Answer a = Ask(c.own, c.target, c.limit);
    EXPECT_EQ(a.clear, c.clear) << c.name;
    if (a.clear) {
      EXPECT_GE(a.searched, c.limit) << c.name;
    }
    FreeBCntList(&c.own);
    FreeBCntList(&c.target);
  }
}

TEST_F(ConvexClearanceTest, OffsetsOfConvexContoursAreShownClear) {
  EngineToleranceScope tolerances(kEngineEps, 5 * kEngineEps);
  const double limit = kOffset - Far();
  const auto ccw = RegularCorners(40, 10, 60, 60, true), cw = RegularCorners(40, 10, 60, 60, false);
  std::vector<Case> cases;
  cases.push_back({"polygon", PolygonOffset(ccw, kOffset, true, 7), ClosedPolygon(ccw), limit,
                   true});
  cases.push_back({"clockwise polygon", PolygonOffset(cw, kOffset, false, 3), ClosedPolygon(cw),
                   limit, true});
  cases.push_back({"rounded rectangle", RoundedRect(0, 0, 30, 20, 4, kOffset),
                   RoundedRect(0, 0, 30, 20, 4, 0), limit, true});
  // The limit above the offset distance: the sides come nearer.
  cases.push_back({"limit beyond the offset", PolygonOffset(ccw, kOffset, true),
                   ClosedPolygon(ccw), kOffset + 1e-6, false});
  // Within the margin kept for the tolerances of a measured distance the
  // proof holds off, though no pair comes nearer.
  cases.push_back({"limit within the margin", PolygonOffset(ccw, kOffset, true),
                   ClosedPolygon(ccw), kOffset - 1e-8, false});
  // The offset inwards keeps from no side's line.
  cases.push_back({"offset inwards", ClosedPolygon(RegularCorners(40, 7, 60, 60, true)),
                   ClosedPolygon(ccw), 1, false});
  Check(cases);
}

// Round convex polygons of many sizes, each way round, against their
// offsets at limits about the offset distance: whatever the proof shows
// clear, the search finds no nearer; the proof shows each offset clear at
// the limit the offset resolution takes, and none at the offset distance
// or beyond.
TEST_F(ConvexClearanceTest, ProofNeverShowsClearWhatTheSearchFindsNearer) {
  EngineToleranceScope tolerances(kEngineEps, 5 * kEngineEps);
  for (int n : {3, 7, 40, 301})
    for (double radius : {0.5, 10.0, 150.0})
      for (bool ccw : {true, false})
        for (double d : {0.01, 2.4, 40.0}) {
          const auto corners = RegularCorners(n, radius, 60 - radius / 3, 60, ccw, 0.1 * n);
          BCnt* own = PolygonOffset(corners, d, ccw, n / 2);
          BCnt* target = ClosedPolygon(corners);
          for (double below : {Far(), 3e-7, 2.5e-7, 0.0, -1e-7}) {
            const Answer a = Ask(own, target, d - below);
            const std::string name = std::to_string(n) + " " + std::to_string(radius) + " " +
                                     std::to_string(d) + " " + std::to_string(below);
            if (a.clear) {
              EXPECT_GE(a.searched, d - below) << name;
            }
            if (below == Far()) {
              EXPECT_TRUE(a.clear) << name;
            }
            if (below <= 0) {
              EXPECT_FALSE(a.clear) << name;
            }
          }
          FreeBCntList(&own);
          FreeBCntList(&target);
        }
}

TEST_F(ConvexClearanceTest, ChainsThatAreNotConvexAreNotTaken) {
  EngineToleranceScope tolerances(kEngineEps, 5 * kEngineEps);
  std::vector<Case> cases;
  // Beyond the line of the inner side of an L by 2, the other arm 1 below:
  // the L turns back at its inner corner.
  cases.push_back({"L", MakeContour(MakeChain(6, 5, {L(6, 9)})),
                   ClosedPolygon({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}), 1.9,
                   false});
  // A star that turns the same way at every corner goes twice round: its
  // other points lie beyond the line of a side. The own line runs 6.5
  // beyond that side, across the tip between.
  const auto p = RegularCorners(5, 10, 0, 0, true, kPi / 2);
  const std::vector<Pt> star = {p[0], p[2], p[4], p[1], p[3]};
  const Pt n = OutwardNormal(star[0], star[1], true);
  cases.push_back({"star",
                   MakeContour(MakeChain(star[0].x + 6.5 * n.x, star[0].y + 6.5 * n.y,
                                         {L(star[1].x + 6.5 * n.x, star[1].y + 6.5 * n.y)})),
                   ClosedPolygon(star), 6, false});
  Check(cases);
}

TEST_F(ConvexClearanceTest, ArcsReachingPastTheirNormalsAreNotTaken) {
  EngineToleranceScope tolerances(kEngineEps, 5 * kEngineEps);
  const double limit = kOffset - Far();
  std::vector<Case> cases;
  // About a corner of the square, from 0.2 before the first side's normal
  // round to the second's: the start lies nearer to the first side.
  const double b = 0.2;
  cases.push_back({"about a corner",
                   MakeContour(MakeChain(10 - kOffset * std::sin(b), -kOffset * std::cos(b),
                                         {A(10 + kOffset, 0, 10, 0, 1)})),
                   ClosedPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), limit, false});
  cases.push_back({"about a corner, within",
                   MakeContour(MakeChain(10, -kOffset, {A(10 + kOffset, 0, 10, 0, 1)})),
                   ClosedPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), limit, true});
  // About the centre of a rounded corner, 0.2 on past its arc's end.
  const double R = 4 + kOffset;
  cases.push_back({"about an arc's centre",
                   MakeContour(MakeChain(30 - 4, -kOffset,
                                         {A(30 - 4 + R * std::sin(kPi / 2 + b),
                                            4 - R * std::cos(kPi / 2 + b), 26, 4, 1)})),
                   RoundedRect(0, 0, 30, 20, 4, 0), limit, false});
  // About the centre of a corner rounded by 1e-3, 1e-8 past its arc's end:
  // the cone of its normals is told in angles, not in lengths of its radius.
  const double r = 1e-3, far = r + kOffset;
  cases.push_back({"about a small arc's centre",
                   MakeContour(MakeChain(30 - r, -kOffset,
                                         {A(30 - r + far * std::cos(1e-8),
                                            r + far * std::sin(1e-8), 30 - r, r, 1)})),
                   RoundedRect(0, 0, 30, 20, r, 0), limit, false});
  Check(cases);
}

// An own arc of a huge radius rounds its distances (and the proof's) by far
// more than its ends' coordinates show: 1e-6 within the limit of a corner,
// about a centre 1e11 behind it, it is not taken, though its rounded
// distances from the corner leave room.
TEST_F(ConvexClearanceTest, ArcsOfHugeRadiusKeepTheirRoundingsMargin) {
  EngineToleranceScope tolerances(kEngineEps, 5 * kEngineEps);
  const double w = std::sqrt(0.5), h = kOffset - 1e-6, s = 1e-3, far = 1e11;
  std::vector<Case> cases;
  cases.push_back(
      {"beyond a corner", ChainAsItStands(MakeChain(10 + h * w - s * w, -h * w - s * w,
                                                    {A(10 + h * w + s * w, -h * w + s * w,
                                                       10 - far * w, far * w, 1)})),
       ClosedPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), kOffset, false});
  Check(cases);
}

// An offset keeps points of no turn (arcs with both ends at one point)
// where it runs straight on, and short stretches no search measures; the
// proof passes over them as the searches do.
TEST_F(ConvexClearanceTest, StretchesNoSearchMeasuresArePassedOver) {
  EngineToleranceScope tolerances(kEngineEps, 5 * kEngineEps);
  const double limit = kOffset - Far();
  std::vector<Case> cases;
  cases.push_back({"arc of no turn in the target", RoundedRect(0, 0, 30, 20, 4, kOffset),
                   ChainAsItStands(MakeChain(
                       4, 0,
                       {L(15, 0), A(15, 0, 15, 4, 1), L(26, 0), A(30, 4, 26, 4, 1), L(30, 16),
                        A(26, 20, 26, 16, 1), L(4, 20), A(0, 16, 4, 16, 1), L(0, 4),
                        A(4, 0, 4, 4, 1)})),
                   limit, true});
  // A spike of 1e-7 toward the source, its sides shorter than the
  // accuracy, where the limit leaves no more than that to spare.
  cases.push_back({"short spike in the own chain",
                   MakeContour(MakeChain(0, -kOffset, {L(10, -kOffset), L(10, -kOffset + 1e-7),
                                                       L(10, -kOffset), L(20, -kOffset)})),
                   RoundedRect(0, 0, 30, 20, 4, 0), kOffset - 2.5e-7, true});
  Check(cases);
}

// The proof is asked only of an own stretch whose box holds the target's.
TEST_F(ConvexClearanceTest, OnlyStretchesRoundTheTargetAreAsked) {
  const auto ccw = RegularCorners(40, 10, 60, 60, true);
  BCnt* target = ClosedPolygon(ccw);
  PieceGroup* t = WholeGroup(target);
  const struct {
    const char* name;
    BCnt* own;
    bool asked;
  } cases[] = {
      {"offset outwards", PolygonOffset(ccw, kOffset, true), true},
      {"offset inwards", ClosedPolygon(RegularCorners(40, 7, 60, 60, true)), false},
      {"beside it", MakeContour(MakeChain(40, 40, {L(80, 40)})), false},
  };
  for (const auto& c : cases) {
    PieceGroup* o = WholeGroup(c.own);
    EXPECT_EQ(OffsetHoldsBox(o->items, t->items), c.asked) << c.name;
    EXPECT_FALSE(OffsetHoldsBox(nullptr, t->items)) << c.name;
    FreePieceGroups(&o);
    BCnt* own = c.own;
    FreeBCntList(&own);
  }
  FreePieceGroups(&t);
  FreeBCntList(&target);
}

TEST_F(ConvexClearanceTest, NearerDecisionsTakeTheProof) {
  EngineToleranceScope tolerances(kEngineEps, 5 * kEngineEps);
  const auto ccw = RegularCorners(40, 10, 60, 60, true);
  BCnt* own = PolygonOffset(ccw, kOffset, true);
  BCnt* target = ClosedPolygon(ccw);
  PieceGroup* t = WholeGroup(target);
  for (double limit : {kOffset - Far(), kOffset + 1e-6}) {
    bool nearer = limit < kOffset;
    ASSERT_EQ(PiecePiecesNearer(own, 0, own->last->cumLength, t, 0, nullptr, limit, &nearer), 0);
    EXPECT_EQ(nearer, limit > kOffset) << limit;
  }
  // Esc stops the proof at its first step.
  static int esc = 0;
  ContourHostHooks hooks{[] { return esc; }, nullptr, nullptr};
  SetContourHostHooks(&hooks);
  esc = 1;
  PieceGroup* o = WholeGroup(own);
  bool clear = true;
  ProgressPush();
  EXPECT_EQ(ConvexClearance(o->items, t->items, kOffset - Far(), Accuracy(), 966, &clear),
            10);
  EXPECT_FALSE(clear);
  ProgressPop();
  esc = 0;
  SetContourHostHooks(nullptr);
  FreePieceGroups(&o);
  FreePieceGroups(&t);
  FreeBCntList(&own);
  FreeBCntList(&target);
}

}  // namespace

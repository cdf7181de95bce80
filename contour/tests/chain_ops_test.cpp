#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "contour/chain_edit.h"
#include "measure_walk.h"
#include "monotone_walk.h"
#include "test_util.h"
#include "chain_edit_internal.h"

namespace {

using ChainOpsTest = EngineTest;
constexpr double kPi = 3.14159265358979323846;

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A turned chain `a` measured over what was kept, `La` its length, against
// `b`, the same chain turned and measured afresh: the same bits throughout.
void ExpectMeasuredAlike(double La, const BCntElement* a, BCntElement* b) {
  EXPECT_EQ(Bits(La), Bits(MeasureElements(b)));
  for (const BCntElement *p = a, *q = b; p && q; p = p->next, q = q->next)
    EXPECT_EQ(Bits(p->cumLength), Bits(q->cumLength));
}

TEST_F(ChainOpsTest, MeasureSkipsCoincidentPoints) {
  BCntElement* c = MakePolyline({{0, 0}, {3, 4}, {3, 4 + 1e-7}, {3, 10}});
  EXPECT_NEAR(MeasureElements(c), 11, 1e-6);
  EXPECT_EQ(c->next->next->cumLength, c->next->cumLength);
  FreeBCntElements(&c);
}

// An arc is measured from the chord taken for the skip test: the lengths are
// those of ArcLengthBetween to the bit, for arcs of both turns, one of more
// than a half turn, one nearly a half turn, and one too short to count.
TEST_F(ChainOpsTest, MeasureGivesTheArcLengthsBitForBit) {
  const double y = std::sqrt(1 - 1e-12);
  BCntElement* c = MakeChain(1, 0, {A(std::cos(0.4), std::sin(0.4), 0, 0, 1),
                                    A(std::cos(0.4), -std::sin(0.4), 0, 0, 1),
                                    A(-1, 0, 0, 0, -1), A(1e-6, y, 0, 0, -1),
                                    A(1e-6 + 4e-7, y, 0, 0, 1), L(3, 3),
                                    A(3 + 2 * std::cos(2.0), 3 + 2 * std::sin(2.0), 3, 1, -1)});
  MeasureElements(c);
  double sum = 0;
  for (const BCntElement *p = c, *e = c->next; e; p = e, e = e->next) {
    const double chord = std::hypot(e->x - p->x, e->y - p->y);
    if (chord > 1e-6) sum += e->arcDir ? ArcLengthBetween(p->x, p->y, e->x, e->y, e) : chord;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(e->cumLength), std::bit_cast<std::uint64_t>(sum));
  }
  FreeBCntElements(&c);
}

TEST_F(ChainOpsTest, ReverseTwiceRestoresAndMovesArcData) {
  BCntElement* c = MakeChain(1, 0, {A(-1, 0, 0, 0, 1), L(-1, -2)});
  c->codeIn = 1;
  c->codeOut = 2;
  c->next->paramIn = 5;
  BCntElement* r = c;
  ReverseElements(&r);
  // New order: (-1,-2) start, line to (-1,0), arc clockwise to (1,0).
  EXPECT_EQ(r->x, -1);
  EXPECT_EQ(r->y, -2);
  EXPECT_EQ(r->kind, 0);
  EXPECT_EQ(r->next->arcDir, 0);
  EXPECT_EQ(r->next->next->arcDir, -1);
  EXPECT_EQ(r->next->next->kind, 2);
  EXPECT_EQ(r->next->next->codeOut, 1);
  EXPECT_EQ(r->next->paramOut, 5);
  MeasureElements(r);
  EXPECT_NEAR(r->next->next->cumLength, 2 + kPi, 1e-12);
  ReverseElements(&r);
  EXPECT_EQ(r, c);
  EXPECT_EQ(c->next->arcDir, 1);
  EXPECT_EQ(c->codeIn, 1);
  EXPECT_EQ(c->next->paramIn, 5);
  FreeBCntElements(&r);
  // A line after the first point: the old first, now last, ends that line,
  // and the new start ends none.
  BCntElement* l = MakePolyline({{0, 0}, {1, 0}});
  BCntElement* oldFirst = l;
  ReverseElements(&l);
  EXPECT_EQ(oldFirst->kind, 1);
  EXPECT_EQ(l->kind, 0);
  FreeBCntElements(&l);
  // An arc handed in with a line's kind is still an arc once turned, so
  // readers of the kind alone keep it.
  BCntElement* w = MakeChain(1, 0, {A(-1, 0, 0, 0, 1), L(-1, -2)});
  w->next->kind = 1;
  ReverseElements(&w);
  EXPECT_EQ(w->next->next->arcDir, -1);
  EXPECT_EQ(w->next->next->kind, 2);
  FreeBCntElements(&w);
}

// Measuring sets every back link, so a chain measured by its orientation
// is turned round without setting them first: the points come in the
// reverse order, the arcs move to the elements that now end them, and the
// links hold both ways, whatever the back links were before.
TEST_F(ChainOpsTest, ReversesAMeasuredChainWithoutMendingItsLinks) {
  BCntElement* c = MakeChain(1, 0, {A(-1, 0, 0, 0, 1), L(-1, -2), L(2, -2), L(1, 0)});
  std::vector<Pt> points;
  for (BCntElement* e = c; e; e = e->next) {
    points.push_back({e->x, e->y});
    e->prev = e;  // links that only measuring mends
  }
  OrientationFacts facts;
  ContourOrientationNoting(c, &facts);
  BCntElement* r = c;
  ReverseMeasuredElements(&r);
  EXPECT_EQ(r->prev, nullptr);
  size_t k = points.size();
  for (BCntElement* e = r; e; e = e->next) {
    ASSERT_GT(k, 0u);
    --k;
    EXPECT_EQ(e->x, points[k].x);
    EXPECT_EQ(e->y, points[k].y);
    if (e->next) {
      EXPECT_EQ(e->next->prev, e);
    }
  }
  EXPECT_EQ(k, 0u);
  // The arc from (1,0) to (-1,0) now ends at (1,0), turning the other way.
  BCntElement* last = r;
  while (last->next) last = last->next;
  EXPECT_EQ(last->arcDir, -1);
  EXPECT_EQ(last->kind, 2);
  EXPECT_EQ(r->kind, 0);
  FreeBCntElements(&r);
}

TEST_F(ChainOpsTest, ExtentsCoverArcBulges) {
  BCnt* circle = MakeCircle(0, 0, 2, 1);
  double a, b, c, d;
  ElementsExtents(circle->first, &a, &b, &c, &d);
  EXPECT_DOUBLE_EQ(a, -2);
  EXPECT_DOUBLE_EQ(b, -2);
  EXPECT_DOUBLE_EQ(c, 2);
  EXPECT_DOUBLE_EQ(d, 2);
  ElementsExtents(nullptr, &a, &b, &c, &d);
  EXPECT_EQ(a, 1e10);
  EXPECT_EQ(c, -1e10);
  BCnt* rect = MakeRect(10, 10, 11, 12);
  circle->next = rect;
  ContourListExtents(circle, &a, &b, &c, &d);
  EXPECT_DOUBLE_EQ(c, 11);
  EXPECT_DOUBLE_EQ(d, 12);
  FreeBCntList(&circle);
}

// The extents are those of a walk along the chain that widens them by each
// point and then by each quarter point its arc passes: the first value to
// reach a bound sets it. Quarter points are looked at after all points, so
// the order matters only for a zero reached by +0 and -0: here the bottom of
// the arc (+0) comes before the point at -0 and keeps the bound, while the
// arc's top, left and right are not on it or within the points' bounds.
TEST_F(ChainOpsTest, ExtentsTakeTheFirstValueToReachABound) {
  struct Case {
    double endY;      // the y of the point after the arc
    double ymin;      // the lowest bound
    bool signBit;     // its sign bit
  };
  const Case cases[] = {{-0.0, 0.0, false}, {0.0, 0.0, false}, {-1.0, -1.0, true},
                        {2.0, 0.0, false}};
  for (const Case& k : cases) {
    BCntElement* c = MakeChain(-5, 5, {A(5, 5, 0, 5, 1), L(10, k.endY), L(-5, 5)});
    double a, b, x, d;
    ElementsExtents(c, &a, &b, &x, &d);
    EXPECT_EQ(b, k.ymin) << k.endY;
    EXPECT_EQ(std::signbit(b), k.signBit) << k.endY;
    EXPECT_EQ(a, -5) << k.endY;
    EXPECT_EQ(x, 10) << k.endY;
    EXPECT_EQ(d, 5) << k.endY;
    FreeBCntElements(&c);
  }
  // A point at -0 before the arc keeps the bound against the arc's +0.
  BCntElement* c = MakeChain(-5, -0.0, {L(-5, 5), A(5, 5, 0, 5, 1), L(-5, -0.0)});
  double a, b, x, d;
  ElementsExtents(c, &a, &b, &x, &d);
  EXPECT_EQ(b, 0.0);
  EXPECT_TRUE(std::signbit(b));
  EXPECT_EQ(x, 5);
  FreeBCntElements(&c);
}

// An arc may widen more than one bound: each quarter point it passes is
// read against its own bound, beyond the points'. A circle of two half arcs
// from 45 degrees on: each passes two quarter points, both of which widen.
// Turned the other way (the same arcs clockwise), the same bounds.
TEST_F(ChainOpsTest, ExtentsTakeEveryQuarterPointAnArcPasses) {
  const double h = 2 * std::cos(kPi / 4);
  for (int dir : {1, -1}) {
    BCntElement* c = MakeChain(h, h, {A(-h, -h, 0, 0, dir), A(h, h, 0, 0, dir)});
    double x0, y0, x1, y1;
    ElementsExtents(c, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, -2) << dir;
    EXPECT_EQ(y0, -2) << dir;
    EXPECT_EQ(x1, 2) << dir;
    EXPECT_EQ(y1, 2) << dir;
    bool ofPoints = true;
    ElementsExtentsNoting(c, &x0, &y0, &x1, &y1, &ofPoints);
    EXPECT_FALSE(ofPoints) << dir;
    EXPECT_EQ(x0, -2) << dir;
    EXPECT_EQ(y0, -2) << dir;
    EXPECT_EQ(x1, 2) << dir;
    EXPECT_EQ(y1, 2) << dir;
    FreeBCntElements(&c);
  }
}

// Bounds taken over a run of points at once are those its points give one
// at a time, bit for bit: ties of +0 and -0 keep the first, a NaN never
// widens a bound it meets first nor is kept past a number. Whether a circle
// reaches the bounds is told as its four tests one by one tell it.
TEST_F(ChainOpsTest, BoundsOfARunAreThoseOfItsPointsInTurn) {
  const double nan = std::nan("");
  const std::vector<std::vector<double>> runs = {
      {0.0, -0.0, -0.0, 0.0, 3, 1},
      {-0.0, 0.0, 0.0, -0.0},
      {nan, 2, 1, nan, -4, 5},
      {2, nan, 7, -1, nan, nan},
      {1e300, -1e300, -1e-300, 1e-300, 5, 5},
  };
  for (const std::vector<double>& v : runs) {
    std::vector<Pt> pts;
    for (size_t i = 0; i + 1 < v.size(); i += 2) pts.push_back({v[i], v[i + 1]});
    BCntElement* chain = MakePolyline(pts);
    for (Bounds start : {Bounds{}, Bounds{0.0, -0.0, -0.0, 0.0}}) {
      Bounds each = start, run = start;
      for (const BCntElement* e = chain; e; e = e->next) each.Add(e);
      run.AddFrom(chain);
      EXPECT_EQ(Bits(run.x0), Bits(each.x0));
      EXPECT_EQ(Bits(run.y0), Bits(each.y0));
      EXPECT_EQ(Bits(run.x1), Bits(each.x1));
      EXPECT_EQ(Bits(run.y1), Bits(each.y1));
      for (BCntElement* e = chain; e; e = e->next) {
        for (double r : {0.5, 2.0, 1e9}) {
          e->cx = e->x - 1;
          e->cy = e->y + 0.25;
          e->radius = r;
          const bool oneByOne = e->cy + r >= each.y1 || e->cy - r <= each.y0 ||
                                e->cx - r <= each.x0 || e->cx + r >= each.x1;
          EXPECT_EQ(each.CircleReaches(e), oneByOne);
        }
      }
    }
    FreeBCntElements(&chain);
  }
}

// Extents told to be those of the points alone are so, bit for bit, and
// tell it only where no quarter point of an arc was tested against its arc:
// a circle drawn in quarters (each quarter point an end, equal to a bound),
// lines, an arc that widens the bounds, an arc whose circle reaches past
// them though the arc does not. The orientation takes the extents of the
// points alone for the chain turned round too, zeros of either sign aside.
TEST_F(ChainOpsTest, ExtentsTellWhetherThePointsAloneGaveThem) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool ofPoints;
  };
  const Case cases[] = {
      {"circle in quarters",
       {A(3, 3, 2, 3, 1), A(2, 4, 2, 3, 1), A(1, 3, 2, 3, 1), A(2, 2, 2, 3, 1)},
       true},
      {"lines", {L(4, 1), L(3, 5), L(1, 2)}, true},
      {"an arc that widens them", {L(4, 1), A(4, 3, 4, 2, 1), L(1, 2)}, false},
      {"an arc whose circle passes them", {L(4, 1), A(4, 3, 4, 2, -1), L(1, 2)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCntElement* chain = MakeChain(2, 2, c.steps);
    double x0, y0, x1, y1, a0, b0, a1, b1;
    bool ofPoints = !c.ofPoints;
    ElementsExtentsNoting(chain, &x0, &y0, &x1, &y1, &ofPoints);
    ElementsExtents(chain, &a0, &b0, &a1, &b1);
    EXPECT_EQ(ofPoints, c.ofPoints);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x0), std::bit_cast<std::uint64_t>(a0));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(y1), std::bit_cast<std::uint64_t>(b1));
    FreeBCntElements(&chain);
  }
  OrientationFacts facts;
  facts.xmin = facts.ymin = 1;
  facts.xmax = facts.ymax = 2;
  facts.anyArc = true;
  EXPECT_FALSE(facts.HoldReversed());
  facts.extentsOfPoints = true;
  EXPECT_TRUE(facts.HoldReversed());
  facts.xmin = -0.0;
  EXPECT_FALSE(facts.HoldReversed());
}

// The orientation's extents serve the chain turned round where each
// quarter point they tested against its arc was settled by the side of the
// arc's chord with room to spare: then they are the turned chain's own, bit
// for bit. The cases: a square with its top bulging (every quarter point
// of its wide circle tested, each far off the chord's line); the same far
// from the origin, where the roundings of the side outgrow the band, which
// leaves room for none; a near half circle whose quarter point beside its
// end lies within the band of its chord (the slow test) or within twice
// the band, and one clear of that.
TEST_F(ChainOpsTest, TurnedChainKeepsExtentsWhereQuarterPointsSettledWithRoom) {
  const double tn = gEngineTol.tolNinth;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    double x0, y0;
    bool settled;  // every tested quarter point settled with room to spare
    bool hold;     // and every arc with room for it
  };
  const auto halfTurn = [](double d) {
    return std::vector<Step>{A(5 - std::cos(d), 5 + std::sin(d), 5, 5, 1), L(5, 3), L(6, 5)};
  };
  const double far = 1e6;
  const Case cases[] = {
      {"bulging square", {L(5, 1), L(5, 5), A(1, 5, 3, -9, 1), L(1, 1)}, 1.5, 1, true, true},
      {"far off",
       {L(far + 4, far), L(far + 4, far + 4), A(far, far + 4, far + 2, far - 10, 1), L(far, far)},
       far + 0.5, far, true, false},
      {"quarter point in the band", halfTurn(tn), 6, 5, false, false},
      {"within twice the band", halfTurn(3 * tn), 6, 5, false, false},
      {"clear of the band", halfTurn(100 * tn), 6, 5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCntElement* chain = MakeChain(c.x0, c.y0, c.steps);
    OrientationFacts facts;
    ASSERT_NE(ContourOrientationNoting(chain, &facts), 0);
    EXPECT_TRUE(facts.anyArc);
    EXPECT_FALSE(facts.extentsOfPoints);
    EXPECT_EQ(facts.quarterPointsSettled, c.settled);
    ReverseElements(&chain);
    const bool hold = facts.HoldReversed(chain);
    EXPECT_EQ(hold, c.hold);
    double x0, y0, x1, y1;
    ElementsExtents(chain, &x0, &y0, &x1, &y1);
    if (hold) {
      EXPECT_EQ(Bits(facts.xmin), Bits(x0));
      EXPECT_EQ(Bits(facts.ymin), Bits(y0));
      EXPECT_EQ(Bits(facts.xmax), Bits(x1));
      EXPECT_EQ(Bits(facts.ymax), Bits(y1));
    }
    FreeBCntElements(&chain);
  }
}

// A chain turned round after its orientation is measured taking the arc
// lengths the orientation kept where each arc reads the same side of its
// chord both ways: the lengths of measuring it afresh, bit for bit. The
// cases: arcs of unequal radii, a major arc, a half circle (an early
// answer), an arc too short to count, and an arc whose centre lies on its
// chord's line, on whose side the two ways round differ by a rounding (its
// radius too large for an early answer): its kept length, that of the minor
// side, is not the turned arc's.
TEST_F(ChainOpsTest, ReversedChainTakesKeptArcLengthsOnlyWhereTheSideReadsTheSame) {
  const double ta = gEngineTol.tolAccuracy;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    double radius;  // set on the first arc where not 0
  };
  const double tx = 1 * 0.1, ty = 3 * 0.1;  // the rounding case
  const Case cases[] = {
      {"arcs", {A(2, 0, 1, 0, 1), A(2, 3, 2, 1.5, -1), A(0, 3, 1, 3, 1), L(0, 0)}, 0},
      {"major arc", {L(2, 0), A(2, 2, 2, 1, -1), A(0, 2, 1, 1.99, 1), L(0, 0)}, 0},
      {"tiny arc", {L(2, 0), A(2 + ta / 4, ta / 4, 2, 1, 1), A(2, 2, 2, 1, 1), L(0, 0)}, 0},
      {"centre on the chord", {A(tx, ty, 0.2 * tx, 0.2 * ty, 1), L(1, 0), L(0, 0)}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCntElement* a = MakeChain(0, 0, c.steps);
    BCntElement* b = MakeChain(0, 0, c.steps);
    if (c.radius != 0) a->next->radius = b->next->radius = c.radius;
    OrientationFacts facts;
    MeasureElementsKeepingChords(a, &facts.chords, &facts.anyArc, nullptr, &facts.arcs);
    ReverseMeasuredElements(&a);
    ReverseElements(&b);
    ExpectMeasuredAlike(MeasureReversedElements(a, facts), a, b);
    FreeBCntElements(&a);
    FreeBCntElements(&b);
  }
}

// The arc lengths kept are taken, not worked out again, and only for an arc
// of the radius they were kept for: lengths made up for the test show which.
TEST_F(ChainOpsTest, ReversedChainTakesKeptArcLengthsOfTheSameRadius) {
  BCntElement* chain = MakeChain(0, 0, {A(2, 0, 1, 0, 1), A(2, 3, 2, 1.5, -1), L(0, 0)});
  OrientationFacts facts;
  MeasureElementsKeepingChords(chain, &facts.chords, &facts.anyArc, nullptr, &facts.arcs);
  ASSERT_EQ(facts.arcs.size(), 2u);
  facts.arcs[0].length = 100;             // the first arc, met last turned round
  facts.arcs[1] = KeptArcLength{200, 1.25};  // the second, its radius 1.5
  ReverseMeasuredElements(&chain);
  MeasureReversedElements(chain, facts);
  // Turned round: the line, the second arc (measured afresh: 1.5 pi), the first.
  const BCntElement* second = chain->next->next;
  const BCntElement* first = second->next;
  EXPECT_NEAR(second->cumLength - second->prev->cumLength, 1.5 * 3.141592653589793, 1e-12);
  EXPECT_EQ(first->cumLength - second->cumLength, 100);
  FreeBCntElements(&chain);
}

// A chain turned round after its orientation is measured over the chords
// the orientation kept, read from the far end: the lengths are those of
// measuring it afresh, bit for bit, for lines and arcs of unequal chords and
// a chord too short to count. The orientation and extents are those of
// ContourOrientation and ElementsExtents.
TEST_F(ChainOpsTest, ReversedChainIsMeasuredOverTheKeptChords) {
  auto make = [] {
    return MakeChain(1, 0, {A(std::cos(0.4), std::sin(0.4), 0, 0, 1), L(0.2, 3.7),
                            L(0.2 + 4e-7, 3.7), L(-2.5, 1.1),
                            A(-1.0, -0.3, -1.75, 0.4, -1), L(1, 0)});
  };
  BCntElement* a = make();
  BCntElement* b = make();
  OrientationFacts facts;
  const int o = ContourOrientationNoting(a, &facts);
  EXPECT_EQ(o, ContourOrientation(b));
  EXPECT_EQ(facts.chords.size(), 6u);
  double x0, y0, x1, y1;
  ElementsExtents(b, &x0, &y0, &x1, &y1);
  EXPECT_EQ(facts.xmin, x0);
  EXPECT_EQ(facts.ymin, y0);
  EXPECT_EQ(facts.xmax, x1);
  EXPECT_EQ(facts.ymax, y1);
  ReverseElements(&a);
  ReverseElements(&b);
  ExpectMeasuredAlike(MeasureReversedElements(a, facts.chords), a, b);
  FreeBCntElements(&a);
  FreeBCntElements(&b);
}

// The orientation of a chain of lines takes its extents on its measuring
// walk: the same bits as ElementsExtents, zeros of either sign included,
// whichever reaches a bound first keeping it; a chain with an arc, or of a
// single point, takes them as ElementsExtents does too.
TEST_F(ChainOpsTest, OrientationTakesTheExtentsOfLinesOnItsWalk) {
  const std::vector<std::vector<Pt>> polylines = {
      {{0, -0.0}, {2, 0.0}, {2, 3}, {-0.0, 3}, {0, -0.0}},
      {{-0.0, 0}, {0.0, -0.0}, {5, 1}, {3, 4}, {-0.0, 0}},
      {{1.5, 2.5}},
      {{3, 1}, {-1, 1}, {-1, -2}, {3, -2}, {3, 1}}};
  auto check = [](BCntElement* c) {
    OrientationFacts facts;
    ContourOrientationNoting(c, &facts);
    double x0, y0, x1, y1;
    ElementsExtents(c, &x0, &y0, &x1, &y1);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(facts.xmin), std::bit_cast<std::uint64_t>(x0));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(facts.ymin), std::bit_cast<std::uint64_t>(y0));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(facts.xmax), std::bit_cast<std::uint64_t>(x1));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(facts.ymax), std::bit_cast<std::uint64_t>(y1));
    FreeBCntElements(&c);
  };
  for (const auto& pts : polylines) {
    SCOPED_TRACE(pts.size());
    check(MakePolyline(pts));
  }
  // An arc past the points' top: the extents reach the circle's top.
  check(MakeChain(1, 0, {A(-1, 0, 0, 0, 1), L(1, 0)}));
}

// Orienting a chain of lines tells from its measuring walk whether the
// chain stands normalized, as it is and turned round, without the walk of
// the full test: the same answers as NormalizedAsItStands and
// NormalizingOnlyMeasures, for chains that stand and for those that fail on
// a point within the accuracy of the one before, on an end near but off the
// start, on an end on the start with other codes, or on an arc mark on the
// first element (which ends no segment, so turning round drops it). A chain
// with that mark is never told apart: the walk that turns and measures
// lines in one trusts that none is marked as an arc.
TEST_F(ChainOpsTest, OrientationTellsWhetherLinesStandNormalized) {
  struct Case {
    std::vector<Pt> pts;
    int firstArcMark = 0;
    int lastCodeOut = 0;
  };
  const double t = 1e-6;  // the accuracy the tests run under
  const Case cases[] = {
      {{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}},
      {{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}, 0, 2},
      {{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0.4 * t, 0}}},
      {{{0, 0}, {4, 0}, {4 + 0.6 * t, 0}, {4, 3}, {0, 3}, {0, 0}}},
      {{{0, 0}, {4, 0}, {4, 3}, {4, 3 + 0.3 * t}, {0, 3}}},
      {{{0, 0}, {4, 0}, {4, 3}, {0, 3}}},
      {{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}, 1},
      {{{0, 0}, {2 * t, 0}, {2 * t, 2 * t}}},
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    const Case& c = cases[k];
    BCntElement* chain = MakePolyline(c.pts);
    chain->arcDir = c.firstArcMark;
    BCntElement* last = chain;
    while (last->next) last = last->next;
    last->codeOut = c.lastCodeOut;
    OrientationFacts facts;
    ContourOrientationNoting(chain, &facts);
    const bool stands = NormalizedAsItStands(chain);
    EXPECT_EQ(facts.apart ? LinesStandAsMeasured(chain, true, facts.last) : stands, stands);
    if (facts.apart) {
      EXPECT_EQ(facts.last, last);
    }
    if (c.firstArcMark) {
      EXPECT_FALSE(facts.apart);
    }
    // Turned round, its orientation's facts tell the same as the full test.
    BCntElement* turnedLast = chain;
    ReverseMeasuredElements(&chain);
    const bool onlyMeasures = NormalizingOnlyMeasures(chain);
    bool noted = !onlyMeasures;
    ASSERT_EQ(NormalizeReversedNoting(chain, turnedLast, facts, &noted), 0);
    EXPECT_EQ(noted, onlyMeasures);
    FreeBCntElements(&chain);
  }
}

// Two chains turned round, field by field and bit for bit; links are
// compared as positions along their own chains. `turnedLast`: b's last
// element.
void ExpectSameTurnedChains(const BCntElement* a, const BCntElement* b,
                            const BCntElement* turnedLast) {
  EXPECT_EQ(a->prev, nullptr);
  std::vector<const BCntElement*> ea, eb;
  for (const BCntElement* e = a; e; e = e->next) ea.push_back(e);
  for (const BCntElement* e = b; e; e = e->next) eb.push_back(e);
  ASSERT_EQ(ea.size(), eb.size());
  EXPECT_EQ(eb.back(), turnedLast);
  auto own = [](const std::vector<const BCntElement*>& es, const void* p) {
    for (size_t i = 0; i < es.size(); ++i) {
      const char* base = reinterpret_cast<const char*>(es[i]);
      const char* q = static_cast<const char*>(p);
      if (q >= base && q < base + sizeof(BCntElement)) return static_cast<long>(i * 1000 + (q - base));
    }
    return p ? -2L : -1L;
  };
  for (size_t i = 0; i < ea.size(); ++i) {
    SCOPED_TRACE(i);
    const BCntElement &x = *ea[i], &y = *eb[i];
    EXPECT_EQ(own(ea, x.prev), own(eb, y.prev));
    for (auto f : {&BCntElement::x, &BCntElement::y, &BCntElement::cumLength, &BCntElement::cx,
                   &BCntElement::cy, &BCntElement::radius, &BCntElement::paramIn,
                   &BCntElement::paramOut})
      EXPECT_EQ(Bits(x.*f), Bits(y.*f));
    for (auto f : {&BCntElement::kind, &BCntElement::arcDir, &BCntElement::codeIn,
                   &BCntElement::codeOut})
      EXPECT_EQ(x.*f, y.*f);
    EXPECT_EQ(own(ea, x.linkIn), own(eb, y.linkIn));
    EXPECT_EQ(own(ea, x.linkOut), own(eb, y.linkOut));
    EXPECT_EQ(own(ea, x.segLink1), own(eb, y.segLink1));
    EXPECT_EQ(own(ea, x.segLink2), own(eb, y.segLink2));
  }
}

// Marks every element's codes, parameters and links apart, so that a turn
// that hands one to the wrong element shows.
void MarkElements(BCntElement* chain) {
  int k = 0;
  for (BCntElement* e = chain; e; e = e->next, ++k) {
    e->codeIn = 10 + k;
    e->codeOut = 20 + k;
    e->paramIn = 0.5 * k;
    e->paramOut = -0.5 * k;
    e->linkIn = &e->x;
    e->linkOut = &e->y;
    e->segLink1 = &e->z;
    e->segLink2 = &e->radius;
  }
}

// A chain of lines that stands normalized turned round is turned and
// measured in one walk, told so before it is turned: the same chain, bit
// for bit and field by field (side codes, links, values and segment links
// travel as turning moves them), as turning it, testing it and measuring it
// over the kept chords. Ends that meet with equal codes or either code
// unequal, ends near but apart, an open chain and two points.
TEST_F(ChainOpsTest, LinesTurnedAndMeasuredInOneWalk) {
  struct Case {
    std::vector<Pt> pts;
    int lastCodeIn = 0, lastCodeOut = 0;
  };
  const double t = 1e-6;
  const Case cases[] = {
      {{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}},
      {{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}, 5},
      {{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}, 0, 7},
      {{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0.4 * t, 0}}},
      {{{0, 0}, {4, 0}, {4, 3}, {0, 3}}},
      {{{0, 0}, {4, 0}, {4, 1.5 * t}, {0, 3}, {0, 0}}},
      {{{0, 0}, {4, 1}}},
  };
  auto make = [](const Case& c) {
    BCntElement* chain = MakePolyline(c.pts);
    MarkElements(chain);
    BCntElement* e = LastElement(chain);
    e->codeIn = c.lastCodeIn ? c.lastCodeIn : chain->codeIn;
    e->codeOut = c.lastCodeOut ? c.lastCodeOut : chain->codeOut;
    return chain;
  };
  int standing = 0;
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    BCntElement* a = make(cases[k]);
    BCntElement* b = make(cases[k]);
    OrientationFacts fa, fb;
    ContourOrientationNoting(a, &fa);
    ContourOrientationNoting(b, &fb);
    ASSERT_TRUE(fa.apart);
    const bool told = TurnedLinesStand(a, fa.last);
    BCntElement* turnedLast = b;
    ReverseMeasuredElements(&b);
    const bool stands = NormalizingOnlyMeasures(b);
    EXPECT_EQ(told, stands);
    standing += stands;
    if (!stands) {
      FreeBCntElements(&a);
      FreeBCntElements(&b);
      continue;
    }
    const double La = ReverseAndMeasureLines(&a, const_cast<BCntElement*>(fa.last), fa.chords);
    const double Lb = MeasureReversedElements(b, fb.chords);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(La), std::bit_cast<std::uint64_t>(Lb));
    ExpectSameTurnedChains(a, b, turnedLast);
    FreeBCntElements(&a);
    FreeBCntElements(&b);
  }
  EXPECT_EQ(standing, 4);
}

// A measured chain with arcs, turned and measured in one walk, is the chain
// turned (ReverseMeasuredElements) and then measured, bit for bit, lengths
// and every field: each segment's words handed to the element before it,
// its arc turned. Arcs of both turns in a row, lines
// between arcs, an arc at either end, an arc of more than a half turn, a
// stray arc on the first element (which ends no segment, so the turn does
// not hand it on) and a single arc.
TEST_F(ChainOpsTest, ArcsTurnedAndMeasuredInOneWalk) {
  const double s = std::sin(0.4), c = std::cos(0.4);
  const std::vector<std::vector<Step>> cases = {
      {A(0, 1, 0, 0, 1), A(-1, 0, 0, 0, 1), A(0, -1, 0, 0, 1), A(1, 0, 0, 0, 1)},
      {L(3, 0), A(2 + c, s, 2, 0, 1), L(0, 2), A(1, 0, 0.5, 1, 1)},
      {A(c, s, 0, 0, 1), L(2, 2), L(2, -1), A(1, 0, 1.5, -0.5, -1)},
      {L(4, 0), A(4 * c, 4 * s, 0, 0, 1), A(-4, 0, 0, 0, -1)},
      {A(c, -s, 0, 0, 1)},
  };
  for (size_t k = 0; k <= cases.size(); ++k) {
    SCOPED_TRACE(k);
    const bool stray = k == cases.size();
    auto make = [&] {
      BCntElement* chain = MakeChain(1, 0, cases[stray ? 1 : k]);
      MarkElements(chain);
      if (stray) {
        chain->arcDir = -1;
        chain->radius = 0.25;
      }
      MeasureElements(chain);
      return chain;
    };
    BCntElement* a = make();
    BCntElement* b = make();
    BCntElement* turnedLast = b;
    const double La = ReverseAndMeasureElements(&a, LastElement(a));
    ReverseMeasuredElements(&b);
    const double Lb = MeasureElements(b);
    EXPECT_EQ(Bits(La), Bits(Lb));
    EXPECT_GT(La, 0);
    ExpectSameTurnedChains(a, b, turnedLast);
    FreeBCntElements(&a);
    FreeBCntElements(&b);
  }
}

// Each turn moves every segment's words (kind, arc mark, centre, radius and
// segment links) to the element before it as a unit, and leaves the new
// start the words of no segment: a chain turned round twice holds every
// word of every element again, and turned once it is the chain made the
// other way round. So for each of the three turns: the general one, the
// measuring walk for arcs and the one for lines (of chains of lines only).
// A chain of lines, circles, arcs at either end or side by side, and chains
// of one segment.
TEST_F(ChainOpsTest, ChainTurnedTwiceHoldsItsWords) {
  struct Case {
    double x0, y0;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {0, 0, {L(10, 0), L(10, 10), L(0, 10), L(0, 0)}},
      {5, 0, {A(-5, 0, 0, 0, 1), A(5, 0, 0, 0, 1)}},
      {5, 0, {A(-5, 0, 0, 0, -1), A(5, 0, 0, 0, -1)}},
      {0, 0, {L(20, 0), A(20, 10, 20, 5, 1), L(12, 10), L(10, 3), L(8, 10), L(3, 10),
              A(0, 7, 3, 7, 1), L(0, 0)}},
      {0, 0, {A(10, 0, 5, 0, 1), L(10, 10), L(0, 10)}},
      {0, 0, {L(10, 0), A(10, 10, 10, 5, -1), A(10, 20, 10, 15, 1)}},
      {0, 0, {L(10, 0), L(10, 10), A(0, 10, 5, 10, 1)}},
      {0, 0, {L(3, 4)}},
      {0, 0, {A(10, 0, 5, 0, -1)}},
  };
  enum Turn { kGeneral, kArcWalk, kLineWalk };
  const auto turn = [](BCntElement** chain, Turn how) {
    if (how == kGeneral) {
      ReverseElements(chain);
      MeasureElements(*chain);
    } else if (how == kArcWalk) {
      MeasureElements(*chain);
      ReverseAndMeasureElements(chain, LastElement(*chain));
    } else {
      std::pmr::vector<double> chords;
      bool anyArc;
      MeasureElementsKeepingChords(*chain, &chords, &anyArc);
      ASSERT_FALSE(anyArc);
      ReverseAndMeasureLines(chain, LastElement(*chain), chords);
    }
  };
  // Every word but the id (the chain made backwards numbers its own way)
  // and the point links, whose order is compared.
  const auto expectAlike = [](const BCntElement* p, const BCntElement* q) {
    for (int k = 0; p || q; p = p->next, q = q->next, ++k) {
      SCOPED_TRACE(k);
      ASSERT_TRUE(p && q);
      EXPECT_EQ(p->kind, q->kind);
      EXPECT_EQ(p->arcDir, q->arcDir);
      for (auto f : {&BCntElement::x, &BCntElement::y, &BCntElement::cx, &BCntElement::cy,
                     &BCntElement::radius, &BCntElement::cumLength})
        EXPECT_EQ(Bits(p->*f), Bits(q->*f));
      EXPECT_EQ(p->segLink1, q->segLink1);
      EXPECT_EQ(p->segLink2, q->segLink2);
      EXPECT_EQ(p->prev == nullptr, q->prev == nullptr);
    }
  };
  // Segment links told apart by the element they came with (never followed).
  const auto markLinks = [](BCntElement* chain) {
    std::uintptr_t k = 0;
    for (BCntElement* e = chain->next; e; e = e->next, ++k) {
      e->segLink1 = reinterpret_cast<void*>(0x1000 + 16 * k);
      e->segLink2 = reinterpret_cast<void*>(0x2000 + 16 * k);
    }
  };
  for (Turn how : {kGeneral, kArcWalk, kLineWalk}) {
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "turn " << how << " case " << i);
      const std::vector<Step>& steps = cases[i].steps;
      bool lines = true;
      for (const Step& s : steps) lines = lines && s.arcDir == 0;
      if (how == kLineWalk && !lines) continue;
      const double x0 = cases[i].x0, y0 = cases[i].y0;
      BCntElement* made = MakeChain(x0, y0, steps);
      BCntElement* twice = MakeChain(x0, y0, steps);
      BCntElement* once = MakeChain(x0, y0, steps);
      markLinks(made);
      markLinks(twice);
      MeasureElements(made);
      // The chain made backwards: each step's arc leads from its end back to
      // the point before it.
      std::vector<Step> back;
      for (size_t k = steps.size(); k-- > 0;) {
        const Step& s = steps[k];
        const double x = k > 0 ? steps[k - 1].x : x0, y = k > 0 ? steps[k - 1].y : y0;
        back.push_back(s.arcDir ? A(x, y, s.cx, s.cy, -s.arcDir) : L(x, y));
      }
      BCntElement* backwards = MakeChain(steps.back().x, steps.back().y, back);
      MeasureElements(backwards);
      turn(&twice, how);
      turn(&twice, how);
      expectAlike(twice, made);
      turn(&once, how);
      expectAlike(once, backwards);
      for (BCntElement* c : {made, twice, once, backwards}) FreeBCntElements(&c);
    }
  }
}

// A circle of many arcs turns at its top and bottom only: most arcs pass
// neither and are walked without measuring, the few that do place the node
// at the length to it. Arcs of both turns, from a start off the axes, and one
// arc shorter than the accuracy right at the top, which turns nothing.
TEST_F(ChainOpsTest, MonotoneNodesOfCirclesOfManyArcs) {
  struct Case {
    int arcs, dir;
    bool tinyAtTop;
  };
  const Case cases[] = {{3, 1, false},   {8, 1, false},  {100, 1, false},
                        {1000, 1, false}, {100, -1, false}, {1000, -1, false},
                        {100, 1, true}};
  const double r = 50, a0 = 0.3;
  for (const Case& k : cases) {
    std::vector<Step> steps;
    double last = a0;
    for (int i = 1; i <= k.arcs; ++i) {
      const double a = a0 + k.dir * 2 * kPi * i / k.arcs;
      const double top = kPi / 2;
      if (k.tinyAtTop && last < top && a > top) {
        // Up to just short of the top, then over it by less than the accuracy.
        const double b = top - 2e-7 / r;
        steps.push_back(A(r * std::cos(b), r * std::sin(b), 0, 0, k.dir));
        const double c = top + 2e-7 / r;
        steps.push_back(A(r * std::cos(c), r * std::sin(c), 0, 0, k.dir));
      }
      steps.push_back(A(r * std::cos(a), r * std::sin(a), 0, 0, k.dir));
      last = a;
    }
    BCntElement* chain = MakeChain(r * std::cos(a0), r * std::sin(a0), steps);
    MonotoneNode* n = nullptr;
    ASSERT_EQ(MonotonePieces(chain, &n), 0);
    // Counter-clockwise it rises to the top first, clockwise it falls to
    // the bottom; the last node closes the rise or fall it ends in.
    const double firstY = k.dir > 0 ? r : -r;
    const double firstAt = r * (kPi / 2 - k.dir * a0);
    const int firstDir = k.dir > 0 ? 1 : 2;
    ASSERT_NE(n, nullptr) << k.arcs;
    EXPECT_NEAR(n->x, 0, 1e-6) << k.arcs;  // the tiny arc: at its end
    EXPECT_NEAR(n->y, firstY, 1e-9) << k.arcs;
    EXPECT_NEAR(n->position, firstAt, 1e-6) << k.arcs;
    EXPECT_EQ(n->direction, firstDir) << k.arcs;
    ASSERT_NE(n->next, nullptr) << k.arcs;
    EXPECT_NEAR(n->next->y, -firstY, 1e-9) << k.arcs;
    EXPECT_NEAR(n->next->position, firstAt + kPi * r, 1e-6) << k.arcs;
    EXPECT_EQ(n->next->direction, 3 - firstDir) << k.arcs;
    ASSERT_NE(n->next->next, nullptr) << k.arcs;
    EXPECT_EQ(n->next->next->direction, firstDir) << k.arcs;
    EXPECT_EQ(n->next->next->next, nullptr) << k.arcs;
    FreeMonotoneNodes(&n);
    FreeBCntElements(&chain);
  }
}

// Arcs that start or end at the top or bottom of their circle: the walk
// turns exactly where an arc passes an extreme strictly inside the chain,
// whether the arc's chord already shows it not passing them (a quarter arc
// from an extreme) or the arc runs on past one (a tenth over a quarter turn
// from the right, or a little over one from the top), in both turns.
TEST_F(ChainOpsTest, MonotoneNodesOfArcsFromTheExtremes) {
  struct Case {
    double start, sweep;  // in quarter turns, signed by the arcs' turn
    int arcs;
  };
  const Case cases[] = {{0, 4, 4},    {1, 4, 4},   {2, -4, 4},  {3, -4, 4},  {0, 1.1, 1},
                        {0, -1.1, 1}, {1, 1.01, 1}, {1, -1.01, 1}, {3, 2, 2},  {0, 1, 1},
                        {1, 1.1, 1},  {2, 3.3, 3}};
  const double r = 10, q = kPi / 2;
  for (const Case& k : cases) {
    const int dir = k.sweep > 0 ? 1 : -1;
    std::vector<Step> steps;
    for (int i = 1; i <= k.arcs; ++i) {
      const double a = q * (k.start + k.sweep * i / k.arcs);
      steps.push_back(A(r * std::cos(a), r * std::sin(a), 0, 0, dir));
    }
    BCntElement* chain = MakeChain(r * std::cos(q * k.start), r * std::sin(q * k.start), steps);
    MeasureElements(chain);
    // The extremes strictly inside the sweep, in walk order: each ends a
    // rise (the top) or a fall (the bottom); the last node closes the rest.
    struct Node {
      double y, position;
      int direction;
    };
    std::vector<Node> want;
    const double total = std::fabs(k.sweep) * q * r;
    for (int m = -8; m <= 8; ++m) {
      const double at = (2 * m + 1) * q;  // an extreme's angle
      const double along = (at - q * k.start) * dir;
      if (along > 1e-9 && along < std::fabs(k.sweep) * q - 1e-9)
        want.push_back({r * std::sin(at), along * r, std::sin(at) > 0 ? 1 : 2});
    }
    std::sort(want.begin(), want.end(),
              [](const Node& a, const Node& b) { return a.position < b.position; });
    if (!want.empty() && want.back().position < total - 1e-6)
      want.push_back({steps.back().y, total, 3 - want.back().direction});
    MonotoneNode* n = nullptr;
    ASSERT_EQ(MonotonePieces(chain, &n), 0);
    size_t i = 0;
    for (const MonotoneNode* m = n; m; m = m->next, ++i) {
      ASSERT_LT(i, want.size()) << k.start << " " << k.sweep;
      EXPECT_NEAR(m->y, want[i].y, 1e-9) << k.start << " " << k.sweep << " node " << i;
      EXPECT_NEAR(m->position, want[i].position, 1e-6) << k.start << " " << k.sweep << " node " << i;
      EXPECT_EQ(m->direction, want[i].direction) << k.start << " " << k.sweep << " node " << i;
    }
    EXPECT_EQ(i, want.size()) << k.start << " " << k.sweep;
    FreeMonotoneNodes(&n);
    FreeBCntElements(&chain);
  }
}

// A walk lent room makes its first nodes there and allocates only the
// rest, which it frees when it ends: its nodes are those MonotonePieces
// hands out, bit for bit, for room of none, a few and more than enough.
TEST_F(ChainOpsTest, MonotoneWalkInLentRoomMakesTheSameNodes) {
  std::vector<Pt> zigzag;
  for (int i = 0; i < 14; ++i) zigzag.push_back({static_cast<double>(i), i % 2 ? 3.0 : 0.0});
  BCntElement* chain = MakePolyline(zigzag);
  MonotoneNode* want = nullptr;
  ASSERT_EQ(MonotonePieces(chain, &want), 0);
  int count = 0;
  for (const MonotoneNode* m = want; m; m = m->next) ++count;
  ASSERT_GT(count, 8);
  const long live = ContourLiveBlocks();
  for (int roomSize : {0, 1, 5, count, count + 4}) {
    SCOPED_TRACE(testing::Message() << "room " << roomSize);
    std::vector<MonotoneNode> room(static_cast<size_t>(roomSize) + 1);
    {
      MonotoneWalk walk(chain, room.data(), roomSize);
      for (const BCntElement* e = chain->next; e; e = e->next) ASSERT_TRUE(walk.Step(e));
      const MonotoneNode* got = nullptr;
      ASSERT_EQ(walk.Finish(&got), 0);
      EXPECT_EQ(ContourLiveBlocks() - live, std::max(0, count - roomSize));
      const MonotoneNode* w = want;
      for (int i = 0; got || w; ++i, got = got->next, w = w->next) {
        ASSERT_TRUE(got && w) << "node " << i;
        EXPECT_EQ(got == room.data() + i, i < roomSize) << "node " << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got->x), std::bit_cast<std::uint64_t>(w->x));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got->y), std::bit_cast<std::uint64_t>(w->y));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got->position),
                  std::bit_cast<std::uint64_t>(w->position));
        EXPECT_EQ(got->direction, w->direction);
        EXPECT_EQ(got->chain, w->chain);
      }
    }
    EXPECT_EQ(ContourLiveBlocks(), live);
  }
  FreeMonotoneNodes(&want);
  FreeBCntElements(&chain);
}

TEST_F(ChainOpsTest, FrameMovesAreInverse) {
  BCntElement* c = MakeChain(1, 0, {A(-1, 0, 0, 0, 1), L(3, 4)});
  double s = std::sin(0.3), co = std::cos(0.3);
  ElementsToFrame(c, 2, 1, s, co);
  ElementsFromFrame(c, 2, 1, s, co);
  EXPECT_NEAR(c->next->x, -1, 1e-12);
  EXPECT_NEAR(c->next->cx, 0, 1e-12);
  EXPECT_NEAR(c->next->next->y, 4, 1e-12);
  FreeBCntElements(&c);
}

TEST_F(ChainOpsTest, MonotoneNodesOfSquareAndCircle) {
  BCnt* sq = MakeRect(0, 0, 1, 1);
  MonotoneNode* n = nullptr;
  ASSERT_EQ(MonotonePieces(sq->first, &n), 0);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->x, 0);
  EXPECT_EQ(n->y, 1);
  EXPECT_EQ(n->position, 3);
  EXPECT_EQ(n->direction, 1);
  ASSERT_NE(n->next, nullptr);
  EXPECT_EQ(n->next->position, 4);
  EXPECT_EQ(n->next->direction, 2);
  EXPECT_EQ(n->next->next, nullptr);
  FreeMonotoneNodes(&n);
  BCntElement* rising = MakePolyline({{0, 0}, {1, 1}, {2, 3}});
  ASSERT_EQ(MonotonePieces(rising, &n), 0);
  EXPECT_EQ(n, nullptr);
  // A circle of two halves turns at its top and bottom.
  BCnt* circle = MakeCircle(0, 0, 1, 1);
  ASSERT_EQ(MonotonePieces(circle->first, &n), 0);
  ASSERT_NE(n, nullptr);
  EXPECT_NEAR(n->y, 1, 1e-12);
  EXPECT_EQ(n->direction, 1);
  EXPECT_NEAR(n->next->y, -1, 1e-12);
  FreeMonotoneNodes(&n);
  // The range form appends after the list given and starts with a 0 node.
  MonotoneNode* list = nullptr;
  ASSERT_EQ(MonotonePiecesOfRange(sq->first, 1.5, 3.5, &list), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->direction, 0);
  EXPECT_EQ(list->chain, nullptr);
  EXPECT_DOUBLE_EQ(list->y, 0.5);
  ASSERT_EQ(MonotonePiecesOfRange(sq->first, 3.5, 3.5, &list), 0);  // empty range: unchanged
  FreeMonotoneNodes(&list);
  FreeBCntElements(&rising);
  FreeBCntList(&circle);
  FreeBCntList(&sq);
}

}  // namespace

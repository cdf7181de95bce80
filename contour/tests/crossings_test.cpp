#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "arc_crossings.h"
#include "geom_util.h"
#include "test_util.h"
#include "crossings.h"

namespace {

using CrossingsTest = EngineTest;

BCntElement Arc(double ex, double ey, double cx, double cy, int dir) {
  return ArcElement(ex, ey, cx, cy, dir);
}

struct LineCase {
  const char* name;
  double c[4];
  int code;
  double x1, y1, x2, y2;
};

TEST_F(CrossingsTest, SegmentPairs) {
  // Segment 1 runs from (0, 0) to (10, 0).
  const LineCase cases[] = {
      {"X crossing", {5, -5, 5, 5}, 1, 5, 0, 0, 0},
      {"through the start", {0, -5, 0, 5}, 1, 0, 0, 0, 0},
      {"ending at the far end", {10, -5, 10, 5}, 0, 0, 0, 0, 0},
      {"segment ending on the other", {5, 5, 5, 0}, 1, 5, 0, 0, 0},
      {"slanted at the end", {9, -5, 11, 5}, 1, 10, 0, 0, 0},
      {"collinear overlap", {5, 0, 20, 0}, 3, 5, 0, 10, 0},
      {"collinear apart", {12, 0, 20, 0}, 0, 0, 0, 0, 0},
      {"parallel", {0, 1, 10, 1}, 0, 0, 0, 0, 0},
      {"short on the other", {4, 0, 4 + 1e-9, 0}, 1, 4, 0, 0, 0},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    int code = CrossLines(0, 0, 10, 0, c.c[0], c.c[1], c.c[2], c.c[3], &x1, &y1, &x2, &y2);
    EXPECT_EQ(code, c.code);
    if (code >= 1) {
      EXPECT_NEAR(x1, c.x1, 1e-9);
      EXPECT_NEAR(y1, c.y1, 1e-9);
    }
    if (code == 3) {
      EXPECT_NEAR(x2, c.x2, 1e-9);
      EXPECT_NEAR(y2, c.y2, 1e-9);
    }
  }
  double x1, y1, x2, y2;
  EXPECT_EQ(CrossLines(4, 0, 4, 0, 0, 0, 10, 0, &x1, &y1, &x2, &y2), 1);  // first one short
  EXPECT_EQ(x1, 4);
}

// A segment shorter than the ninth counts as its start point; one that is
// shorter in each coordinate but not in all is crossed as a segment.
TEST_F(CrossingsTest, ShortSecondSegmentCountsAsItsStart) {
  const double tn = gEngineTol.tolNinth;
  struct Case {
    const char* name;
    double h;  // half the second segment's extent in each coordinate
    bool asStart;
  } const cases[] = {
      {"shorter than the ninth", 0.3 * tn, true},
      {"short in each coordinate only", 0.4 * tn, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Across the diagonal (0, 0)-(10, 10), centred on (4, 4).
    double x1 = -1, y1 = -1, x2, y2;
    EXPECT_EQ(CrossLines(0, 0, 10, 10, 4 - c.h, 4 + c.h, 4 + c.h, 4 - c.h, &x1, &y1, &x2, &y2), 1);
    EXPECT_EQ(x1 == 4 - c.h && y1 == 4 + c.h, c.asStart);
    EXPECT_NEAR(x1, c.asStart ? 4 - c.h : 4, 1e-12);
  }
}

TEST_F(CrossingsTest, SegmentAndArc) {
  BCntElement half = Arc(-1, 0, 0, 0, 1);  // upper half from (1, 0)
  double x1, y1, x2, y2;
  EXPECT_EQ(CrossLineArc(-2, 0.5, 2, 0.5, 1, 0, &half, &x1, &y1, &x2, &y2), 2);
  EXPECT_LT(x1, x2);  // the point nearer A first
  EXPECT_NEAR(y1, 0.5, 1e-12);
  EXPECT_EQ(CrossLineArc(-2, 0, 2, 0, 1, 0, &half, &x1, &y1, &x2, &y2), 2);  // both ends
  EXPECT_EQ(CrossLineArc(-2, -0.5, 2, -0.5, 1, 0, &half, &x1, &y1, &x2, &y2), 0);
  // Touching at the top: two equal points.
  EXPECT_EQ(CrossLineArc(-2, 1, 2, 1, 1, 0, &half, &x1, &y1, &x2, &y2), 2);
  EXPECT_NEAR(x1, 0, 1e-12);
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(CrossLineArc(-2, 1 + 2 * gEngineTol.tolThird, 2, 1 + 2 * gEngineTol.tolThird, 1, 0,
                         &half, &x1, &y1, &x2, &y2),
            0);
  // Zero-length segment on the arc.
  EXPECT_EQ(CrossLineArc(0, 1, 0, 1, 1, 0, &half, &x1, &y1, &x2, &y2), 1);
  // Full circle arc (start equals end): only end rules can report.
  BCntElement full = Arc(1, 0, 0, 0, 1);
  EXPECT_EQ(CrossLineArc(-2, 0.5, 2, 0.5, 1, 0, &full, &x1, &y1, &x2, &y2), 0);
}

struct ArcCase {
  const char* name;
  double s1x, s1y;
  BCntElement a1;
  double s2x, s2y;
  BCntElement a2;
  int code;
};

TEST_F(CrossingsTest, ArcPairs) {
  const ArcCase cases[] = {
      {"equal arcs", 1, 0, Arc(-1, 0, 0, 0, 1), 1, 0, Arc(-1, 0, 0, 0, 1), 5},
      {"arc and its reverse", 1, 0, Arc(-1, 0, 0, 0, 1), -1, 0, Arc(1, 0, 0, 0, -1), 5},
      {"halves same direction", 1, 0, Arc(-1, 0, 0, 0, 1), -1, 0, Arc(1, 0, 0, 0, 1), 4},
      {"halves opposite", 1, 0, Arc(-1, 0, 0, 0, 1), 1, 0, Arc(-1, 0, 0, 0, -1), 4},
      {"quarters overlapping by half", 1, 0, Arc(0, 1, 0, 0, 1), std::sqrt(0.5), std::sqrt(0.5),
       Arc(-std::sqrt(0.5), std::sqrt(0.5), 0, 0, 1), 3},
      {"end to start", 1, 0, Arc(0, 1, 0, 0, 1), 0, 1, Arc(-1, 0, 0, 0, 1), 1},
      {"concentric radii differ", 1, 0, Arc(-1, 0, 0, 0, 1), 2, 0, Arc(-2, 0, 0, 0, 1), 0},
      {"two crossings, one on both", 1, 0, Arc(-1, 0, 0, 0, 1), 2, 0, Arc(0, 0, 1, 0, 1), 1},
      {"touching outside", 1, 0, Arc(-1, 0, 0, 0, -1), 3, 0, Arc(1, 0, 2, 0, -1), 1},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_EQ(CrossArcArc(c.s1x, c.s1y, &c.a1, c.s2x, c.s2y, &c.a2, &x1, &y1, &x2, &y2), c.code);
  }
  double x1, y1, x2, y2;
  BCntElement q1 = Arc(0, 1, 0, 0, 1);
  BCntElement q2 = Arc(-std::sqrt(0.5), std::sqrt(0.5), 0, 0, 1);
  ASSERT_EQ(CrossArcArc(1, 0, &q1, std::sqrt(0.5), std::sqrt(0.5), &q2, &x1, &y1, &x2, &y2), 3);
  EXPECT_NEAR(x1, std::sqrt(0.5), 1e-12);  // overlap in arc 1's direction
  EXPECT_NEAR(x2, 0, 1e-12);
  EXPECT_NEAR(y2, 1, 1e-12);
  // Tiny arcs whose starts coincide.
  BCntElement t1 = Arc(1e-7, 0, 0, -1, 1), t2 = Arc(0, 1e-7, -1, 0, 1);
  EXPECT_EQ(CrossArcArc(0, 0, &t1, 0, 0, &t2, &x1, &y1, &x2, &y2), 1);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, 0);
  // Externally touching circles: touching point first.
  BCntElement lower = Arc(-1, 0, 0, 0, -1), other = Arc(1, 0, 2, 0, -1);
  ASSERT_EQ(CrossArcArc(1, 0, &lower, 3, 0, &other, &x1, &y1, &x2, &y2), 1);
  EXPECT_NEAR(x1, 1, 1e-9);
}

// The crossing of arcs over a run of pairs answers as CrossArcArc does, bit
// for bit, while the pairs' circles change from pair to pair and back: the
// arcs of one circle meet those of two others, each arc named by its record
// throughout, and the pairs of the table above come in between.
TEST_F(CrossingsTest, ArcRunAnswersAsEachPairAlone) {
  using cgeom::kPi;
  using cgeom::SameBits;
  struct RunArc {
    double sx, sy;
    BCntElement e;
  };
  std::vector<RunArc> arcs;
  // Quarters of four circles, and a half: the first crosses the second and
  // the third, which come one after the other, and holds the last, which
  // shares the second's centre.
  const double centre[4][3] = {
      {0, 0, 1}, {0.37, 0.23, 1}, {-0.5, -0.4, 0.8}, {0.37, 0.23, 0.5}};
  for (const auto& c : centre)
    for (int q = 0; q < 4; ++q) {
      // Every other quarter runs clockwise, from its far end back.
      const bool ccw = q % 2 == 0;
      const double from = (ccw ? q : q + 1) * kPi / 2, to = (ccw ? q + 1 : q) * kPi / 2;
      arcs.push_back({c[0] + c[2] * std::cos(from), c[1] + c[2] * std::sin(from),
                      Arc(c[0] + c[2] * std::cos(to), c[1] + c[2] * std::sin(to), c[0], c[1],
                          ccw ? 1 : -1)});
    }
  arcs.push_back({0.37 - 1, 0.23, Arc(0.37 + 1, 0.23, 0.37, 0.23, 1)});
  // The table's arcs: short ones, arcs of one circle, touching circles.
  BCntElement t1 = Arc(1e-7, 0, 0, -1, 1), t2 = Arc(0, 1e-7, -1, 0, 1);
  arcs.push_back({0, 0, t1});
  arcs.push_back({0, 0, t2});
  arcs.push_back({1, 0, Arc(-1, 0, 0, 0, -1)});
  arcs.push_back({3, 0, Arc(1, 0, 2, 0, -1)});
  ArcCrossings run;
  int pairs = 0, found = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i0 = 0; i0 < arcs.size(); ++i0)
      for (size_t j = 0; j < arcs.size(); ++j) {
        // Each arc in turn against all, the partners' circles alternating;
        // from the second circle on, whose first partners cross it at an
        // angle, so that the first meeting kept is one to keep.
        const size_t i = (i0 + 4) % arcs.size();
        RunArc& a = arcs[i];
        RunArc& b = arcs[pass ? arcs.size() - 1 - j : j];
        if (&a == &b) continue;
        double w[4] = {-7, -7, -7, -7}, r[4] = {-7, -7, -7, -7};
        const int want = CrossArcArc(a.sx, a.sy, &a.e, b.sx, b.sy, &b.e, &w[0], &w[1], &w[2], &w[3]);
        const int got =
            run.Cross(a.sx, a.sy, &a.e, &a, b.sx, b.sy, &b.e, &b, &r[0], &r[1], &r[2], &r[3]);
        SCOPED_TRACE(testing::Message() << "pass " << pass << ", arcs " << i << " and " << j);
        ASSERT_EQ(got, want);
        const int slots = want <= 0 ? 0 : want == 1 ? 2 : 4;
        for (int k = 0; k < slots; ++k) EXPECT_TRUE(SameBits(r[k], w[k])) << k;
        ++pairs;
        found += want >= 1;
      }
  EXPECT_GT(found, 16);  // the circles cross on the arcs now and then
  EXPECT_EQ(pairs, 2 * 21 * 20);
}

}  // namespace

namespace {

struct JoinCase {
  const char* name;
  double ax, ay;      // the segment runs from here to the arc's start (1, 0)
  double ex, ey;      // the arc's end
  double cx, cy;      // its centre
  bool joinOnly;
};

}  // namespace

// A segment meets the arc that starts at its end only there when the line
// runs on tangent into it; whenever the line may cut the circle a second
// time, or touches it away from the join, the answer is no.
TEST_F(CrossingsTest, LineMeetsArcOnlyAtJoin) {
  const double tt = gEngineTol.tolThird;
  const JoinCase cases[] = {
      {"tangent join", 1, -3, -1, 0, 0, 0, true},
      {"line cutting back through the arc", -0.5, 1.5, -1, 0, 0, 0, false},
      {"line into the arc at an angle", 0, -3, -1, 0, 0, 0, false},
      {"nearly tangent, cutting twice", 1 - 3 * std::sin(0.01), -3 * std::cos(0.01), -1, 0, 0, 0,
       false},
      {"segment shorter than the ninth", 1, -1e-8, -1, 0, 0, 0, false},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    BCntElement arc = Arc(c.ex, c.ey, c.cx, c.cy, 1);
    double length = -1;
    EXPECT_EQ(LineMeetsArcOnlyAtJoin(c.ax, c.ay, 1, 0, &arc, 0.25 * gEngineTol.tolAccuracy,
                                     &length),
              c.joinOnly);
    EXPECT_EQ(length, std::hypot(1 - c.ax, 0 - c.ay));
    // The length measured already gives the same answer; a length below the
    // ninth, read in its place, is crossed in full.
    EXPECT_EQ(LineMeetsArcOnlyAtJoin(c.ax, c.ay, 1, 0, &arc, 0.25 * gEngineTol.tolAccuracy,
                                     nullptr, length),
              c.joinOnly);
    EXPECT_FALSE(LineMeetsArcOnlyAtJoin(c.ax, c.ay, 1, 0, &arc, 0.25 * gEngineTol.tolAccuracy,
                                        nullptr, 0.0));
    if (!c.joinOnly) continue;
    // What the crossing reports then lies within the bound of the join.
    double x1 = 9, y1 = 9, x2 = 9, y2 = 9;
    int k = CrossLineArc(c.ax, c.ay, 1, 0, 1, 0, &arc, &x1, &y1, &x2, &y2);
    if (k >= 1) {
      EXPECT_LT(std::hypot(x1 - 1, y1), 0.25 * gEngineTol.tolAccuracy);
    }
    if (k >= 2) {
      EXPECT_LT(std::hypot(x2 - 1, y2), 0.25 * gEngineTol.tolAccuracy);
    }
  }
  // A line touching a circle far from where the segment ends: the touching
  // point lies on the segment and the arc, so it is reported and the answer
  // is no. The segment runs along y = 1 over the top of the unit circle to
  // (3, 1), where an arc about (0, 0) through the top would have to start;
  // the arc's radius is taken from its end, so the element is built by hand.
  BCntElement over = Arc(-1, 0, 0, 0, 1);
  over.radius = 1;
  EXPECT_FALSE(LineMeetsArcOnlyAtJoin(-3, 1, 3, 1, &over, 0.25 * gEngineTol.tolAccuracy));
  // A circle out of reach of the line: nothing is reported at all.
  BCntElement away = Arc(1, 10, 0, 9, 1);
  EXPECT_TRUE(LineMeetsArcOnlyAtJoin(-3, 1, 3, 1, &away, 0.25 * gEngineTol.tolAccuracy));
  // An arc smaller than the third is always crossed in full.
  BCntElement tiny = Arc(1 - tt, 0.5 * tt, 1 - 0.5 * tt, 0, 1);
  EXPECT_FALSE(LineMeetsArcOnlyAtJoin(1, -3, 1, 0, &tiny, 0.25 * gEngineTol.tolAccuracy));
}

// Two segments joined end to start meet only there unless the second runs
// back along the first; too short a segment is always crossed in full.
TEST_F(CrossingsTest, LinesMeetOnlyAtJoin) {
  const double within = 0.25 * gEngineTol.tolAccuracy;
  const struct {
    const char* name;
    double cx, cy;  // the second segment runs from (1, 0) to here
    bool joinOnly;
  } cases[] = {
      {"right angle", 1, 2, true},
      {"running straight on", 3, 0, true},
      {"turning back at an acute angle", -1, 0.5, true},
      {"running back along the first", 0.5, 0, false},
      {"second shorter than the ninth", 1 + 1e-8, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double length = 0;
    EXPECT_EQ(LinesMeetOnlyAtJoin(-1, 0, 1, 0, c.cx, c.cy, within, &length), c.joinOnly);
    EXPECT_EQ(length, 2);
    if (!c.joinOnly) continue;
    // What the crossing reports then lies within the bound of the join.
    double x1 = 9, y1 = 9, x2 = 9, y2 = 9;
    int k = CrossLines(-1, 0, 1, 0, 1, 0, c.cx, c.cy, &x1, &y1, &x2, &y2);
    EXPECT_LE(k, 1);
    if (k == 1) {
      EXPECT_LT(std::hypot(x1 - 1, y1), within);
    }
  }
}

// Two segments joined at a corner of at most a right angle are crossed to no
// point at all, which the test tells without the first segment's root; a
// sharper turn, a short segment, or segments so long beside the ninth that
// the crossing's rounding reaches it are left to the full crossing.
TEST_F(CrossingsTest, LinesRunOnPastJoin) {
  const double tn = gEngineTol.tolNinth, nan = std::nan("");
  const struct {
    const char* name;
    double ax, ay, bx, by, cx, cy;
    bool runOn;
  } cases[] = {
      {"running straight on", -1, 0, 1, 0, 3, 0, true},
      {"a slight turn", -1, 0, 1, 0, 3, 0.1, true},
      {"a right angle", -1, 0, 1, 0, 1, 2, true},
      {"far out, where the differences are exact", 1e9, 0, 1e9 + 2, 0, 1e9 + 2, 2, true},
      {"turning back past a right angle", -1, 0, 1, 0, 0.9, 2, false},
      {"running back along the first", -1, 0, 1, 0, 0.5, 0, false},
      {"first under twice the ninth", 1 - 1.5 * tn, 0, 1, 0, 3, 0, false},
      {"second under the ninth", -1, 0, 1, 0, 1 + 0.5 * tn, 0, false},
      {"long beside the ninth", 0, 0, 2e9, 0, 4e9, 0, false},
      {"not a number", -1, 0, 1, 0, nan, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool runOn = LinesRunOnPastJoin(c.ax, c.ay, c.bx, c.by, c.cx, c.cy);
    EXPECT_EQ(runOn, c.runOn);
    double x1, y1, x2, y2;
    const int k = CrossLines(c.ax, c.ay, c.bx, c.by, c.bx, c.by, c.cx, c.cy, &x1, &y1, &x2, &y2);
    // Where the test holds, the crossing finds nothing.
    if (runOn) {
      EXPECT_EQ(k, 0);
    }
  }
  // Right-angle corners, the turn the test takes at its limit, in every
  // direction, ever longer and further out: with long segments the
  // crossing's rounding comes to the ninth and it may report the join,
  // which the test must leave to it.
  int reported = 0, runOn = 0;
  for (int i = 0; i < 4000; ++i) {
    const double t = 0.0123 * i, ux = std::cos(t), uy = std::sin(t);
    const double s = std::ldexp(1.0 + 0.001 * (i % 997), 10 + i % 25);
    const double ax = 0.37 * s * (i % 3), ay = -0.21 * s * (i % 5);
    const double bx = ax + 3 * s * ux, by = ay + 3 * s * uy;
    const double cx = bx - 2 * s * uy, cy = by + 2 * s * ux;
    double x1, y1, x2, y2;
    const int k = CrossLines(ax, ay, bx, by, bx, by, cx, cy, &x1, &y1, &x2, &y2);
    reported += k > 0;
    if (LinesRunOnPastJoin(ax, ay, bx, by, cx, cy)) {
      ++runOn;
      EXPECT_EQ(k, 0) << i;
    }
  }
  EXPECT_GT(reported, 0);
  EXPECT_GT(runOn, 1000);
}

// An arc meets the segment that starts at its end only there when the line
// leaves it on tangent; a line that cuts back through the arc, or leaves it
// at an angle (cutting the circle a second time), is crossed in full. The
// arc runs from (1, 0) a quarter turn about (0, 0) to (0, 1), where the
// segment starts.
TEST_F(CrossingsTest, ArcMeetsLineOnlyAtJoin) {
  const double within = 0.25 * gEngineTol.tolAccuracy;
  const struct {
    const char* name;
    double bx, by;  // the segment's end
    bool joinOnly;
  } cases[] = {
      {"tangent join", -3, 1, true},
      {"line cutting back through the arc", 1.5, -0.3, false},
      {"line leaving at an angle", -1, 2, false},
      {"segment shorter than the ninth", -1e-8, 1, false},
  };
  BCntElement arc = Arc(0, 1, 0, 0, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double length = -1;
    EXPECT_EQ(ArcMeetsLineOnlyAtJoin(1, 0, &arc, c.bx, c.by, within, &length), c.joinOnly);
    // The segment's length, as the test of the segment with what follows
    // it measures it.
    EXPECT_EQ(length, std::hypot(c.bx - 0, c.by - 1));
    if (!c.joinOnly) continue;
    // What the crossing reports then lies within the bound of the join.
    double x1 = 9, y1 = 9, x2 = 9, y2 = 9;
    int k = CrossLineArc(0, 1, c.bx, c.by, 1, 0, &arc, &x1, &y1, &x2, &y2);
    if (k >= 1) {
      EXPECT_LT(std::hypot(x1, y1 - 1), within);
    }
    if (k >= 2) {
      EXPECT_LT(std::hypot(x2, y2 - 1), within);
    }
  }
}

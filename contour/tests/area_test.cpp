#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "geom_util.h"
#include "test_util.h"
#include "cut.h"
#include "area_internal.h"
#include "point_relations_internal.h"

namespace {

using AreaTest = EngineTest;
constexpr double kPi = 3.14159265358979323846;

TEST_F(AreaTest, SquareBothWays) {
  for (bool ccw : {true, false}) {
    SCOPED_TRACE(ccw);
    BCnt* sq = MakeRect(0, 0, 1, 1, ccw);
    EXPECT_NEAR(PieceSignedArea(sq->first, 0, 4, 7.5), ccw ? -1 : 1, 1e-12);
    EXPECT_EQ(ContourOrientation(sq->first), ccw ? 1 : -1);
    double a, cx, cy, iy, ix;
    ContourAreaCentroid(sq, &a, &cx, &cy, &iy, &ix);
    EXPECT_NEAR(a, 1, 1e-12);
    EXPECT_NEAR(cx, 0.5, 1e-12);
    EXPECT_NEAR(cy, 0.5, 1e-12);
    EXPECT_NEAR(iy, 1.0 / 12, 1e-12);
    EXPECT_NEAR(ix, 1.0 / 12, 1e-12);
    FreeBCntList(&sq);
  }
}

// The orientation is the sign of the chain's area as PieceSignedArea works
// it out, whether that sign is sure beforehand or the area is worked out:
// random closed chains of lines and arcs (of both turns, some of more than
// half a turn) at several sizes and distances from the origin, slivers of
// next to no area, figure eights whose halves cancel, and circles of arcs.
TEST_F(AreaTest, OrientationIsTheSignOfTheArea) {
  std::mt19937 rng(91);
  std::uniform_real_distribution<double> unit(-1, 1);
  struct Case {
    double size, offset;
    int shape;  // 0 random, 1 sliver, 2 figure eight, 3 circle of arcs
  };
  const Case cases[] = {{1, 0, 0},   {1e-3, 0, 0}, {1e3, 0, 0}, {10, 1e4, 0}, {1, 0, 1},
                        {1e3, 5, 1}, {1, 0, 2},    {50, 3, 2},  {100, 0, 3}, {1e-2, 7, 3}};
  for (const Case& k : cases) {
    for (int run = 0; run < 60; ++run) {
      std::vector<Pt> pts;
      const int n = 3 + static_cast<int>((unit(rng) + 1) * 10);
      for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        double x = unit(rng), y = unit(rng);
        if (k.shape == 1) y = 1e-9 * y + 1e-3 * x;  // nearly on a line
        if (k.shape == 2) {  // over a lemniscate: its two loops cancel
          x = std::sin(t) + 1e-7 * x;
          y = std::sin(t) * std::cos(t) + 1e-7 * y;
        }
        if (k.shape == 3) {
          x = std::cos(t);
          y = std::sin(t);
        }
        pts.push_back({k.offset + k.size * x, k.offset + k.size * y});
      }
      pts.push_back(pts.front());
      std::vector<Step> steps;
      for (size_t i = 1; i < pts.size(); ++i) {
        const Pt a = pts[i - 1], b = pts[i];
        const bool arc = k.shape == 3 || unit(rng) > 0;
        if (!arc) {
          steps.push_back(L(b.x, b.y));
          continue;
        }
        // The centre on the chord's bisector, either side, near or far.
        const double f = k.shape == 3 ? 0 : 2 * unit(rng);
        const double cx = (a.x + b.x) / 2 - f * (b.y - a.y), cy = (a.y + b.y) / 2 + f * (b.x - a.x);
        const int dir = k.shape == 3 ? 1 : (unit(rng) > 0 ? 1 : -1);
        steps.push_back(A(b.x, b.y, k.shape == 3 ? k.offset : cx, k.shape == 3 ? k.offset : cy,
                          dir));
      }
      BCntElement* chain = MakeChain(pts.front().x, pts.front().y, steps);
      const int o = ContourOrientation(chain);
      if (o != 0) {
        double xmin, ymin, xmax, ymax;
        ElementsExtents(chain, &xmin, &ymin, &xmax, &ymax);
        const double L = LastElement(chain)->cumLength;
        EXPECT_EQ(o, PieceSignedArea(chain, 0, L, ymin) > 0 ? -1 : 1)
            << "shape " << k.shape << " size " << k.size << " run " << run;
      }
      FreeBCntElements(&chain);
    }
  }
}

TEST_F(AreaTest, CircleOfTwoHalfArcs) {
  const double r = 2;
  for (int dir : {1, -1}) {
    SCOPED_TRACE(dir);
    BCnt* c = MakeCircle(3, -1, r, dir);
    double L = LastElement(c->first)->cumLength;
    EXPECT_NEAR(PieceSignedArea(c->first, 0, L, c->ymin), -dir * kPi * r * r, 1e-9);
    EXPECT_EQ(ContourOrientation(c->first), dir);
    double a, cx, cy, iy, ix;
    ContourAreaCentroid(c, &a, &cx, &cy, &iy, &ix);
    EXPECT_NEAR(a, kPi * r * r, 1e-9);
    EXPECT_NEAR(cx, 3, 1e-9);
    EXPECT_NEAR(cy, -1, 1e-9);
    EXPECT_NEAR(iy, kPi * r * r * r * r / 4, 1e-9);
    EXPECT_NEAR(ix, kPi * r * r * r * r / 4, 1e-9);
    FreeBCntList(&c);
  }
}

// The area alone is the area of the full moments to the bit: contours of
// lines and of arcs both ways, a sliver below the area tolerance, a point.
TEST_F(AreaTest, AreaAloneIsTheAreaOfTheMoments) {
  std::vector<BCnt*> cases = {
      MakeRect(0.1, 0.3, 7.7, 2.9, true), MakeRect(-3, -1, 0.5, 0.25, false),
      MakeCircle(3.3, -1.7, 2.9, 1), MakeCircle(-0.4, 5, 0.6, -1),
      MakeContour(MakeChain(0, 0, {L(10, 0), A(10, 10, 10, 5, 1), L(3, 10), A(0, 7, 3, 7, 1),
                                   L(0, 0)})),
      MakeContour(MakeChain(0, 0, {L(4, 0), L(2, 1e-13), L(0, 0)})),
      MakeContour(MakePolyline({{1, 1}}))};
  std::vector<Pt> ellipse;
  for (int k = 0; k <= 37; ++k)
    ellipse.push_back({7.3 * std::cos(k * 2 * kPi / 37) + 1.9, 3.1 * std::sin(k * 2 * kPi / 37)});
  ellipse.back() = ellipse.front();
  cases.push_back(MakeContour(MakePolyline(ellipse)));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    double a, cx, cy, iy, ix;
    ContourAreaCentroid(cases[i], &a, &cx, &cy, &iy, &ix);
    EXPECT_EQ(ContourArea(cases[i]), a);
    EXPECT_EQ(std::signbit(ContourArea(cases[i])), std::signbit(a));
    FreeBCntList(&cases[i]);
  }
  EXPECT_EQ(ContourArea(nullptr), 0);
}

// A piece's end points placed already inside arcs (as a piece's build notes
// them) give its area to the bit; they are taken, not placed again, at both
// ends and over the start of a closed chain.
TEST_F(AreaTest, PieceAreaTakesKnownEndsBitForBit) {
  BCnt* c = MakeCircle(3, -2, 5, 1);  // two half arcs
  const BCntElement* chain = c->first;
  const double L = c->last->cumLength;
  const double cases[][2] = {{1.3, 6.2}, {2.0, 2.5}, {9.1, 3.7}, {L - 0.4, 0.9}};
  for (const auto& [a, b] : cases) {
    SCOPED_TRACE(testing::Message() << a << " to " << b);
    double ax, ay, bx, by;
    BCntElement *ea = nullptr, *eb = nullptr;
    PointAtLengthFrom(chain, nullptr, a, &ax, &ay, &ea);
    PointAtLengthFrom(chain, nullptr, b, &bx, &by, &eb);
    const double plain = PieceSignedAreaFrom(chain, nullptr, a, b, -7);
    ArcPointsKnown known;
    known.Add(ea, a, ax, ay);
    known.Add(eb, b, bx, by);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(PieceSignedAreaFrom(chain, nullptr, a, b, -7, &known)),
              std::bit_cast<std::uint64_t>(plain));
    for (int end = 0; end < 2; ++end) {  // a point moved off shows it was taken
      ArcPointsKnown moved;
      moved.Add(ea, a, ax + (end == 0 ? 0.25 : 0), ay);
      moved.Add(eb, b, bx + (end == 1 ? 0.25 : 0), by);
      EXPECT_NE(PieceSignedAreaFrom(chain, nullptr, a, b, -7, &moved), plain) << "end " << end;
    }
  }
  FreeBCntList(&c);
}

// An arc part of more than half a turn is cut where it passes the circle's
// leftmost or rightmost point, the other of the two lying beyond its end
// (and a chord no longer than the end's), so that each sub-arc's term holds.
// Pieces from the arc's start and from inside it, both ways round, against
// the integral of (y - yref) dx along the arc.
TEST_F(AreaTest, LongArcPartsCutAtTheAxisPointsTheyPass) {
  struct Case {
    double t1, t2;  // the arc's angles, in degrees, from start to end
    int dir;
    double from;  // the piece's start along the arc
  };
  const Case cases[] = {{-100, 120, 1, 0},   {-100, 120, 1, 0.4}, {80, 300, 1, 0},
                        {80, 300, 1, 0.3},   {100, -120, -1, 0},  {100, -120, -1, 0.5},
                        {-80, -300, -1, 0},  {-80, -300, -1, 0.2}};
  const double r = 2, cx = 1.5, cy = -0.5, yref = -4;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t1 << " to " << c.t2 << " from " << c.from);
    const double a1 = c.t1 * kPi / 180, a2 = c.t2 * kPi / 180;
    BCntElement* chain =
        MakeChain(cx + r * std::cos(a1), cy + r * std::sin(a1),
                  {A(cx + r * std::cos(a2), cy + r * std::sin(a2), cx, cy, c.dir), L(cx, cy)});
    const double len = chain->next->cumLength;
    ASSERT_NEAR(len, r * std::fabs(a2 - a1), 1e-9);
    const double s = a1 + c.dir * c.from / r;
    // x = cx + r cos t, y = cy + r sin t: the integral of (y - yref) dx.
    const auto F = [&](double t) {
      return (cy - yref) * r * std::cos(t) - r * r * (t / 2 - std::sin(2 * t) / 4);
    };
    EXPECT_NEAR(PieceSignedArea(chain, c.from, len, yref), F(a2) - F(s), 1e-9);
    FreeBCntElements(&chain);
  }
}

// An arc of less than half a turn that passes one of its circle's leftmost
// and rightmost points, the other lying beyond its end, takes its area as
// two parts cut at the point it passes, to the bit: the term of a part is
// its chord's trapezoid less the segment between chord and arc.
TEST_F(AreaTest, ShortArcsCutAtTheAxisPointTheyPassOnly) {
  struct Case {
    double t1, t2;  // the arc's angles, in degrees, from start to end
    int dir;
    bool left;  // whether the point passed is the leftmost (else the rightmost)
  };
  const Case cases[] = {{260, 170, -1, true}, {30, -50, -1, false}, {175, 190, 1, true},
                        {-4, 1, 1, false},    {110, 230, 1, true},   {-30, 40, 1, false},
                        {250, 160, -1, true}, {20, -60, -1, false},  {95, 200, 1, true}};
  const double cx = 0.5, cy = 2.25, yref = -3;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t1 << " to " << c.t2);
    const double a1 = c.t1 * kPi / 180, a2 = c.t2 * kPi / 180;
    BCntElement* chain = MakeChain(cx + 1.75 * std::cos(a1), cy + 1.75 * std::sin(a1),
                                   {A(cx + 1.75 * std::cos(a2), cy + 1.75 * std::sin(a2), cx,
                                      cy, c.dir)});
    const BCntElement* e = chain->next;
    const double sx = chain->x, sy = chain->y, ex = e->x, ey = e->y, r = e->radius;
    const auto term = [&](double ax, double ay, double bx, double by) {
      const double t = (bx - ax) * ((ay + by) / 2 - yref);
      const double d = cgeom::Dist(ax, ay, bx, by), th = std::asin(d / (2 * r));
      return t - c.dir * r * (th * r - std::cos(th) * d / 2);
    };
    const double px = c.left ? e->cx - r : e->cx + r;
    double qx, qy;
    PointAlongArc(sx, sy, e, ArcLengthBetween(sx, sy, px, e->cy, e), &qx, &qy);
    const double got = PieceSignedArea(chain, 0, e->cumLength, yref);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got),
              std::bit_cast<std::uint64_t>(term(sx, sy, qx, qy) + term(qx, qy, ex, ey)));
    // (Uncut, the arc's one term comes out otherwise.)
    EXPECT_NE(std::bit_cast<std::uint64_t>(got),
              std::bit_cast<std::uint64_t>(term(sx, sy, ex, ey)));
    FreeBCntElements(&chain);
  }
}

// An arc of less than half a turn whose leftmost and rightmost points of
// the circle both lie off it (past its end, or behind its start by more than
// the accuracy) is one monotone part, one term to the bit. A point behind
// the start within the accuracy gets a length below it and cuts the part
// there, as any point the part passes.
TEST_F(AreaTest, ArcPartsCutOnlyAtAxisPointsOnThem) {
  struct Case {
    double t1, t2;  // the arc's angles, in degrees, from start to end
    int dir;
    double back;  // how far behind the start the rightmost point lies
  };
  const double r = 100, cx = -3.5, cy = 7.25, yref = -150;
  const Case cases[] = {{4, 60, 1, 0},       {-4, -60, -1, 0},     {176, 120, -1, 0},
                        {93, 170, 1, 0},     {0, 0, 1, 0.15e-6},   {0, 0, 1, 0.55e-6},
                        {0, 0, 1, 0.95e-6},  {0, 0, -1, 0.15e-6},
                        {0, 0, -1, 0.55e-6}, {0, 0, -1, 0.8e-6},   {0, 0, -1, 0.95e-6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t1 << " to " << c.t2 << " back " << c.back);
    // A start `back` along the circle past the rightmost point (for an arc
    // a quarter turn long), or at the angle given.
    const double a1 = c.back > 0 ? c.dir * c.back / r : c.t1 * kPi / 180;
    const double a2 = c.back > 0 ? a1 + c.dir * kPi / 2 : c.t2 * kPi / 180;
    BCntElement* chain = MakeChain(cx + r * std::cos(a1), cy + r * std::sin(a1),
                                   {A(cx + r * std::cos(a2), cy + r * std::sin(a2), cx, cy, c.dir)});
    const BCntElement* e = chain->next;
    const double sx = chain->x, sy = chain->y, ex = e->x, ey = e->y, rr = e->radius;
    const auto term = [&](double ax, double ay, double bx, double by) {
      const double t = (bx - ax) * ((ay + by) / 2 - yref);
      const double d = cgeom::Dist(ax, ay, bx, by);
      if (d < cgeom::T().tolAccuracy) return t;
      const double th = std::asin(d / (2 * rr));
      return t - c.dir * rr * (th * rr - std::cos(th) * d / 2);
    };
    double want = term(sx, sy, ex, ey);
    if (c.back > 0) {  // cut at the rightmost point, a length below the accuracy on
      const double l = ArcLengthBetween(sx, sy, e->cx + rr, e->cy, e);
      ASSERT_LT(l, cgeom::T().tolAccuracy);
      double qx, qy;
      PointAlongArc(sx, sy, e, l, &qx, &qy);
      want = 0.0;
      want += term(sx, sy, qx, qy);
      want += term(qx, qy, ex, ey);
      EXPECT_NE(std::bit_cast<std::uint64_t>(want),
                std::bit_cast<std::uint64_t>(term(sx, sy, ex, ey)));
    }
    EXPECT_EQ(std::bit_cast<std::uint64_t>(PieceSignedArea(chain, 0, e->cumLength, yref)),
              std::bit_cast<std::uint64_t>(want));
    FreeBCntElements(&chain);
  }
}

TEST_F(AreaTest, PiecesOverTheStartAndDegenerateChains) {
  BCnt* sq = MakeRect(0, 0, 1, 1);
  double whole = PieceSignedArea(sq->first, 0, 4, -1);
  EXPECT_NEAR(PieceSignedArea(sq->first, 3, 1, -1),
              whole - PieceSignedArea(sq->first, 1, 3, -1), 1e-12);
  BCntElement* flat = MakePolyline({{0, 0}, {5, 0}});
  EXPECT_EQ(ContourOrientation(flat), 0);
  BCnt* h = nullptr;
  AddBCnt(&h, 0, MakePolyline({{1, 1}}), nullptr, 0);
  double a, cx, cy, iy, ix;
  ContourAreaCentroid(h, &a, &cx, &cy, &iy, &ix);
  EXPECT_EQ(a, 0);
  FreeBCntList(&h);
  FreeBCntElements(&flat);
  FreeBCntList(&sq);
}

TEST_F(AreaTest, FilterDropsOnlyFailingContours) {
  // Mend: a real contour that follows a tiny one is kept; the tiny one goes.
  BCnt* list = MakeRect(0, 0, 1e-3, 1e-3, true, 1);
  list->next = MakeRect(0, 0, 10, 10, true, 2);
  list->next->next = MakeContour(MakePolyline({{0, 0}, {5, 0}, {5, 5}}), 3);
  BCnt* lone = nullptr;
  AddBCnt(&lone, 4, MakePolyline({{1, 1}}), nullptr, 0);
  list->next->next->next = lone;
  long live = ContourLiveBlocks();
  FilterContours(&list, 1e10, 0.5, 0, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->id, 2);
  EXPECT_EQ(list->next, nullptr);
  EXPECT_EQ(list->closed, 1);
  EXPECT_LT(ContourLiveBlocks(), live);
  BCnt* thin = MakeContour(MakePolyline({{0, 0}, {10, 0}, {10, 0.01}, {0, 0.01}, {0, 0}}), 5);
  thin->next = list;
  list = thin;
  FilterContours(&list, 0, 0, 0, 0.01);  // area 0.1 over length 20.02 is below 0.01
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->id, 2);
  FreeBCntList(&list);
}

// The filter keeps the contour `make` gives exactly where its area worked
// out reaches both limits, whether or not a sure bound spares working it
// out: limits set at the area and just above it.
void ExpectFilterKeepsExactly(const std::function<BCnt*()>& make) {
  BCnt* c = make();
  ASSERT_EQ(UpdateBCnt(c), 0);
  ASSERT_TRUE(c->closed);
  const double L = c->last->cumLength;
  const double area = std::fabs(PieceSignedArea(c->first, 0.0, L, c->ymin));
  ASSERT_GT(area, 1.0);
  FreeBCntList(&c);
  const double ratio = area / L;
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double minArea, minRatio;
  } limits[] = {{area, 0},
                {std::nextafter(area, inf), 0},
                {0, ratio},
                {0, std::nextafter(ratio, inf)},
                {area, ratio}};
  for (const auto& l : limits) {
    BCnt* one = make();
    FilterContours(&one, 0, 0, l.minArea, l.minRatio);
    const bool kept = !(area < l.minArea || area / L < l.minRatio);
    EXPECT_EQ(one != nullptr, kept) << l.minArea << " " << l.minRatio;
    FreeBCntList(&one);
  }
}

// Of lines and of arcs, both ways round.
TEST_F(AreaTest, FilterKeepsExactlyWhereTheAreaReachesTheLimits) {
  const std::vector<std::function<BCnt*()>> shapes = {
      [] { return MakeRect(0, 0, 10, 10, true); },
      [] { return MakeRect(0, 0, 10, 10, false); },
      // A circle of radius 3 in four quarters, both ways round.
      [] {
        return MakeContour(MakeChain(3, 0, {A(0, 3, 0, 0, 1), A(-3, 0, 0, 0, 1),
                                            A(0, -3, 0, 0, 1), A(3, 0, 0, 0, 1)}));
      },
      [] {
        return MakeContour(MakeChain(3, 0, {A(0, -3, 0, 0, -1), A(-3, 0, 0, 0, -1),
                                            A(0, 3, 0, 0, -1), A(3, 0, 0, 0, -1)}));
      },
      // A stadium: arcs of more than a quarter turn between lines.
      [] {
        return MakeContour(MakeChain(0, 0, {L(4, 0), A(4, 2, 4, 1, 1), L(0, 2),
                                            A(0, 0, 0, 1, 1)}));
      },
      // A square with rounded corners, arcs bulging inwards.
      [] {
        return MakeContour(MakeChain(1, 0, {L(9, 0), A(10, 1, 9, 1, -1), L(10, 9),
                                            A(9, 10, 9, 9, -1), L(1, 10), A(0, 9, 1, 9, -1),
                                            L(0, 1), A(1, 0, 1, 1, -1)}));
      },
  };
  int at = 0;
  for (const auto& make : shapes) {
    SCOPED_TRACE(at++);
    ExpectFilterKeepsExactly(make);
  }
}

// An arc whose chord is shorter than the accuracy counts as its chord in the
// area, as the bounds that tell its sign take it, though the arc passes its
// circle's leftmost point, where the walk cuts a longer arc: a square whose
// left side bulges over such an arc, both ways round, as measured under that
// accuracy (normalizing would drop the arc's element).
TEST_F(AreaTest, AnArcShorterThanTheAccuracyCountsAsItsChord) {
  EngineToleranceScope coarse(0.1, 0.3);
  // On the circle of radius 1 about (1, 5), 0.04 above and below its
  // leftmost point (0, 5): a chord of 0.08, a sagitta of 0.0008.
  const double h = 0.04, x = 1 - std::sqrt(1 - h * h);
  const std::vector<Step> ways[] = {
      {L(10, 0), L(10, 10), L(0, 10), L(x, 5 + h), A(x, 5 - h, 1, 5, 1), L(0, 0)},
      {L(x, 5 - h), A(x, 5 + h, 1, 5, -1), L(0, 10), L(10, 10), L(10, 0), L(0, 0)}};
  for (const auto& steps : ways) {
    SCOPED_TRACE(&steps - ways);
    BCntElement* chain = MakeChain(0, 0, steps);
    const double L = MeasureElements(chain);
    // The chords' trapezoids about y = -1.
    double chords = 0;
    for (const BCntElement* e = chain->next; e; e = e->next)
      chords += (e->x - e->prev->x) * ((e->prev->y + e->y) / 2 + 1);
    const double area = PieceSignedArea(chain, 0, L, -1);
    EXPECT_NEAR(area, chords, 1e-12);
    EXPECT_EQ(ContourOrientation(chain), area > 0 ? -1 : 1);
    FreeBCntElements(&chain);
  }
}

}  // namespace

namespace {

TEST_F(AreaTest, StadiumOfLinesAndArcs) {
  // A 4 x 2 rectangle with half circles of radius 1 on both short sides.
  BCnt* s = MakeContour(
      MakeChain(0, 0, {L(4, 0), A(4, 2, 4, 1, 1), L(0, 2), A(0, 0, 0, 1, 1)}));
  double a, cx, cy, iy, ix;
  ContourAreaCentroid(s, &a, &cx, &cy, &iy, &ix);
  EXPECT_NEAR(a, 8 + kPi, 1e-9);
  EXPECT_NEAR(cx, 2, 1e-9);
  EXPECT_NEAR(cy, 1, 1e-9);
  EXPECT_NEAR(iy, 16 + 4.25 * kPi, 1e-9);
  EXPECT_NEAR(ix, 8.0 / 3 + kPi / 4, 1e-9);
  EXPECT_NEAR(PieceSignedArea(s->first, 0, s->last->cumLength, -3), -(8 + kPi), 1e-9);
  EXPECT_EQ(ContourOrientation(s->first), 1);
  double xmin, ymin, xmax, ymax;
  ElementsExtents(s->first, &xmin, &ymin, &xmax, &ymax);
  EXPECT_DOUBLE_EQ(xmin, -1);
  EXPECT_DOUBLE_EQ(xmax, 5);
  FreeBCntList(&s);
}

}  // namespace

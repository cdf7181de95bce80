#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "contour/primitives.h"
#include "line_point.h"
#include "point_relations_internal.h"
#include "point_tests.h"
#include "test_util.h"
#include "stretches_internal.h"

namespace {

using PointRelationsTest = EngineTest;

// A point on an arc's element: within the accuracy of its circle and, moved
// onto the circle where it lies farther off than tolNinth, within the arc.
// Near the arc's end a point a few tolNinth outside the circle lies on the
// arc's side of the chord, but the point moved onto the circle lies past the
// end: it is not on the element.
TEST_F(PointRelationsTest, PointOnArcElementAsTheArcTestTakesIt) {
  double tn = 0, ta = 0;
  GetAllEngineTolerances(nullptr, &tn, nullptr, &ta, nullptr);
  BCntElement start{};
  start.x = 10;
  start.y = 0;
  const BCntElement quarter = ArcElement(0, 10, 0, 0, 1);  // (10, 0) to (0, 10) about the origin
  EXPECT_FALSE(PointOnElement(-3 * tn, 10 + 7 * tn, &start, &quarter, ta));
  EXPECT_TRUE(PointOnElement(3 * tn, 10 + 0.5 * tn, &start, &quarter, ta));
  const double offs[] = {0, 0.5, -0.5, 1, -1, 3, -3, 7, -7, 8.9, -8.9, 12, -12};
  for (int i = -40; i <= 140; ++i) {
    const double a = i * (std::acos(-1.0) / 200);  // past both ends of the quarter turn
    for (double off : offs)
      for (double along : {0.0, 3.0, -3.0}) {
        const double r = 10 + off * tn;
        const double x = r * std::cos(a) - along * tn * std::sin(a);
        const double y = r * std::sin(a) + along * tn * std::cos(a);
        const bool on = std::fabs(std::hypot(x, y) - quarter.radius) < ta &&
                        PointWithinArc(start.x, start.y, &quarter, x, y) != 0;
        EXPECT_EQ(PointOnElement(x, y, &start, &quarter, ta), on) << i << " " << off << " " << along;
      }
  }
}

// A point within the last bits of the accuracy or of tolNinth off an arc's
// circle: the answer is that of the library's distance to the centre, which
// the plain root, a bit or two apart, does not decide there.
TEST_F(PointRelationsTest, PointOnArcElementAtTheToleranceBoundsByTheLibraryDistance) {
  double tn = 0, ta = 0;
  GetAllEngineTolerances(nullptr, &tn, nullptr, &ta, nullptr);
  const double r = 10;
  BCntElement start{};
  start.x = 10.25;
  start.y = 3;
  const BCntElement quarter = ArcElement(0.25, 13, 0.25, 3, 1);
  const double ulp = std::nextafter(r, 20.0) - r;
  int settledAtBound = 0;
  for (int i = 0; i < 200; ++i) {
    const double a = 0.01 + i * (1.55 / 200);
    for (double bound : {ta, -ta, tn, -tn})
      for (int j = -24; j <= 24; ++j) {
        const double at = r + bound + j * ulp;
        const double x = 0.25 + at * std::cos(a), y = 3 + at * std::sin(a);
        const double off = std::fabs(std::hypot(0.25 - x, 3 - y) - r);
        bool on = false;
        if (off < ta)
          on = off > tn ? PointWithinArc(start.x, start.y, &quarter, x, y) != 0
                        : ArcStretchTest(start.x, start.y, quarter.x, quarter.y, &quarter, tn)
                                  .Within(x, y) != 0;
        const bool rootOff = std::fabs(std::sqrt((0.25 - x) * (0.25 - x) + (3 - y) * (3 - y)) - r) < ta;
        settledAtBound += rootOff != (off < ta);
        EXPECT_EQ(PointOnElement(x, y, &start, &quarter, ta), on) << i << " " << bound << " " << j;
      }
  }
  // The plain root answers otherwise for some of these points.
  EXPECT_GT(settledAtBound, 0);
}

// The ray meets the stretch of an arc that a monotone piece covers: one of
// no length (the piece takes the arc up at its very end) only at its point,
// one of length wherever its circle runs within it, also where its ends
// lie level.
TEST_F(PointRelationsTest, ArcStretchOfNoLengthMeetsOnlyAtItsPoint) {
  double tn = 0, tt = 0;
  GetAllEngineTolerances(nullptr, &tn, &tt, nullptr, nullptr);
  const BCntElement upper = ArcElement(-10, 0, 0, 0, 1);  // from (10, 0) over the top
  struct Case {
    double sx, sy, ex, ey, t;
    bool meets;
    double xc;
  };
  const Case cases[] = {
      {10, 0, -10, 0, 5, true, -std::sqrt(75.0)},  // ends level, the circle between
      {0, 10, 0, 10, 5, false, 0},                 // no length, the circle below its point
      {-10, 0, -10, 0, 5, false, 0},               // no length at the arc's end
      {0, 10, 0, 10, 10 + tt / 2, true, 0},        // no length, at its point's height
  };
  for (const Case& c : cases) {
    double xc = 1e9;
    EXPECT_EQ(ElementMeetsHeight(c.sx, c.sy, c.ex, c.ey, &upper, c.t, tt, tn, &xc), c.meets)
        << c.sx << " " << c.sy << " " << c.t;
    if (c.meets) {
      EXPECT_NEAR(xc, c.xc, 1e-9);
    }
  }
}

TEST_F(PointRelationsTest, ClassifyAgainstClosedContours) {
  // A diamond puts a vertex on the horizontal ray of the centre; the square
  // has its start point on the ray through (.5, 0) when tested at y = 0.
  BCnt* diamond = MakeContour(MakePolyline({{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}}));
  BCnt* square = MakeRect(0, 0, 2, 2);
  BCnt* circle = MakeCircle(5, 5, 1, -1);
  const struct { BCnt* c; double x, y; int in, cls; } cases[] = {
      {diamond, 0, 0, 1, 1},        // the ray runs through the vertices (1, 0) and (-1, 0)
      {diamond, -0.5, 0, 1, 1},
      {diamond, 2, 0, 0, -1},
      {diamond, 0.5, 0.5, 0, 0},    // on an edge
      {diamond, 1, 0, 0, 0},        // on a vertex
      {square, 1, 1, 1, 1},
      {square, 1, 2, 0, 0},
      {square, 0.5, 3, 0, -1},
      {square, 3, 1, 0, -1},
      {circle, 5, 5, 1, 1},
      {circle, 5, 6.5, 0, -1},
      {circle, 6, 5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(ClassifyPointContour(c.x, c.y, c.c->first), c.cls);
    if (c.cls != 0) {
      EXPECT_EQ(PointInContour(c.x, c.y, c.c->first), c.in);
    }
    EXPECT_EQ(PointOnContour(c.x, c.y, c.c->first), c.cls == 0 ? 1 : 0);
  }
  // The side: left of a counter-clockwise contour is inside.
  EXPECT_EQ(PointSideOfContour(1, 1, square->first), 1);
  EXPECT_EQ(PointSideOfContour(3, 1, square->first), -1);
  EXPECT_EQ(PointSideOfContour(2, 1, square->first), 0);
  EXPECT_EQ(PointSideOfContour(3, 3, square->first), -1);  // off a corner
  FreeBCntList(&diamond);
  FreeBCntList(&square);
  FreeBCntList(&circle);
}

TEST_F(PointRelationsTest, PointsAtLengths) {
  BCnt* sq = MakeRect(0, 0, 2, 2);
  double x, y;
  BCntElement* e;
  PointAtLength(sq->first, 0, &x, &y, &e);
  EXPECT_EQ(e, sq->first->next);
  PointAtLength(sq->first, 3, &x, &y, &e);
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(y, 1);
  PointAtLength(sq->first, 2 + 1e-7, &x, &y, &e);  // within tolAccuracy of a vertex
  EXPECT_EQ(e, sq->first->next);
  EXPECT_EQ(x, 2);
  PointAtLength(sq->first, 100, &x, &y, &e);
  EXPECT_EQ(e, sq->last);
  PointAtLengthEx(sq->first, 1, 1, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(y, 0);
  PointAtLengthEx(sq->first, 1, 1, M_PI / 2, &x, &y);  // beside the contour, to the left
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);
  PointAtLengthEx(sq->first, -5, 1, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 1);
  PointAtLengthEx(sq->first, 100, 1, 0, &x, &y);
  EXPECT_NEAR(y, -1, 1e-12);
  BCntElement* lone = MakePolyline({{1, 1}});
  PointAtLengthEx(lone, 0, 1, 0, &x, &y);
  EXPECT_EQ(x, 1e10);
  FreeBCntElements(&lone);
  FreeBCntList(&sq);
}

// A chain of one line gives, read without the search, the search's point at
// every position: before the start, within the accuracy of either end, at
// the exact ends of those ranges and a step either side, inside, past the
// end; on lines of several lengths, one within the accuracy among them.
TEST_F(PointRelationsTest, PointOnOneLineAsTheSearchGivesIt) {
  double ta = 0;
  GetAllEngineTolerances(nullptr, nullptr, nullptr, &ta, nullptr);
  const double ends[][2] = {{3, 4}, {1, 0}, {-7.25, 2.5}, {1e-3, 1e-3}, {0.4 * ta, 0.3 * ta},
                            {123456.789, -0.001}};
  int ofEndRange = 0;  // positions no further than the accuracy from the end, yet before it
  for (const auto& end : ends) {
    BCntElement* chain = MakePolyline({{0.5, -1}, {0.5 + end[0], -1 + end[1]}});
    ASSERT_TRUE(IsOneLine(chain));
    const double L = chain->next->cumLength;
    std::vector<double> at = {-1, 0, L / 3, L / 2, L, L + 1};
    for (double s : {ta, 2 * ta, L - ta, L - 2 * ta, L + ta})
      for (double d : {-1.0, 0.0, 1.0}) at.push_back(d == 0 ? s : std::nextafter(s, d * 1e300));
    for (double s : at) {
      double x, y, wx, wy;
      BCntElement* e = nullptr;
      PointAtLength(chain, s, &wx, &wy, &e);
      PointAtLengthOnLine(chain, s, &x, &y);
      EXPECT_EQ(x, wx) << L << " " << s;
      EXPECT_EQ(y, wy) << L << " " << s;
      EXPECT_EQ(e, chain->next);
      if (!(s > L - ta) && !(std::fabs(L - s) > ta)) ++ofEndRange;
    }
    FreeBCntElements(&chain);
  }
  EXPECT_GT(ofEndRange, 0);
  BCntElement* two = MakePolyline({{0, 0}, {1, 0}, {1, 1}});
  EXPECT_FALSE(IsOneLine(two));
  FreeBCntElements(&two);
  BCntElement* arc = MakePolyline({{1, 0}, {0, 1}});
  arc->next->arcDir = 1;
  EXPECT_FALSE(IsOneLine(arc));
  FreeBCntElements(&arc);
}

TEST_F(PointRelationsTest, NearestPoints) {
  BCnt* sq = MakeRect(0, 0, 2, 2);
  double d, px, py, pos;
  BCntElement* e;
  NearestPointOnContour(3, 1, sq->first, &d, &px, &py, &pos, &e);
  EXPECT_DOUBLE_EQ(d, 1);
  EXPECT_DOUBLE_EQ(pos, 3);
  BCntElement* lone = MakePolyline({{1, 1}});
  NearestPointOnContour(3, 1, lone, &d, &px, &py, &pos, &e);
  EXPECT_EQ(d, 1e10);
  EXPECT_EQ(e, nullptr);
  // Ranges: swapped bounds behave the same.
  NearestPointInRange(3, 1, sq->first, 5, 0.5, &d, &px, &py, &pos, &e);
  EXPECT_DOUBLE_EQ(pos, 3);
  NearestPointInRange(3, 1, sq->first, 0.5, 1.5, &d, &px, &py, &pos, &e);
  EXPECT_DOUBLE_EQ(px, 1.5);
  EXPECT_DOUBLE_EQ(pos, 1.5);
  // Mend: a range wholly before the start gives the start point.
  NearestPointInRange(3, 1, sq->first, -2, -1, &d, &px, &py, &pos, &e);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(e, sq->first);
  int count;
  double *xs, *ys, *ps;
  BCntElement** es;
  ASSERT_EQ(AllNearestPoints(1, 1, sq->first, &count, &d, &xs, &ys, &ps, &es), 0);
  EXPECT_EQ(count, 4);
  EXPECT_DOUBLE_EQ(d, 1);
  std::free(xs);
  std::free(ys);
  std::free(ps);
  std::free(es);
  FreeBCntElements(&lone);
  FreeBCntList(&sq);
}

// A closed chain about (0, 0) of `n` steps: lines, short arcs bulging out,
// arcs of nearly a half turn, and one arc of more than a half turn.
BCntElement* MixedRing(int n) {
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  double px = 0, py = 0;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * 3.14159265358979323846 * (i % n) / n;
    const double r = 10 + 0.5 * std::sin(5.0 * a);
    const double x = r * std::cos(a), y = r * std::sin(a);
    if (i == 0) {
      AddBCntElement(&cur, 0, 0, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
      first = cur;
    } else if (i % 3 != 0) {
      AddBCntElement(&cur, i, 1, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
    } else {
      // The centre off the chord's middle, in chords: inside for a short
      // arc, nearly on the chord for one of almost a half turn, outside
      // (the long way round) once.
      const double k = i == 3 ? -0.4 : i % 2 ? 1.5 : 0.02;
      const double mx = (px + x) / 2, my = (py + y) / 2, dx = x - px, dy = y - py;
      const double cx = mx - dy * k, cy = my + dx * k;
      AddBCntElement(&cur, i, 2, 1, x, y, 0, cx, cy, std::hypot(x - cx, y - cy), 0, 0, 0, 0);
    }
    px = x;
    py = y;
  }
  return first;
}

// Whether the nearest distance lies below a limit answers as the nearest
// point search's distance compares with it, for points all about a chain
// of lines and arcs and limits at, just below and just above that distance.
TEST_F(PointRelationsTest, NearerAnswersAsTheNearestPointSearch) {
  BCntElement* ring = MixedRing(48);
  int nearer = 0, total = 0;
  for (double x = -14; x <= 14; x += 0.7)
    for (double y = -14; y <= 14; y += 0.9) {
      double d, px, py, pos;
      BCntElement* e;
      NearestPointOnContour(x, y, ring, &d, &px, &py, &pos, &e);
      for (double limit : {d * (1 - 1e-9), d, d * (1 + 1e-9), d + 0.5, d * 0.5}) {
        const bool want = d < limit;
        EXPECT_EQ(NearestPointNearer(x, y, ring, limit), want) << x << " " << y << " " << limit;
        nearer += want;
        ++total;
      }
    }
  EXPECT_GT(nearer, total / 4);
  EXPECT_LT(nearer, total * 3 / 4);
  // No chain, or a chain of one point, lies nearer than the search's far
  // answer; every chain lies below a limit beyond it; none below NaN.
  BCntElement* lone = MakePolyline({{1, 1}});
  for (const BCntElement* chain : {static_cast<const BCntElement*>(nullptr),
                                   static_cast<const BCntElement*>(lone)}) {
    EXPECT_FALSE(NearestPointNearer(3, 1, chain, 1e9));
    EXPECT_TRUE(NearestPointNearer(3, 1, chain, 2e10));
  }
  EXPECT_FALSE(NearestPointNearer(3, 1, ring, std::nan("")));
  FreeBCntElements(&lone);
  FreeBCntElements(&ring);
}

// Through the piece group of the whole contour, items whose boxes keep far
// beyond the limit are passed over; the answer stays the walk's over every
// element, at limits about the nearest distance, near items' ends and far
// from them. A group of part of the contour, or none, leaves the answer to
// that walk as well.
TEST_F(PointRelationsTest, NearerThroughTheWholeGroupAnswersAsTheWalk) {
  BCnt* c = MakeContour(MixedRing(240));
  PieceGroup* whole = nullptr;
  PieceGroup* part = nullptr;
  const double L = c->last->cumLength;
  ASSERT_EQ(ContourPieceToGroup(c, 0, L, &whole), 0);
  ASSERT_EQ(ContourPieceToGroup(c, 0, L / 2, &part), 0);
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(whole->items->next, nullptr);  // several items
  int nearer = 0, total = 0;
  for (double x = -14; x <= 14; x += 0.45)
    for (double y = -14; y <= 14; y += 0.55) {
      double d, px, py, pos;
      BCntElement* e;
      NearestPointOnContour(x, y, c->first, &d, &px, &py, &pos, &e);
      for (double limit : {d * (1 - 1e-9), d, d * (1 + 1e-9), d + 0.3, d * 0.5, d + 4.0}) {
        const bool want = NearestPointNearer(x, y, c->first, limit);
        EXPECT_EQ(ContourNearestPointNearer(x, y, c, whole, limit), want)
            << x << " " << y << " " << limit;
        EXPECT_EQ(ContourNearestPointNearer(x, y, c, part, limit), want);
        EXPECT_EQ(ContourNearestPointNearer(x, y, c, nullptr, limit), want);
        nearer += want;
        ++total;
      }
    }
  EXPECT_GT(nearer, total / 4);
  EXPECT_LT(nearer, total * 3 / 4);
  FreePieceGroups(&whole);
  FreePieceGroups(&part);
  FreeBCntList(&c);
}

// The search measures an arc at its circle's point nearest the query when
// that lies past the arc's end by less than tolNinth: a point just above
// the end of a short arc, whose box lies farther than that distance, is
// still found nearer.
TEST_F(PointRelationsTest, NearerMeasuresAnArcJustPastItsEnd) {
  const double tn = gEngineTol.tolNinth;
  const double half = 50 * tn;  // half the arc's turn (about (0, 0), radius 1)
  const double past = 0.9 * tn, lift = past / 4;
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, -std::sin(half), std::cos(half), 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* arc = cur;
  AddBCntElement(&cur, 1, 2, -1, std::sin(half), std::cos(half), 0, 0, 0, 1, 0, 0, 0, 0);
  // Past the clockwise arc's end on its circle, lifted off the circle.
  const double x = (1 + lift) * std::sin(half + past), y = (1 + lift) * std::cos(half + past);
  double d, px, py, pos;
  BCntElement* e;
  NearestPointOnContour(x, y, arc, &d, &px, &py, &pos, &e);
  ASSERT_NEAR(d, lift, 1e-3 * lift);
  EXPECT_TRUE(NearestPointNearer(x, y, arc, 2 * lift));
  EXPECT_FALSE(NearestPointNearer(x, y, arc, lift * (1 - 1e-3)));
  FreeBCntElements(&arc);
}

TEST_F(PointRelationsTest, DistancesAndLineCrossings) {
  BCnt* sq = MakeRect(0, 0, 2, 2);
  EXPECT_DOUBLE_EQ(PointContourDistance(1, 3, sq->first), 1);
  EXPECT_EQ(PointContourDistance(1, 3, nullptr), 1e10);
  EXPECT_EQ(ElementContourDistance(-1, 1, 0, 1, sq->first), 0.0);  // touches
  EXPECT_DOUBLE_EQ(ElementContourDistance(3, 0, 3, 2, sq->first), 1);
  BCntElement* e;
  double px, py;
  EXPECT_EQ(CrossLineContour(-1, 1, 3, 1, sq->first, &e, &px, &py), 2);
  EXPECT_DOUBLE_EQ(px, 0);
  BCnt* circle = MakeCircle(0, 0, 1, 1);
  EXPECT_EQ(CrossLineContour(0.5, -2, 0.5, 2, circle->first, &e, &px, &py), 2);
  EXPECT_NEAR(py, -std::sqrt(0.75), 1e-12);
  BCntElement arc{};
  arc.x = 2;
  arc.y = 0;
  arc.cx = 3;
  arc.cy = 0;
  arc.radius = 1;
  arc.arcDir = 1;
  EXPECT_NEAR(ArcContourDistance(1 + 3, 0, -1 + 3, 0, &arc, sq->first), 0, 1e-12);
  FreeBCntList(&circle);
  FreeBCntList(&sq);
}

}  // namespace

namespace {

TEST_F(PointRelationsTest, RayThroughTheStartVertexCountsOnce) {
  // The chain starts at a vertex that lies on the test ray of the centre.
  BCnt* d = MakeContour(MakePolyline({{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}));
  BCnt* r = MakeContour(MakePolyline({{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}}));
  for (double x : {-0.5, 0.0, 0.5}) {
    EXPECT_EQ(PointInContour(x, 0, d->first), 1) << x;
    EXPECT_EQ(ClassifyPointContour(x, 0, d->first), 1) << x;
    EXPECT_EQ(PointInContour(x, 0, r->first), 1) << x;
  }
  EXPECT_EQ(PointInContour(-1.5, 0, d->first), 0);
  EXPECT_EQ(ClassifyPointContour(1.5, 0, r->first), -1);
  FreeBCntList(&d);
  FreeBCntList(&r);
}

// One chain's pieces found once serve every point as PointInContour's own
// do for each: the vertices on the ray (the start among them, where the
// last piece continues the first), edges, arcs and points outside the
// extents, each asked twice.
TEST_F(PointRelationsTest, PointInChainAnswersAsPointInContour) {
  BCnt* shapes[] = {
      MakeContour(MakePolyline({{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}})),
      MakeContour(MakePolyline({{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}})),
      MakeContour(MakePolyline({{-2, -2}, {2, -2}, {2, 2}, {1, 0}, {0, 2}, {-1, 0}, {-2, 2},
                                {-2, -2}})),
      MakeRect(0, 0, 2, 2),
      MakeCircle(0, 0, 1.5, -1),
  };
  for (BCnt* c : shapes) {
    const PointInChain in(c->first);
    for (int pass = 0; pass < 2; ++pass)
      for (int i = -12; i <= 12; ++i)
        for (int j = -12; j <= 12; ++j) {
          const double x = i * 0.25, y = j * 0.25;
          EXPECT_EQ(in.Inside(x, y), PointInContour(x, y, c->first)) << x << "," << y;
        }
  }
  const PointInChain none(nullptr);
  EXPECT_EQ(none.Inside(0, 0), 0);
  for (BCnt*& c : shapes) FreeBCntList(&c);
}

}  // namespace

// Searching positions along a chain from a nearby element gives what a
// search from the chain's start gives, whatever element it starts from.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "contour/area.h"
#include "cut.h"
#include "contour/point_relations.h"
#include "contour/stretches.h"
#include "test_util.h"
#include "area_internal.h"
#include "point_relations_internal.h"

namespace {

using PositionSearchTest = EngineTest;

// The point at a position found by walking the chain from its start.
void WalkedPointAtLength(const BCntElement* chain, double s, double* x, double* y,
                         const BCntElement** element) {
  const double ta = gEngineTol.tolAccuracy;
  const BCntElement* last = chain;
  while (last->next) last = last->next;
  if (s < ta) {
    *x = chain->x, *y = chain->y, *element = chain->next;
    return;
  }
  if (s > last->cumLength - ta) {
    *x = last->x, *y = last->y, *element = last;
    return;
  }
  const BCntElement* e = chain->next;
  while (e->next && s - ta > e->cumLength) e = e->next;
  *element = e;
  double rx, ry;
  BCntElement* at = nullptr;
  PointAtLengthFrom(chain, e, s, &rx, &ry, &at);  // interpolation of the found element
  *x = rx, *y = ry;
}

std::vector<double> Coordinates(const BCntElement* chain) {
  std::vector<double> v;
  for (const BCntElement* e = chain; e; e = e->next) {
    v.push_back(e->x);
    v.push_back(e->y);
    v.push_back(e->cumLength);
  }
  return v;
}

TEST_F(PositionSearchTest, EveryStartingElementFindsTheSameAnswer) {
  const double ta = gEngineTol.tolAccuracy;
  // Lines, arcs, a repeated point (an element of length 0) and two points
  // closer than the accuracy, near the end as well as inside.
  BCntElement* chain = MakeChain(0, 0, {L(1, 0), L(1, 0), A(2, 1, 1, 1, 1), L(2, 1 + ta / 4),
                                        L(2, 3), A(0, 3, 1, 3, 1), L(0, 0), L(ta / 4, 0)});
  std::vector<const BCntElement*> hints{nullptr};
  std::vector<double> positions{-1, 0, ta / 2, 2 * ta};
  for (const BCntElement* e = chain; e; e = e->next) {
    hints.push_back(e);
    for (double d : {-2 * ta, -ta, -ta / 2, 0.0, ta / 2, ta, 2 * ta, 0.3})
      positions.push_back(e->cumLength + d);
  }
  const double total = ChainLength(chain);
  positions.push_back(total + 5);
  for (double s : positions) {
    double wx, wy;
    const BCntElement* we;
    WalkedPointAtLength(chain, s, &wx, &wy, &we);
    for (const BCntElement* h : hints) {
      SCOPED_TRACE(testing::Message() << "s " << s << " hint at " << (h ? h->cumLength : -1));
      double x, y;
      BCntElement* e = nullptr;
      PointAtLengthFrom(chain, h, s, &x, &y, &e);
      EXPECT_EQ(e, we);
      EXPECT_EQ(x, wx);
      EXPECT_EQ(y, wy);
      for (double t : {s + 0.7, s - 0.4, total + 1}) {
        EXPECT_EQ(PieceSignedAreaFrom(chain, h, s, t, -1.0), PieceSignedArea(chain, s, t, -1.0));
        BCntElement* a = nullptr;
        BCntElement* b = nullptr;
        ASSERT_EQ(CutElementsPieceFrom(chain, h, s, t, &a), 0);
        ASSERT_EQ(CutElementsPiece(chain, s, t, &b), 0);
        EXPECT_EQ(Coordinates(a), Coordinates(b));
        FreeBCntElements(&a);
        FreeBCntElements(&b);
      }
    }
  }
  FreeBCntElements(&chain);
}

// Points placed one after the other with the arc start angle kept between
// them come out as each placed alone, bit for bit: on one arc and moving
// from arc to arc (the kept angle belongs to one arc only), forward and back,
// and on an arc that starts at its own centre and so stays at its start.
TEST_F(PositionSearchTest, KeptArcAngleGivesThePointsOfSeparateSearches) {
  BCntElement* chain = MakeChain(0, 0, {L(4, 0), A(4, 4, 4, 2, 1), A(0, 4, 2, 4, 1), L(0, 2),
                                        A(1, 1, 0, 2, -1), L(0, 0)});
  // The fifth element: its centre at its start point.
  BCntElement* odd = chain;
  for (int i = 0; i < 5; ++i) odd = odd->next;
  odd->cx = 0;
  odd->cy = 2;
  std::vector<double> positions;
  const double total = ChainLength(chain);
  for (double s = 0; s < total + 1; s += 0.37) positions.push_back(s);
  for (double s = total; s > -1; s -= 0.61) positions.push_back(s);
  for (const BCntElement* e = chain->next; e; e = e->next) positions.push_back(e->cumLength - 0.2);
  ArcAngleKept kept;
  for (double s : positions) {
    SCOPED_TRACE(testing::Message() << "s " << s);
    double x, y, kx, ky;
    BCntElement *e = nullptr, *ke = nullptr;
    PointAtLengthFrom(chain, nullptr, s, &x, &y, &e);
    PointAtLengthKeeping(chain, nullptr, s, &kx, &ky, &ke, &kept);
    EXPECT_EQ(ke, e);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(kx), std::bit_cast<std::uint64_t>(x));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ky), std::bit_cast<std::uint64_t>(y));
  }
  FreeBCntElements(&chain);
}

TEST_F(PositionSearchTest, NearestPointBoundedByAnyElementIsTheNearestPoint) {
  // Points inside, outside and on a chain of lines and arcs, equally near
  // two segments among them: the first nearest segment in chain order wins.
  BCntElement* chain = MakeChain(0, 0, {L(4, 0), A(4, 4, 4, 2, 1), L(0, 4), L(0, 2), L(0, 0)});
  const Pt points[] = {{2, 2}, {2, -1}, {7, 2}, {5, 5}, {-1, 3}, {2, 0}, {0, 2}, {6.5, 2.1}};
  for (const Pt& q : points) {
    double d0, x0, y0, p0;
    BCntElement* e0 = nullptr;
    NearestPointOnContour(q.x, q.y, chain, &d0, &x0, &y0, &p0, &e0);
    for (const BCntElement* h = chain; h; h = h->next) {
      SCOPED_TRACE(testing::Message() << q.x << ", " << q.y << " hint at " << h->cumLength);
      double d, x, y, p;
      BCntElement* e = nullptr;
      NearestPointOnContourFrom(q.x, q.y, chain, h, &d, &x, &y, &p, &e);
      EXPECT_EQ(e, e0);
      EXPECT_EQ(d, d0);
      EXPECT_EQ(x, x0);
      EXPECT_EQ(y, y0);
      EXPECT_EQ(p, p0);
    }
  }
  FreeBCntElements(&chain);
}

// A point known at a position is taken only on the arc and at the position
// (to the bit) it was placed at, and only where it was turned to from the
// arc's start; everywhere else the point is placed as PointAtLengthFrom
// places it, with an arc's start angle kept or not. The known points here
// are stand-ins the search could never give, so that taking one shows.
TEST_F(PositionSearchTest, KnownArcPointIsTakenOnlyWhereItWasPlaced) {
  BCntElement* chain = MakeChain(0, 0, {L(4, 0), A(4, 4, 4, 2, 1), L(0, 4), A(0, 2, 0, 3, 1),
                                        L(0, 0)});
  const BCntElement* arc = chain->next->next;
  BCntElement* still = chain->next->next->next->next;  // its centre at its start: it stays
  still->cx = 0;
  still->cy = 4;
  const double onArc = arc->prev->cumLength + 1.3;
  const double onLine = 1.5;
  const double onStill = still->prev->cumLength + 0.4;
  struct Case {
    const char* name;
    const BCntElement* knownOn;
    double knownAt, s;
    bool atStart;  // the known point is the arc's start point
    bool taken;
  };
  const Case cases[] = {
      {"on the arc at its position", arc, onArc, onArc, false, true},
      {"a position one bit on", arc, std::nextafter(onArc, 10.0), onArc, false, false},
      {"another arc", still, onArc, onArc, false, false},
      {"the arc's start, as an arc that stays leaves it", arc, onArc, onArc, true, false},
      {"on a line", chain->next, onLine, onLine, false, false},
      {"on an arc that stays at its start", still, onStill, onStill, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double x, y;
    BCntElement* e = nullptr;
    PointAtLengthFrom(chain, nullptr, c.s, &x, &y, &e);
    ArcPointsKnown known;
    const BCntElement* start = c.knownOn->prev;
    known.Add(c.knownOn, c.knownAt, c.atStart ? start->x : x + 0.25, c.atStart ? start->y : y);
    for (bool keeping : {false, true}) {
      SCOPED_TRACE(keeping ? "keeping the arc angle" : "placed alone");
      double kx, ky;
      BCntElement* ke = nullptr;
      ArcAngleKept kept;
      if (keeping)
        PointAtLengthKeeping(chain, nullptr, c.s, &kx, &ky, &ke, &kept, &known);
      else
        PointAtLengthKnowing(chain, nullptr, c.s, &kx, &ky, &ke, known);
      EXPECT_EQ(ke, e);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(kx),
                std::bit_cast<std::uint64_t>(c.taken ? x + 0.25 : x));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(ky), std::bit_cast<std::uint64_t>(y));
      // A point taken leaves the angle of an arc it has not worked out
      // unkept.
      if (keeping && c.taken) {
        EXPECT_EQ(kept.arc, nullptr);
      }
    }
  }
  FreeBCntElements(&chain);
}

// A point known on an arc is taken only while the arc's link back names the
// start it was placed from: an arc whose link is gone is placed from the
// chain's start, as PointAtLengthFrom places it.
TEST_F(PositionSearchTest, KnownArcPointNeedsTheArcLinkedToItsStart) {
  BCntElement* chain = MakeChain(0, 0, {L(4, 0), A(4, 4, 4, 2, 1), L(0, 4)});
  BCntElement* arc = chain->next->next;
  const double onArc = arc->prev->cumLength + 1.3;
  BCntElement* start = arc->prev;
  arc->prev = nullptr;
  double x, y;
  BCntElement* e = nullptr;
  PointAtLengthFrom(chain, nullptr, onArc, &x, &y, &e);
  ArcPointsKnown known;
  known.Add(arc, onArc, x + 0.25, y);
  double kx, ky;
  BCntElement* ke = nullptr;
  PointAtLengthKnowing(chain, nullptr, onArc, &kx, &ky, &ke, known);
  arc->prev = start;
  EXPECT_EQ(ke, e);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(kx), std::bit_cast<std::uint64_t>(x));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ky), std::bit_cast<std::uint64_t>(y));
  FreeBCntElements(&chain);
}

// The ends a piece's build notes as placed on their segments are, inside
// arcs, the points PointAtLengthFrom gives at their positions, bit for bit
// (a cut takes them for its own); ends at element points are not noted.
TEST_F(PositionSearchTest, PlacedItemEndsAreThePointsAtTheirPositions) {
  BCnt* contour = MakeContour(MakeChain(0, 0, {L(4, 0), A(4, 4, 4, 2, 1), A(0, 4, 2, 4, 1),
                                               L(0, 0)}));
  const BCntElement* chain = contour->first;
  const double arcStart = chain->next->cumLength, arcEnd = chain->next->next->cumLength;
  struct Case {
    double a, b;
    int placed;
  };
  const Case cases[] = {
      {arcStart + 0.7, arcEnd + 1.1, 3},  // inside one arc to inside the next
      {arcStart, arcEnd - 0.9, 2},        // from the arc's start point
      {1.0, arcEnd, 1},                   // from inside a line (placed, not on an arc)
      {arcStart, arcEnd, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " to " << c.b);
    PieceGroup* g = nullptr;
    ASSERT_EQ(ContourPieceToGroup(contour, c.a, c.b, &g), 0);
    ASSERT_NE(g, nullptr);
    const PieceItem* first = g->items;
    const PieceItem* last = first;
    while (last->next) last = last->next;
    EXPECT_EQ((first->placedEnds & 1) | (last->placedEnds & 2), c.placed);
    const struct {
      bool placed;
      const BCntElement* on;
      double at, x, y;
    } ends[] = {{(first->placedEnds & 1) != 0, first->firstElement, first->startPos,
                 first->startX, first->startY},
                {(last->placedEnds & 2) != 0, last->lastElement, last->endPos, last->endX,
                 last->endY}};
    for (const auto& end : ends) {
      if (!end.placed || end.on->arcDir == 0) continue;
      double x, y;
      BCntElement* e = nullptr;
      PointAtLengthFrom(chain, nullptr, end.at, &x, &y, &e);
      EXPECT_EQ(e, end.on);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(end.x), std::bit_cast<std::uint64_t>(x));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(end.y), std::bit_cast<std::uint64_t>(y));
    }
    FreePieceGroups(&g);
  }
  FreeBCnt(contour);
}

}  // namespace

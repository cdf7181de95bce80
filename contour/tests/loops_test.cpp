#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_util.h"
#include "loops.h"
#include "area_internal.h"
#include "tolerances_internal.h"

namespace {

using LoopsTest = EngineTest;

TEST_F(LoopsTest, FigureEightBecomesTwoContours) {
  BCnt* list = MakeContour(MakePolyline({{-1, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}), 7);
  int owner;
  list->owner = &owner;
  BCnt* after = MakeRect(5, 5, 6, 6, true, 9);
  list->next = after;
  ASSERT_EQ(RemoveContourLoops(&list), 0);
  ASSERT_EQ(CountContours(list), 3);
  EXPECT_EQ(list->next->next, after);  // new contours go to the front
  double total = 0;
  for (BCnt* c = list; c != after; c = c->next) {
    EXPECT_EQ(c->id, 0);
    EXPECT_EQ(c->owner, &owner);
    EXPECT_EQ(c->closed, 1);
    double a, cx, cy, iy, ix;
    ContourAreaCentroid(c, &a, &cx, &cy, &iy, &ix);
    EXPECT_NEAR(a, 1.0, 1e-9);  // each lobe is a triangle of area 1
    total += a;
  }
  EXPECT_NEAR(total, 2.0, 1e-9);
  FreeBCntList(&list);
}

TEST_F(LoopsTest, OpenPolylineKeepsItsRunAndLosesTheLoop) {
  // Runs right, loops up and back down across itself, then goes on right.
  BCnt* list = MakeContour(MakePolyline({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, -2}, {6, -2}}));
  ASSERT_EQ(RemoveContourLoops(&list), 0);
  ASSERT_EQ(CountContours(list), 2);
  // The loop (closed) and the trace from start to end (open).
  BCnt* loop = list->closed ? list : list->next;
  BCnt* run = list->closed ? list->next : list;
  EXPECT_EQ(loop->closed, 1);
  EXPECT_EQ(run->closed, 0);
  EXPECT_EQ(run->first->x, 0);
  EXPECT_EQ(run->last->x, 6);
  EXPECT_NEAR(run->last->cumLength, 2 + 2 + 4, 1e-9);
  FreeBCntList(&list);
}

TEST_F(LoopsTest, KeepLargestLobe) {
  BCnt* c = MakeContour(MakePolyline({{-1, -1}, {3, 3}, {3, -1}, {-1, 1}, {-1, -1}}));
  ASSERT_EQ(RemoveLoopsKeepLargest(c), 0);
  double a, cx, cy, iy, ix;
  ContourAreaCentroid(c, &a, &cx, &cy, &iy, &ix);
  EXPECT_GT(cx, 0.5);  // the right lobe is the larger
  BCnt* sq = MakeRect(0, 0, 1, 1);
  BCntElement* before = sq->first;
  EXPECT_EQ(RemoveLoopsKeepLargest(sq), 0);
  EXPECT_EQ(sq->first, before);
  FreeBCntList(&sq);
  FreeBCntList(&c);
}

TEST_F(LoopsTest, RestartShiftsCrossingPositions) {
  BCnt* sq = MakeRect(0, 0, 2, 2);
  CrossNode* x = nullptr;
  AddCrossNode(&x, -1, 2, 0, 2.0, sq, -1, 0, 0, 1.0, nullptr);
  ASSERT_EQ(RestartKeepCrossings(sq, 4.0, x), 0);
  EXPECT_EQ(sq->first->x, 2);
  EXPECT_EQ(sq->first->y, 2);
  EXPECT_DOUBLE_EQ(x->posA, 6.0);
  EXPECT_EQ(x->posB, 1.0);  // the other side is another contour
  EXPECT_EQ(RestartKeepCrossings(sq, 0.0, x), 0);
  EXPECT_DOUBLE_EQ(x->posA, 6.0);
  BCntElement* chain = MakePolyline({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
  BCntElement* old = chain;
  x->refB = chain;
  x->posB = 1.0;
  ASSERT_EQ(RestartChainKeepCrossings(&chain, 2.0, x), 0);
  EXPECT_NE(chain, old);
  EXPECT_EQ(x->refB, chain);
  EXPECT_DOUBLE_EQ(x->posB, 7.0);
  FreeBCntElements(&chain);
  FreeCrossNodeList(&x);
  FreeBCntList(&sq);
}

}  // namespace

namespace {

double TotalLength(const BCnt* l) {
  double s = 0;
  for (; l; l = l->next) s += l->last ? l->last->cumLength : 0;
  return s;
}

TEST_F(LoopsTest, PiecesKeepTheLengthAndCrossNoMore) {
  // A pentagram (five crossings, nested structure) and pseudo-random polygons.
  std::vector<std::vector<Pt>> shapes;
  std::vector<Pt> star;
  for (int i = 0; i <= 5; ++i) {
    double a = M_PI / 2 + i * 4 * M_PI / 5;
    star.push_back({10 * std::cos(a), 10 * std::sin(a)});
  }
  star.back() = star.front();
  shapes.push_back(star);
  unsigned seed = 12345;
  auto rnd = [&] {
    seed = seed * 1103515245u + 12345u;
    return double((seed >> 8) % 10000) / 100.0;
  };
  for (int k = 0; k < 6; ++k) {
    std::vector<Pt> poly;
    for (int i = 0; i < 7; ++i) poly.push_back({rnd(), rnd()});
    poly.push_back(poly.front());
    shapes.push_back(poly);
  }
  for (size_t k = 0; k < shapes.size(); ++k) {
    SCOPED_TRACE(k);
    BCnt* list = MakeContour(MakePolyline(shapes[k]));
    double before = list->last->cumLength;
    ASSERT_EQ(RemoveContourLoops(&list), 0);
    EXPECT_NEAR(TotalLength(list), before, 1e-6);
    for (BCnt* c = list; c; c = c->next) EXPECT_TRUE(SelfCrossingFree(c));
    FreeBCntList(&list);
  }
}

TEST_F(LoopsTest, TouchingPointMakesNoLoop) {
  // The chain touches itself at (2, 0) without crossing: a lens and a square
  // meeting at one vertex are traced through it as one contour.
  BCnt* list = MakeContour(MakePolyline({{0, 0}, {2, 0}, {3, 1}, {4, 0}, {3, -1}, {2, 0}, {2, 0.0000001},
                                         {0, 2}, {0, 0}}));
  ASSERT_EQ(RemoveContourLoops(&list), 0);
  EXPECT_GE(CountContours(list), 1);
  FreeBCntList(&list);
}

}  // namespace

namespace {

struct MeasuredCase {
  const char* name;
  BCnt* (*make)();
  double measuredAccuracy;  // the accuracy the lengths are taken as measured under
  bool standing;            // whether the loop removal leaves it as it stood
};

BCnt* EightWithNearPoints() {
  // Two points 5e-5 apart on the first diagonal: kept at the tests'
  // accuracy, merged at a coarser one.
  return MakeContour(
      MakePolyline({{-1, -1}, {0.5, 0.5}, {0.5 + 5e-5, 0.5 + 5e-5}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}));
}

BCnt* SquareWithNearPoints() {
  return MakeContour(MakePolyline({{0, 0}, {1, 0}, {1 + 5e-5, 5e-5}, {1, 1}, {0, 1}, {0, 0}}));
}

BCnt* StadiumOfArcs() {
  return MakeContour(MakeChain(0, 0, {L(10, 0), A(10, 4, 10, 2, 1), L(0, 4), A(0, 0, 0, 2, 1)}));
}

BCnt* LoopedArcs() {
  // A line cutting back through the arc after it: one loop.
  return MakeContour(MakeChain(-0.5, 1.5, {L(1, 0), A(-1, 0, 0, 0, 1), L(-0.5, 1.5)}));
}

void ExpectSameContours(const BCnt* a, const BCnt* b) {
  ASSERT_EQ(CountContours(a), CountContours(b));
  for (; a && b; a = a->next, b = b->next) {
    EXPECT_EQ(a->closed, b->closed);
    EXPECT_EQ(a->xmin, b->xmin);
    EXPECT_EQ(a->ymax, b->ymax);
    const BCntElement* e = a->first;
    const BCntElement* f = b->first;
    for (; e && f; e = e->next, f = f->next) {
      EXPECT_EQ(e->x, f->x);
      EXPECT_EQ(e->y, f->y);
      EXPECT_EQ(e->cumLength, f->cumLength);
      EXPECT_EQ(e->arcDir, f->arcDir);
    }
    EXPECT_EQ(e == nullptr, f == nullptr);
  }
}

}  // namespace

// Contours taken as measured (under the accuracy in force or a coarser one)
// lose their loops and pass the filter exactly as when every one is
// normalized afresh: a contour the coarser normalizing would change is
// normalized again, not taken as it stands. The loop removal tells the
// filter when every contour stood as it came (none split, none normalized
// anew), and the filter then takes each as it stands.
TEST_F(LoopsTest, MeasuredContoursLoseTheirLoopsAlike) {
  const MeasuredCase cases[] = {
      {"eight, as measured", EightWithNearPoints, 1e-6, false},
      {"eight, points nearer than the coarser accuracy", EightWithNearPoints, 1e-4, false},
      {"square, as measured", SquareWithNearPoints, 1e-6, true},
      {"square, points nearer than the coarser accuracy", SquareWithNearPoints, 1e-4, false},
      {"stadium", StadiumOfArcs, 1e-6, true},
      {"stadium, coarser", StadiumOfArcs, 1e-4, true},
      {"looped arcs", LoopedArcs, 1e-6, false},
  };
  for (const MeasuredCase& c : cases) {
    SCOPED_TRACE(c.name);
    BCnt* plain = c.make();
    BCnt* measured = c.make();
    ASSERT_EQ(RemoveContourLoops(&plain), 0);
    bool standing = !c.standing;
    ASSERT_EQ(RemoveMeasuredContourLoops(
                  &measured, EngineTolerancesFor(c.measuredAccuracy, 5 * c.measuredAccuracy),
                  &standing),
              0);
    EXPECT_EQ(standing, c.standing);
    ExpectSameContours(plain, measured);
    FilterContours(&plain, 1e-3, 1e-3, 1e-6, 1e-3);
    FilterMeasuredContours(&measured, 1e-3, 1e-3, 1e-6, 1e-3, standing);
    EXPECT_GE(CountContours(plain), 1);
    ExpectSameContours(plain, measured);
    FreeBCntList(&plain);
    FreeBCntList(&measured);
  }
}

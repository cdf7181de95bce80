/*
 * Tests how contours are ranked by nesting, gathered into regions with islands, oriented, copied,
 * flattened and traced along one another. Contours are singly linked lists threaded by hand
 * through `next`; the nesting pass writes its answer into `id` (depth) and `owner` (the enclosing
 * contour), and region building consumes such a list and hands back regions that hold the same
 * contours. Most calls take the address of a list head and may move or clear it, so the tests keep
 * separate pointers to single contours and check identity as well as values. Return code 0 means
 * success, and what a test still holds at its end it frees itself.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "combine_internal.h"
#include "point_index.h"
#include "test_util.h"
#include "trace.h"
#include "chain_edit_internal.h"

namespace {

using NestingTest = EngineTest;

TEST_F(NestingTest, ConcentricSquaresAndIdenticalOnes) {
  BCnt* outer = MakeRect(0, 0, 10, 10);
  BCnt* middle = MakeRect(2, 2, 8, 8);
  BCnt* inner = MakeRect(4, 4, 6, 6);
  // Listed innermost first to show the order does not matter.
  inner->next = outer;
  // The list runs inner, outer, middle, so neither depth nor owner can be read off the position.
  // Inner lies in both other squares but is owned by middle, the nearest one around it.
  outer->next = middle;
  BCnt* list = inner;
  ASSERT_EQ(ComputeNestingDepths(list), 0);
  const struct { BCnt* c; int depth; BCnt* owner; } expect[] = {
      {outer, 0, nullptr}, {middle, 1, outer}, {inner, 2, middle}};
  for (const auto& e : expect) {
    EXPECT_EQ(e.c->id, e.depth);
    EXPECT_EQ(e.c->owner, e.owner);
  }
  FreeBCntList(&list);
  BCnt* a = MakeRect(0, 0, 1, 1);
  a->next = MakeRect(0, 0, 1, 1);
  ASSERT_EQ(ComputeNestingDepths(a), 0);
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(a->owner, nullptr);
  // Of two identical squares neither encloses the other. The first listed counts as an outermost
  // contour at depth 0; the second is marked with -1 and gets no owner, so code that reads `id` as
  // a depth must expect a negative value.
  EXPECT_EQ(a->next->id, -1);
  EXPECT_EQ(a->next->owner, nullptr);
  FreeBCntList(&a);
}

TEST_F(NestingTest, FewerThanTwoClosedAndEsc) {
  BCnt* l = MakeRect(0, 0, 1, 1, true, 5);
  // Stale values are planted on purpose: id 5 and an owner pointing at itself here, id 4 on the
  // open line. With a single closed contour there is nothing to nest, yet the pass must still
  // reset all of them.
  l->owner = l;
  l->next = MakeContour(MakePolyline({{0, 0}, {3, 0}}), 4);
  EXPECT_EQ(ComputeNestingDepths(l), 0);
  EXPECT_EQ(l->id, 0);
  EXPECT_EQ(l->owner, nullptr);
  EXPECT_EQ(l->next->id, 0);
  FreeBCntList(&l);
  // Static, so that the lambda can read it without a capture; a lambda with captures would not
  // convert to a plain function pointer.
  static int esc = 0;
  ContourHostHooks h{[] { return esc; }, nullptr, nullptr};
  SetContourHostHooks(&h);
  BCnt* two = MakeRect(0, 0, 10, 10);
  two->next = MakeRect(2, 2, 3, 3);
  ProgressPush();  // the caller's level stays
  esc = 1;
  // A pending escape ends the pass with code 10. The second square lies inside the first and would
  // get depth 1, so its id of 0 below shows that no depth was assigned.
  EXPECT_EQ(ComputeNestingDepths(two), 10);
  esc = 0;
  EXPECT_EQ(two->next->id, 0);
  // The interrupted pass must take down the progress levels it put up itself and leave the one
  // pushed above, which is popped here.
  EXPECT_EQ(ProgressTop(), 0);
  ProgressPop();
  FreeBCntList(&two);
}

TEST_F(NestingTest, SortByNestingOrdersByDepth) {
  BCnt* d1 = MakeRect(2, 2, 8, 8);
  BCnt* d0 = MakeRect(0, 0, 10, 10);
  BCnt* d2 = MakeRect(4, 4, 6, 6);
  d1->next = d0;
  d0->next = d2;
  BCnt* list = d1;
  // Mode 2 sorts outermost first, giving depths 0, 1, 2. Mode 0 below gives the reverse, and in
  // both cases the list head is rewritten.
  ASSERT_EQ(SortByNesting(2, &list), 0);
  EXPECT_EQ(list, d0);
  EXPECT_EQ(list->next, d1);
  EXPECT_EQ(list->next->next, d2);
  ASSERT_EQ(SortByNesting(0, &list), 0);
  EXPECT_EQ(list, d2);
  EXPECT_EQ(list->next->next, d0);
  FreeBCntList(&list);
}

// The depths are 0 for outer, 1 for both holes and 2 for small. Even depths become outer contours
// of regions and odd ones islands, so two regions come out: outer with its two holes, and small by
// itself inside hole A.
TEST_F(NestingTest, SquareWithTwoHolesOneHoldingASquare) {
  BCnt* outer = MakeRect(0, 0, 20, 10);
  BCnt* holeA = MakeRect(2, 2, 8, 8);
  BCnt* holeB = MakeRect(12, 2, 18, 8);
  BCnt* small = MakeRect(4, 4, 6, 6);
  BCnt* open = MakeContour(MakePolyline({{30, 0}, {31, 0}}));
  outer->next = holeA;
  holeA->next = open;
  open->next = holeB;
  holeB->next = small;
  BCnt* list = outer;
  // The counter holds the last number used and is raised before each use: starting from 5, outer
  // as the first listed gets 6, and the counter ends at 9. The open line takes no number.
  int counter = 5;
  BCntRegion* regions = nullptr;
  ASSERT_EQ(MakeBCntRegions(&list, &counter, &regions), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(counter, 9);  // four closed contours numbered 6..9
  ASSERT_NE(regions, nullptr);
  // The deepest region comes first. The level counts outer contours from outside in: depth 0 gives
  // level 1, depth 2 gives level 2.
  EXPECT_EQ(regions->level, 2);
  EXPECT_EQ(regions->outer, small);
  EXPECT_EQ(regions->islands, nullptr);
  ASSERT_NE(regions->next, nullptr);
  BCntRegion* top = regions->next;
  EXPECT_EQ(top->level, 1);
  EXPECT_EQ(top->outer, outer);
  ASSERT_NE(top->islands, nullptr);
  EXPECT_EQ(top->islands, holeA);
  EXPECT_EQ(top->islands->next, holeB);
  EXPECT_EQ(top->next, nullptr);
  // `enclosing` is the region around this one and `hole` the island of it in which this one lies.
  EXPECT_EQ(regions->enclosing, top);
  EXPECT_EQ(regions->hole, holeA);
  EXPECT_EQ(outer->first->id, 6);
  // Point queries.
  EXPECT_EQ(PointInRegion(1, 1, top), 1);
  // (3, 3) is inside the outer contour but also inside hole A, so it does not belong to the
  // region.
  EXPECT_EQ(PointInRegion(3, 3, top), 0);
  EXPECT_EQ(PointInRegionList(5, 5, regions), 1);
  BCntRegion* r = nullptr;
  BCnt* c = nullptr;
  EXPECT_EQ(FindRegionOfPoint(1, 1, regions, &r, &c), 1);
  // (2, 5) lies on the left edge of hole A. The result 0 stands for a point on a contour, between
  // 1 for inside and -1 for outside, and the region and contour met are handed back.
  EXPECT_EQ(FindRegionOfPoint(2, 5, regions, &r, &c), 0);
  EXPECT_EQ(r, top);
  EXPECT_EQ(c, holeA);
  EXPECT_EQ(FindRegionOfPoint(50, 50, regions, &r, &c), -1);
  // Orientation: mode 0 gives clockwise outer contours and counter-clockwise islands.
  OrientRegions(0, regions);
  EXPECT_EQ(ContourOrientation(top->outer->first), -1);
  EXPECT_EQ(ContourOrientation(top->islands->first), 1);
  OrientRegions(1, regions);
  EXPECT_EQ(ContourOrientation(top->outer->first), 1);
  // Copies re-link their enclosing region and hole.
  BCntRegion* copy = nullptr;
  ASSERT_EQ(CloneRegionList(regions, &copy), 0);
  ASSERT_NE(copy, nullptr);
  // The links must lead into the copied list, not back to the source regions; otherwise they would
  // dangle once the originals are freed.
  EXPECT_EQ(copy->enclosing, copy->next);
  ASSERT_NE(copy->hole, nullptr);
  EXPECT_NE(copy->hole, holeA);
  EXPECT_EQ(copy->hole->xmin, 2);
  FreeBCntRegions(&copy);
  // Flattening keeps every contour: outer, then islands, region by region.
  BCnt* flat = nullptr;
  // The contours themselves move into the flat list, not copies of them. The region list is
  // emptied, so only `flat` is left to free.
  FlattenRegions(&regions, &flat);
  EXPECT_EQ(regions, nullptr);
  EXPECT_EQ(flat, small);
  EXPECT_EQ(flat->next, outer);
  EXPECT_EQ(flat->next->next, holeA);
  EXPECT_EQ(flat->next->next->next, holeB);
  FreeBCntList(&flat);
}

TEST_F(NestingTest, RegionListOperations) {
  BCnt* one = MakeRect(0, 0, 1, 1);
  BCnt* two = MakeRect(5, 5, 7, 7);
  one->next = two;
  BCntRegion* regions = nullptr;
  int counter = -1;
  ASSERT_EQ(MakeBCntRegions(&one, &counter, &regions), 0);
  ASSERT_NE(regions, nullptr);
  ASSERT_NE(regions->next, nullptr);
  EXPECT_EQ(regions->level, 1);
  EXPECT_EQ(regions->next->level, 1);
  // The limit of 2.0 drops the 1 by 1 square and keeps the 2 by 2 one, which moves up to be the
  // head.
  FilterRegions(&regions, 0, 2.0, 0);  // the unit square is too small
  ASSERT_NE(regions, nullptr);
  EXPECT_EQ(regions->next, nullptr);
  EXPECT_EQ(regions->outer->xmin, 5);
  ASSERT_EQ(NegateRegions(&regions), 0);
  EXPECT_EQ(regions->level, -1);
  BCntRegion* all = nullptr;
  // Negating an empty list gives the whole plane: one region of level 0 without an outer contour.
  // Code that walks regions must therefore allow a null `outer`; negating the plane again gives
  // back the empty list.
  ASSERT_EQ(NegateRegions(&all), 0);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->level, 0);
  BCntRegion* planeCopy = nullptr;
  ASSERT_EQ(CloneRegion(all, &planeCopy), 0);
  ASSERT_NE(planeCopy, nullptr);
  EXPECT_EQ(planeCopy->outer, nullptr);
  FreeBCntRegions(&planeCopy);
  ASSERT_EQ(NegateRegions(&all), 0);
  EXPECT_EQ(all, nullptr);
  BCnt* copies = nullptr;
  ASSERT_EQ(RegionsToContourList(regions, &copies), 0);
  ASSERT_NE(copies, nullptr);
  // In this list `owner` points to the region a contour came from, not to an enclosing contour as
  // after the nesting pass. The contours are copies, so both lists are freed.
  EXPECT_EQ(copies->owner, regions);
  FreeBCntList(&copies);
  BCnt* singles = MakeRect(0, 0, 1, 1);
  singles->next = MakeRect(3, 3, 4, 4);
  BCntRegion* sr = nullptr;
  counter = 5;
  ASSERT_EQ(MakeSingleRegions(&singles, &counter, &sr), 0);
  // Elements are numbered 6 and 7; the regions continue with 8 and 9.
  EXPECT_EQ(sr->level, 8);
  EXPECT_EQ(sr->next->level, 9);
  EXPECT_EQ(counter, 9);
  // A second pointer is needed because removal moves `sr` on to the next region; without it the
  // unlinked one could no longer be reached.
  BCntRegion* removed = sr;
  RemoveRegion(removed, &sr);  // unlinks only: the caller frees it
  ASSERT_NE(sr, nullptr);
  EXPECT_EQ(sr->level, 9);
  EXPECT_EQ(removed->next, nullptr);
  FreeBCntRegions(&removed);
  FreeBCntRegions(&sr);
  FreeBCntRegions(&regions);
}

// A trace through an index of B ends where the walk over B ends, with the
// same point and count: on stretches that run along B all the way, part of
// the way (where the start's place on B enters the area test), cross it or
// keep off it; lines and arcs.
TEST_F(NestingTest, TraceThroughAnIndexAnswersAsTheWalk) {
  struct Case {
    BCnt* a;
    BCnt* b;
  };
  const Case cases[] = {
      {MakeRect(0, 0, 2, 2), MakeContour(MakePolyline({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}))},
      {MakeRect(0, 0, 2, 2), MakeRect(1, 1, 3, 3)},
      {MakeRect(0, 0, 4, 2), MakeRect(0, 0, 2, 2)},
      {MakeRect(0, 0, 2, 2), MakeRect(0, 0, 2, 2.3)},
      {MakeCircle(0, 0, 10, 1), MakeCircle(0, 0, 10, 1)},
      {MakeCircle(0, 0, 10, 1), MakeCircle(3, 0, 10, 1)},
      {MakeCircle(0, 0, 10, 1), MakeRect(-20, -20, 20, 20)},
      // Half of the circle runs along the other's arc, then leaves it.
      {MakeCircle(0, 0, 10, 1),
       MakeContour(MakeChain(10, 0, {A(-10, 0, 0, 0, 1), L(-10, -12), L(10, -12), L(10, 0)}))},
  };
  int along = 0, off = 0;
  for (const Case& c : cases) {
    ContourPointIndex index;
    ASSERT_EQ(index.Build(c.b->first), 0);
    const double len = c.a->last->cumLength;
    // The last stretch is 1e-7 long, shorter than either tolerance, so it covers the negative flag
    // of a stretch too short to judge.
    for (auto [s, e] : {std::pair{0.0, len}, {0.0, len / 3}, {len / 4, 3 * len / 4},
                        {len / 2, len}, {0.1, 0.1 + 1e-7}})
      for (double tol : {1e-6, 1e-3}) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int f1 = 0, f2 = 0;
        ASSERT_EQ(TraceAlongContour(c.a->first, s, e, c.b->first, 3, tol, 3 * tol, -30, &x1,
                                    &y1, &f1),
                  0);
        ASSERT_EQ(TraceAlongContour(c.a->first, s, e, c.b->first, 3, tol, 3 * tol, -30, &x2,
                                    &y2, &f2, &index, c.a->first),
                  0);
        EXPECT_EQ(f2, f1) << s << " " << e;
        // Only flag 0 comes with a point where the trace leaves B. The coordinates are compared
        // exactly, so the index may narrow the search but must not change the arithmetic.
        if (f1 == 0) {
          EXPECT_EQ(x2, x1) << s << " " << e;
          EXPECT_EQ(y2, y1) << s << " " << e;
        }
        along += f1 > 0;
        off += f1 == 0;
      }
  }
  // Eight pairs, five stretches and two tolerances make 80 traces. These two checks keep the
  // comparison from passing on one kind of answer alone; negative flags count for neither.
  EXPECT_GT(along, 8);  // the table reaches both answers
  EXPECT_GT(off, 8);
  for (const Case& c : cases) {
    // The cases are const, and freeing needs the address of a pointer it can change, hence the
    // local copies.
    BCnt* a = c.a;
    BCnt* b = c.b;
    FreeBCntList(&a);
    FreeBCntList(&b);
  }
}

TEST_F(NestingTest, TraceTellsCoincidentFromCrossing) {
  BCnt* a = MakeRect(0, 0, 2, 2);
  BCnt* b = MakeContour(MakePolyline({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}));
  double x, y;
  int flag = 0;
  // 8 is the full perimeter of the 2 by 2 square. The extra vertex at (1, 0) splits an edge of B
  // without changing its shape, so the trace must still find the two coincident all the way.
  ASSERT_EQ(TraceAlongContour(a->first, 0, 8, b->first, 3, 1e-6, 3e-6, -1, &x, &y, &flag), 0);
  EXPECT_GT(flag, 0);
  BCnt* c = MakeRect(1, 1, 3, 3);
  flag = 0;
  ASSERT_EQ(TraceAlongContour(a->first, 0, 8, c->first, 3, 1e-6, 3e-6, -1, &x, &y, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_GT(PointContourDistance(x, y, c->first), 1e-6);
  flag = 0;
  ASSERT_EQ(TraceAlongContour(a->first, 0, 1e-7, c->first, 3, 1e-6, 3e-6, -1, &x, &y, &flag), 0);
  EXPECT_EQ(flag, -1);
  FreeBCntList(&a);
  FreeBCntList(&b);
  FreeBCntList(&c);
}

TEST_F(NestingTest, ExtractOwnerGroupOrients) {
  BCnt* outer = MakeRect(0, 0, 10, 10, true);
  BCnt* island = MakeRect(2, 2, 4, 4, true);
  BCnt* other = MakeRect(20, 20, 21, 21, true);
  outer->owner = outer;
  island->owner = outer;
  outer->next = other;
  other->next = island;
  BCnt* list = outer;
  // The members, outer with itself as owner and island, are taken out in list order though `other`
  // stands between them, and `other` stays behind as the list. Outer ends with orientation -1 and
  // its island with the opposite one.
  BCnt* got = ExtractOwnerGroup(&list, 1, -1, outer);
  ASSERT_EQ(got, outer);
  EXPECT_EQ(got->next, island);
  EXPECT_EQ(list, other);
  EXPECT_EQ(ContourOrientation(outer->first), -1);
  EXPECT_EQ(ContourOrientation(island->first), 1);
  FreeBCntList(&got);
  FreeBCntList(&list);
}

// The orientation settles each contour as measuring, normalizing and taking
// its extents afresh would, bit for bit: an outer circle left as it stands
// (its extents those the orientation took), islands of lines turned round
// and a circle turned round (measured over the chords the orientation kept;
// the extents kept for lines unless a bound is a zero, met as -0 first once
// turned round).
TEST_F(NestingTest, OrientingSettlesContoursAsAFreshUpdate) {
  // Compares bit patterns, since == takes 0.0 and -0.0 as equal and would miss the very difference
  // the second island is built to show.
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  auto make = [] {
    BCnt* outer = MakeCircle(0.5, -2, 1.5, 1);
    BCnt* island = MakeRect(0.2, -2.4, 0.6, -2.1, true);
    island->next = MakeContour(
        MakePolyline({{0.5, -2.4}, {1, -2.4}, {1, -1.3}, {0.0, -1.3}, {-0.0, -1.8}, {0.5, -2.4}}));
    island->next->next = MakeCircle(0.3, -1.1, 0.1 + 0.2, 1);
    BCntRegion* r = nullptr;
    AddBCntRegion(&r, 1, outer, island, nullptr, nullptr);
    return r;
  };
  // Two separate but identical regions: one is settled by the orientation under test, the other
  // step by step by hand below as the reference.
  BCntRegion* got = make();
  BCntRegion* want = make();
  SettledContours settled;
  OrientRegionsNoting(1, got, &settled);
  EXPECT_EQ(settled.size(), 4u);
  const BCnt* gotC[] = {got->outer, got->islands, got->islands->next, got->islands->next->next};
  BCnt* wantC[] = {want->outer, want->islands, want->islands->next, want->islands->next->next};
  const int turn[] = {1, -1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    BCnt* c = wantC[i];
    if (ContourOrientation(c->first) != turn[i]) {
      ReverseElements(&c->first);
      bool onlyMeasured;
      ASSERT_EQ(NormalizeElementsNoting(c->first, &onlyMeasured), 0);
      EXPECT_TRUE(onlyMeasured);
    } else {
      EXPECT_TRUE(NormalizedAsItStands(c->first));
    }
    ApplyClosedAndExtents(c);
    // The second island has vertices at x = 0.0 and then x = -0.0. Neither is less than the other,
    // so the one met first stays as the minimum; after the reversal that is -0.0.
    if (i == 2) {  // turned round, -0 comes first
      EXPECT_TRUE(std::signbit(c->xmin));
    }
    const BCnt* g = gotC[i];
    EXPECT_EQ(g->closed, c->closed) << i;
    EXPECT_EQ(bits(g->xmin), bits(c->xmin)) << i;
    EXPECT_EQ(bits(g->ymin), bits(c->ymin)) << i;
    EXPECT_EQ(bits(g->xmax), bits(c->xmax)) << i;
    EXPECT_EQ(bits(g->ymax), bits(c->ymax)) << i;
    const BCntElement* p = g->first;
    const BCntElement* q = c->first;
    for (; p && q; p = p->next, q = q->next) {
      EXPECT_EQ(bits(p->x), bits(q->x)) << i;
      EXPECT_EQ(bits(p->cumLength), bits(q->cumLength)) << i;
      EXPECT_EQ(p == g->last, q == c->last) << i;
    }
    // The two lists share no elements, so the pointers can be equal only when both are null, that
    // is, when both lists ended together.
    EXPECT_EQ(p, q);
  }
  FreeBCntRegions(&got);
  FreeBCntRegions(&want);
}

}  // namespace

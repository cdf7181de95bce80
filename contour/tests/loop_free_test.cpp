#include <gtest/gtest.h>

#include <cmath>

#include "loop_free.h"
#include "test_util.h"
#include "loops.h"
#include "tolerances_internal.h"

namespace {

using LoopFreeTest = EngineTest;

BCnt* Eight() {
  return MakeContour(MakePolyline({{-1, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}));
}

// A kept chain is held by any chain equal to it bit for bit, and by nothing
// that differs in one value, in its length or in the tolerances in force.
TEST_F(LoopFreeTest, HeldOnlyWhileEqualBitForBit) {
  BCnt* kept = MakeCircle(0, 0, 2, 1);
  LoopFreeChains known;
  known.Add(kept->first);
  BCnt* same = MakeCircle(0, 0, 2, 1);
  EXPECT_TRUE(known.Holds(same->first));

  BCntElement* last = same->first;
  while (last->next) last = last->next;
  const double x = last->prev->x;
  last->prev->x = std::nextafter(x, 10.0);  // one unit in the last place
  EXPECT_FALSE(known.Holds(same->first));
  last->prev->x = x;
  last->prev->radius = -last->prev->radius;
  EXPECT_FALSE(known.Holds(same->first));
  last->prev->radius = -last->prev->radius;
  EXPECT_TRUE(known.Holds(same->first));

  BCntElement* tail = last;  // one element shorter
  last->prev->next = nullptr;
  EXPECT_FALSE(known.Holds(same->first));
  last->prev->next = tail;
  EXPECT_TRUE(known.Holds(same->first));
  {
    EngineToleranceScope coarser(1e-4, 5e-4);
    EXPECT_FALSE(known.Holds(same->first));
  }
  BCnt* other = MakeCircle(0, 0, 2, -1);
  EXPECT_FALSE(known.Holds(other->first));
  known.Clear();
  EXPECT_FALSE(known.Holds(same->first));
  FreeBCntList(&other);
  FreeBCntList(&same);
  FreeBCntList(&kept);
}

// Each value an element is held by counts: one unit in the last place off
// in any of them, or a zero of the other sign, and the chain is not held; a
// NaN kept is held by a NaN.
TEST_F(LoopFreeTest, EveryValueOfAnElementCounts) {
  double BCntElement::*const fields[] = {&BCntElement::x,  &BCntElement::y,
                                         &BCntElement::cumLength, &BCntElement::cx,
                                         &BCntElement::cy, &BCntElement::radius};
  for (double BCntElement::*field : fields) {
    BCnt* c = MakeCircle(0, 0, 2, 1);
    BCntElement* e = c->first->next;
    LoopFreeChains known;
    known.Add(c->first);
    const double v = e->*field;
    e->*field = std::nextafter(v, v + 10);
    EXPECT_FALSE(known.Holds(c->first));
    e->*field = v;
    EXPECT_TRUE(known.Holds(c->first));

    e->*field = 0.0;
    known.Clear();
    known.Add(c->first);
    e->*field = -0.0;
    EXPECT_FALSE(known.Holds(c->first));

    e->*field = std::nan("");
    known.Clear();
    known.Add(c->first);
    EXPECT_TRUE(known.Holds(c->first));
    FreeBCntList(&c);
  }
}

// The loop removal searches every contour that a kept chain does not hold:
// a figure eight one unit in the last place off a kept one is still split.
// One held as it stands is taken as found crossing itself nowhere.
TEST_F(LoopFreeTest, LoopRemovalSearchesWhatIsNotHeld) {
  const EngineTolerances now = EngineTolerancesFor(1e-6, 5e-6);
  BCnt* kept = Eight();
  LoopFreeChains known;
  known.Add(kept->first);
  BCnt* nudged = Eight();
  nudged->first->next->y = std::nextafter(nudged->first->next->y, 10.0);
  bool standing = true;
  ASSERT_EQ(RemoveMeasuredContourLoops(&nudged, now, &standing, &known), 0);
  EXPECT_EQ(CountContours(nudged), 2);
  EXPECT_FALSE(standing);

  BCnt* held = Eight();
  ASSERT_EQ(RemoveMeasuredContourLoops(&held, now, &standing, &known), 0);
  EXPECT_EQ(CountContours(held), 1);

  BCnt* square = MakeRect(0, 0, 1, 1);
  ASSERT_EQ(RemoveMeasuredContourLoops(&square, now, &standing, &known), 0);
  EXPECT_EQ(CountContours(square), 1);
  FreeBCntList(&square);
  FreeBCntList(&held);
  FreeBCntList(&nudged);
  FreeBCntList(&kept);
}

}  // namespace

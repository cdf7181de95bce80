/*
 * Builds small contours for engine tests and measures or compares the results. Points or steps
 * become an element chain, the chain is wrapped in a contour, and contours can be joined into a
 * region with islands. The fixture puts the engine's process-wide hooks, tolerances and fault
 * injection into a known state before each test.
 */
#include <gtest/gtest.h>

#include "test_util.h"
#include "platform/fault_injection.h"

#include <cmath>

BCntElement* MakeChain(double x0, double y0, std::initializer_list<Step> steps) {
  return MakeChain(x0, y0, std::vector<Step>(steps));
}

BCntElement* MakeChain(double x0, double y0, const std::vector<Step>& steps) {
  BCntElement* first = nullptr;
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, x0, y0, 0, 0, 0, 0, 0, 0, 0, 0);
  // Taken right after the starting element is added, because the later calls get the same cur to
  // append to.
  first = cur;
  int id = 1;
  for (const Step& s : steps) {
    // The radius follows from the step's end point and centre: an end at (3, 4) about (0, 0) gives
    // 5. A line has arcDir 0 and radius 0.
    double r = s.arcDir ? std::hypot(s.x - s.cx, s.y - s.cy) : 0.0;
    AddBCntElement(&cur, id++, s.arcDir ? 2 : 1, s.arcDir, s.x, s.y, 0, s.cx, s.cy, r, 0, 0, 0,
                   0);
  }
  MeasureElements(first);
  return first;
}

BCntElement* MakePolyline(const std::vector<Pt>& pts) {
  BCntElement* first = nullptr;
  BCntElement* cur = nullptr;
  int id = 0;
  for (const Pt& p : pts) {
    // The first point has id 0 and becomes the start, kind 0; each later one is a line to that
    // point, kind 1.
    AddBCntElement(&cur, id, id ? 1 : 0, 0, p.x, p.y, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = cur;
    ++id;
  }
  MeasureElements(first);
  return first;
}

BCnt* MakeContour(BCntElement* chain, int id) {
  BCnt* h = nullptr;
  AddBCnt(&h, id, chain, nullptr, 0);
  UpdateBCnt(h);
  return h;
}

// The direction named by ccw holds for x0 < x1 and y0 < y1; swapping just one pair reverses it.
BCnt* MakeRect(double x0, double y0, double x1, double y1, bool ccw, int id) {
  if (ccw) return MakeContour(MakePolyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}), id);
  return MakeContour(MakePolyline({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}), id);
}

// Two half circles, so that neither arc starts and ends at the same point: with centre (0, 0) and
// r 5 the path runs from (5, 0) to (-5, 0) and back.
BCnt* MakeCircle(double cx, double cy, double r, int dir, int id) {
  return MakeContour(MakeChain(cx + r, cy, {A(cx - r, cy, cx, cy, dir), A(cx + r, cy, cx, cy, dir)}),
                     id);
}

BCntElement ArcElement(double ex, double ey, double cx, double cy, int dir) {
  BCntElement e{};
  e.x = ex;
  e.y = ey;
  e.cx = cx;
  e.cy = cy;
  e.radius = std::hypot(ex - cx, ey - cy);
  e.arcDir = dir;
  e.kind = 2;
  return e;
}

int CountContours(const BCnt* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

double AbsArea(const BCnt* c) {
  if (!c || !c->first) return 0;
  return std::fabs(PieceSignedArea(c->first, 0, ChainLength(c->first), 0));
}

// Islands are subtracted by absolute area, whatever their direction: a 10 by 10 outer with a 2 by
// 2 island counts 96.
double RegionListArea(const BCntRegion* r) {
  double a = 0;
  for (; r; r = r->next) {
    double s = AbsArea(r->outer);
    for (const BCnt* is = r->islands; is; is = is->next) s -= AbsArea(is);
    a += s;
  }
  return a;
}

int CountRegions(const BCntRegion* r) {
  int n = 0;
  for (; r; r = r->next) ++n;
  return n;
}

// The chain is crossed with itself; a nonzero return from the crossing call counts as not free of
// crossings.
bool SelfCrossingFree(BCnt* c) {
  CrossNode* x = nullptr;
  if (CrossElementChains(c->first, c->first, &x)) return false;
  bool none = x == nullptr;
  FreeCrossNodeList(&x);
  return none;
}

BCntRegion* RegionOf(BCnt* outer, BCnt* islands) {
  BCntRegion* r = nullptr;
  AddBCntRegion(&r, 1, outer, islands, nullptr, nullptr);
  return r;
}

void EngineTest::SetUp() {
  SetContourHostHooks(nullptr);
  SetEngineTolerances(1e-6, 0);
  ResetProgressStack();
  plat::fault::stop(plat::fault::Point::allocation);
  // Read last, so that the baseline reflects the state after the resets above.
  liveAtStart_ = ContourLiveBlocks();
}

void EngineTest::TearDown() {
  plat::fault::stop(plat::fault::Point::allocation);
  SetContourHostHooks(nullptr);
  SetProgressClock(nullptr);
}

// Coordinates and lengths must match exactly, without a tolerance. Links are compared only as null
// or not, since two separate chains have different addresses.
void ExpectSameContour(const BCnt* a, const BCnt* b) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->closed, b->closed);
  EXPECT_EQ(a->xmin, b->xmin);
  EXPECT_EQ(a->ymin, b->ymin);
  EXPECT_EQ(a->xmax, b->xmax);
  EXPECT_EQ(a->ymax, b->ymax);
  EXPECT_EQ(a->tag, b->tag);
  EXPECT_EQ(a->last == nullptr, b->last == nullptr);
  const BCntElement *p = a->first, *q = b->first;
  for (; p && q; p = p->next, q = q->next) {
    EXPECT_EQ(p->x, q->x);
    EXPECT_EQ(p->y, q->y);
    EXPECT_EQ(p->arcDir, q->arcDir);
    EXPECT_EQ(p->cx, q->cx);
    EXPECT_EQ(p->cy, q->cy);
    EXPECT_EQ(p->radius, q->radius);
    EXPECT_EQ(p->cumLength, q->cumLength);
    EXPECT_EQ(p->codeIn, q->codeIn);
    EXPECT_EQ(p->codeOut, q->codeOut);
    EXPECT_EQ(p->prev == nullptr, q->prev == nullptr);
  }
  // The loop ends with the shorter chain, so both pointers are null only when the lengths agree; 4
  // elements against 5 leave q set.
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(q, nullptr);
}

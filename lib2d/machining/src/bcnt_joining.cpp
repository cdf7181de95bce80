// Closing and joining the open contours the offset tracing builds: ends
// that meet within a distance become one contour or a closed one.
#include <cmath>

#include "contour/alloc.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/settings2d.h"

namespace zor2d {

namespace {

BCntElement* LastOf(BCnt* c) {
  BCntElement* e = c->first;
  while (e && e->next) e = e->next;
  return e;
}

// The point of an element, or its second point.
double Px(const BCntElement* e, bool second) { return second ? e->param : e->x; }
double Py(const BCntElement* e, bool second) { return second ? e->paramIn : e->y; }

double Gap(const BCntElement* a, const BCntElement* b, bool second) {
  return std::hypot(Px(a, second) - Px(b, second), Py(a, second) - Py(b, second));
}

void Close(BCnt* c, bool second) {
  BCntElement* first = c->first;
  BCntElement* last = LastOf(c);
  if (c->closed || !first || last == first) return;
  if (Gap(first, last, second) >= 2 * get_Zor_epsilon_2d()) return;
  BCntBuilder& b = bcnt_builder();
  BCnt* keepCurrent = b.current;
  BCntElement* keepFirst = b.first;
  BCntElement* keepLast = b.last;
  b.current = c, b.first = first, b.last = last;
  BCntElement t = *first;
  t.kind = 1, t.arcDir = 0;
  BCntBuilderAddElement(t);
  BCntElement* end = LastOf(c);
  c->last = end;
  if (second) {
    end->x = first->x, end->y = first->y;
    end->param = first->param, end->paramIn = first->paramIn;
  }
  c->closed = 1;
  if (keepCurrent != c) b.current = keepCurrent, b.first = keepFirst, b.last = keepLast;
  else b.first = c->first, b.last = c->last;
}

// Links b's elements after a's, b's start element dropped; b is left
// empty.
void Append(BCnt* a, BCnt* b) {
  BCntElement* aLast = LastOf(a);
  BCntElement* bStart = b->first;
  BCntElement* rest = bStart->next;
  ContourFree(bStart);
  b->first = b->last = nullptr;
  if (!rest) return;
  aLast->next = rest;
  rest->prev = aLast;
  a->last = LastOf(a);
}

int Join(BCnt* a, BCnt* b, double d, bool second) {
  if (a == b || !a || !b || a->closed || b->closed || !a->first || !b->first) return 0;
  BCntElement* aLast = LastOf(a);
  BCntElement* bLast = LastOf(b);
  if (Gap(a->first, aLast, second) < d / 2 && aLast != a->first) {
    a->closed = 1;
    return 0;
  }
  if (Gap(b->first, bLast, second) < d / 2 && bLast != b->first) {
    b->closed = 1;
    return 0;
  }
  BCntBuilder& bb = bcnt_builder();
  if (Gap(aLast, b->first, second) < d) {
    Append(a, b);
  } else if (Gap(bLast, a->first, second) < d) {
    // b then a: b's chain takes a's after it, and the result moves to a.
    Append(b, a);
    a->first = b->first, a->last = LastOf(b);
    b->first = b->last = nullptr;
  } else {
    return 0;
  }
  if (bb.current == a || bb.current == b) bb.current = a, bb.first = a->first, bb.last = a->last;
  return 1;
}

}  // namespace

void CloseBCntByEnds(BCnt* c) { Close(c, false); }

void CloseBCntBySecondPoints(BCnt* c) { Close(c, true); }

int JoinBCntsBySecondPoints(BCnt* a, BCnt* b) { return Join(a, b, 2 * get_Zor_epsilon_2d(), true); }

int JoinOpenBCnts(BCnt* a, BCnt* b, double distance) { return Join(a, b, distance, false); }

}  // namespace zor2d

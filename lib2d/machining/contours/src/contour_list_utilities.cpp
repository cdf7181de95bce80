// Extents, moves, numbering, joins and closes of machining contour lists.
#include "lib2d/machining/contour_list_utilities.h"

#include <cmath>

#include "contour/chain_edit.h"
#include "contour/nesting.h"
#include "contour/primitives.h"
#include "lib2d/element_measures.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"

namespace zor2d {

namespace {

// The largest finite float value, held as a double. Extents start inverted from it, so the first
// box replaces them, and a list without points comes back with xmin above xmax.
constexpr double kEmptyMin = 3.4028234663852886e38;

double tol() { return get_Zor_epsilon_2d(); }

// Measured in the XY plane only; ends at different heights can still meet.
double gap_of(const BCntElement* a, const BCntElement* b) {
  return std::hypot(a->x - b->x, a->y - b->y);
}
double second_gap(const BCntElement* a, const BCntElement* b) {
  return std::hypot(a->param - b->param, a->paramIn - b->paramIn);
}

BCntElement* chain_end(BCntElement* e) {
  while (e && e->next) e = e->next;
  return e;
}

// How two contour ends are tested by the join operations.
struct JoinRule {
  double closeGap;  // a contour's own ends
  bool (*meets)(const BCntElement* last, const BCntElement* first, double gap);
  double gap;
};

// Links B's chain after A's; A takes B's last element and B is emptied.
void link_after(BCnt* a, BCnt* b, const JoinRule& rule) {
  // Both chains must be non-empty and belong to different heads, which join_by checks first. B's
  // head is not freed here and stays wherever it is linked.
  BCntElement* aLast = chain_end(a->first);
  aLast->next = b->first;
  b->first->prev = aLast;
  a->last = chain_end(b->first);
  if (gap_of(a->first, a->last) < rule.closeGap) a->closed = 1;
  b->first = nullptr;
  b->last = nullptr;
}

// Returns 1 only when a link was made. Neither chain is ever reversed, so two starts or two ends
// lying together do not join.
int join_by(BCnt* a, BCnt* b, const JoinRule& rule) {
  if (!a || !b || a == b || a->closed || b->closed || !a->first || !b->first) return 0;
  BCntElement* aLast = chain_end(a->first);
  BCntElement* bLast = chain_end(b->first);
  // A contour whose own ends already meet is marked closed and takes no part in a join, so a
  // result of 0 can still have changed a flag.
  if (gap_of(aLast, a->first) < rule.closeGap) {
    a->closed = 1;
    return 0;
  }
  if (gap_of(bLast, b->first) < rule.closeGap) {
    b->closed = 1;
    return 0;
  }
  if (rule.meets(aLast, b->first, rule.gap)) {
    link_after(a, b, rule);
    return 1;
  }
  // In this order B survives and A is the one emptied; after a result of 1 the caller has to look
  // at which head still has elements.
  if (rule.meets(bLast, a->first, rule.gap)) {
    link_after(b, a, rule);
    return 1;
  }
  return 0;
}

// Makes the head the builder's current contour and, when its ends meet,
// appends an element at the first point. The builder's element, or null.
BCntElement* close_in_builder(BCnt* head, bool onSecondPoints) {
  if (!head || head->closed || !head->first) return nullptr;
  BCntBuilder& b = bcnt_builder();
  // The builder is pointed at this contour before the gap is tested, so it stays redirected even
  // when null is returned.
  head->last = chain_end(head->first);
  b.current = head;
  b.first = head->first;
  b.last = head->last;
  const double d = onSecondPoints ? second_gap(head->last, head->first)
                                  : gap_of(head->last, head->first);
  // The limit is twice the tolerance and exclusive: with a tolerance of 0.001, ends 0.0015 apart
  // are closed and ends 0.002 apart are not.
  if (d >= 2 * tol()) return nullptr;
  BCntElement t{};
  t.kind = 1;
  t.x = head->first->x;
  t.y = head->first->y;
  t.z = head->first->z;
  BCntBuilderAddElement(t);
  head->closed = 1;
  // The element was added through the builder, so the head's last pointer is taken back from
  // there.
  head->last = b.last;
  return b.last;
}

}  // namespace

// The first element only gives the start point. A null or empty contour returns early and keeps
// its stored box.
void UpdateBCntBox(BCnt* head) {
  if (!head || !head->first) return;
  Box2D box;
  const BCntElement* e = head->first;
  box.add(e->x, e->y);
  for (e = e->next; e; e = e->next) {
    box.add(e->x, e->y);
    if (e->kind != 2) continue;
    double mx = 0, my = 0;
    // An arc can reach past both its ends: a half circle from (0,0) to (2,0) about (1,0) touches y
    // = 1 or y = -1. The midpoint tells which side it takes. The start is the previous element's
    // point, so the prev links must be intact.
    ArcMidpoint(e->prev->x, e->prev->y, e, &mx, &my);
    extend_box_by_arc(&box, e->prev->x, e->prev->y, mx, my, e->x, e->y, e->cx, e->cy, e->radius);
  }
  head->xmin = box.xmin;
  head->xmax = box.xmax;
  head->ymin = box.ymin;
  head->ymax = box.ymax;
}

void UpdateBCntListBoxes(BCnt* list) {
  for (BCnt* c = list; c; c = c->next) UpdateBCntBox(c);
}

void BCntListExtents(BCnt* list, double* xmin, double* xmax, double* ymin, double* ymax) {
  *xmin = *ymin = kEmptyMin;
  *xmax = *ymax = -kEmptyMin;
  for (BCnt* c = list; c; c = c->next) {
    // Empty contours are skipped because UpdateBCntBox would leave their old box in place and it
    // would leak into the extents.
    if (!c->first) continue;
    UpdateBCntBox(c);
    *xmin = std::fmin(*xmin, c->xmin);
    *xmax = std::fmax(*xmax, c->xmax);
    *ymin = std::fmin(*ymin, c->ymin);
    *ymax = std::fmax(*ymax, c->ymax);
  }
}

void TranslateElementChain(BCntElement* first, double dx, double dy, double dz) {
  for (BCntElement* e = first; e; e = e->next) {
    e->x += dx;
    e->y += dy;
    e->z += dz;
    // An arc's centre has to travel with its end point; the radius is unaffected by a move.
    if (e->kind == 2) {
      e->cx += dx;
      e->cy += dy;
    }
  }
}

void TranslateElementChainXY(BCntElement* first, double dx, double dy) {
  TranslateElementChain(first, dx, dy, 0);
}

// The boxes stored in the heads are not moved along; run UpdateBCntListBoxes before reading them
// again.
void TranslateBCntList(BCnt* list, double dx, double dy, double dz) {
  for (BCnt* c = list; c; c = c->next) TranslateElementChain(c->first, dx, dy, dz);
}

void TranslateBCntListXY(BCnt* list, double dx, double dy) { TranslateBCntList(list, dx, dy, 0); }

// The angle is in radians, counter-clockwise when positive. Turning (2,0) about (1,0) by pi/2
// gives d = 1 and a = 0, hence (1,1). Arc directions stay as they are, since a rotation keeps the
// turning sense.
void RotateElementChain(BCntElement* first, double cx, double cy, double angle) {
  auto turn = [&](double* x, double* y) {
    const double d = std::hypot(*x - cx, *y - cy);
    const double a = std::atan2(*y - cy, *x - cx);
    *x = cx + d * std::cos(angle + a);
    *y = cy + d * std::sin(angle + a);
  };
  for (BCntElement* e = first; e; e = e->next) {
    turn(&e->x, &e->y);
    if (e->kind == 2) turn(&e->cx, &e->cy);
  }
}

void RotateBCntList(BCnt* list, double cx, double cy, double angle) {
  for (BCnt* c = list; c; c = c->next) RotateElementChain(c->first, cx, cy, angle);
}

void MirrorElementChain(BCntElement* first, double x1, double y1, double x2, double y2) {
  auto mirror = [&](double* x, double* y) {
    double fx = 0, fy = 0;
    // The foot (fx, fy) on the mirror line is the middle between a point and its image: for the
    // line x = 0, the point (3,5) has the foot (0,5) and lands on (-3,5).
    pl(x1, y1, x2, y2, *x, *y, &fx, &fy);
    *x = 2 * fx - *x;
    *y = 2 * fy - *y;
  };
  for (BCntElement* e = first; e; e = e->next) {
    mirror(&e->x, &e->y);
    if (e->kind == 2) {
      mirror(&e->cx, &e->cy);
      // Mirroring swaps clockwise and counter-clockwise, so the direction sign must flip together
      // with the centre.
      e->arcDir = -e->arcDir;
    }
  }
}

void MirrorBCntList(BCnt* list, double x1, double y1, double x2, double y2) {
  for (BCnt* c = list; c; c = c->next) MirrorElementChain(c->first, x1, y1, x2, y2);
}

// The counter belongs to the caller and ends at the next free id, so several chains can be
// numbered in one run. A null head means numbering only.
void NumberElementChain(int* counter, BCntElement* first, BCnt* head) {
  BCntElement* last = nullptr;
  for (BCntElement* e = first; e; e = e->next) {
    e->id = (*counter)++;
    last = e;
  }
  if (!head) return;
  head->last = last;
  head->closed = last && gap_of(first, last) < tol() ? 1 : 0;
}

void UpdateBCntClosedFlag(BCnt* head) {
  if (!head || !head->first) return;
  head->last = chain_end(head->first);
  head->closed = gap_of(head->last, head->first) < tol() ? 1 : 0;
}

void ClearElementChainLengths(BCntElement* first) {
  for (BCntElement* e = first; e; e = e->next) e->cumLength = 0;
}

void ClearBCntListLengths(BCnt* list) {
  for (BCnt* c = list; c; c = c->next) ClearElementChainLengths(c->first);
}

// Takes over the b list. When a has elements, only those of b's first contour move across and the
// rest goes to FreeBCntList. The closed flag of a is not recomputed; UpdateBCntClosedFlag does
// that.
void AppendBCntChain(BCnt** a, BCnt** b) {
  if (!*b) return;
  if (!*a || !(*a)->first) {
    FreeBCntList(a);
    *a = *b;
    *b = nullptr;
    return;
  }
  BCnt* head = *a;
  BCntElement* last = chain_end(head->first);
  BCnt* from = *b;
  if (from->first) {
    last->next = from->first;
    from->first->prev = last;
    head->last = chain_end(from->first);
    // Must come before the list is freed, because these elements now belong to a's chain.
    from->first = from->last = nullptr;
  }
  FreeBCntList(b);
}

int JoinOpenBCnts(BCnt* a, BCnt* b, double gap) {
  const JoinRule rule{gap,
                      [](const BCntElement* l, const BCntElement* f, double g) {
                        return gap_of(l, f) < g;
                      },
                      gap};
  return join_by(a, b, rule);
}

// The join is judged on the second points (param, paramIn) with twice the tolerance, while a
// contour's own closure is still judged on x and y.
int JoinOpenBCntsBySecondPoints(BCnt* a, BCnt* b) {
  const JoinRule rule{tol(),
                      [](const BCntElement* l, const BCntElement* f, double g) {
                        return second_gap(l, f) < g;
                      },
                      2 * tol()};
  return join_by(a, b, rule);
}

int JoinOpenBCntsByCutterRadius(BCnt* a, BCnt* b, double gap) {
  const JoinRule rule{gap,
                      [](const BCntElement* l, const BCntElement* f, double g) {
                        // Ends match when their distance equals the difference of the cutter radii
                        // at their heights. With radii 3 and 5 and ends 2 apart the value is 2 + 3
                        // - 5 = 0. The sign of z is dropped.
                        const double ra = CutterRadiusAtHeight(std::fabs(l->z));
                        const double rb = CutterRadiusAtHeight(std::fabs(f->z));
                        return std::fabs(gap_of(l, f) + std::fmin(ra, rb) - std::fmax(ra, rb)) < g;
                      },
                      gap};
  return join_by(a, b, rule);
}

void CloseBCntBySecondPoints(BCnt* head) {
  BCntElement* e = close_in_builder(head, true);
  if (!e) return;
  // The added element was filled from x, y and z only, so the second point is copied to make that
  // path end where it began too.
  e->param = head->first->param;
  e->paramIn = head->first->paramIn;
  e->x = head->first->x;
  e->y = head->first->y;
}

void CloseBCntByPoints(BCnt* head) { close_in_builder(head, false); }

// The gap is tested on x and y, yet the closing element also receives the first element's second
// point.
void CloseBCntKeepSecondPoint(BCnt* head) {
  BCntElement* e = close_in_builder(head, false);
  if (!e) return;
  e->param = head->first->param;
  e->paramIn = head->first->paramIn;
}

int MarkBCntRegions(BCnt** list) {
  // Walking by the address of the link lets a contour be removed without tracking its predecessor:
  // after a removal the same link already leads to the next contour, so it is not advanced.
  for (BCnt** at = list; *at;) {
    if (UpdateBCnt(*at)) {
      BCnt* gone = RemoveBCnt(*at, list);
      FreeBCnt(gone);
      continue;
    }
    at = &(*at)->next;
  }
  if (ComputeNestingDepths(*list)) return 1;
  for (BCnt* c = *list; c; c = c->next) {
    // Closed contours with an odd id keep id and owner; open ones and those with an even id become
    // their own owner with id 0.
    if (c->closed && c->id % 2 != 0) continue;
    c->owner = c;
    c->id = 0;
  }
  return 0;
}

}  // namespace zor2d

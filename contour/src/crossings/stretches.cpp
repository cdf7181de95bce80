#include "contour/stretches.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chain_ahead.h"
#include "contour/alloc.h"
#include "contour/primitives.h"
#include "geom_util.h"
#include "record_pool.h"
#include "primitives_internal.h"
#include "stretches_internal.h"

using namespace cgeom;

namespace {

// AddPieceItem, open to inlining: the builder starts every piece with an
// item (and most pieces of arcs hold one alone), and calls to the exported
// function stay calls within the library. The items that follow in a long
// piece take the call, which keeps the builder's loop short for the lines.
[[gnu::always_inline]] inline int LinkNewItem(PieceItem** cursor, BCntElement* first,
                                              BCntElement* last, double sx, double sy,
                                              double ex, double ey, double xmin, double ymin,
                                              double xmax, double ymax) {
  auto* p = static_cast<PieceItem*>(record_pool::AllocCleared(sizeof(PieceItem)));
  if (!p) return 1;
  p->firstElement = first;
  p->lastElement = last;
  p->startX = sx;
  p->startY = sy;
  p->endX = ex;
  p->endY = ey;
  p->xmin = xmin;
  p->ymin = ymin;
  p->xmax = xmax;
  p->ymax = ymax;
  if (cursor && *cursor) {
    p->next = (*cursor)->next;
    (*cursor)->next = p;
  }
  if (cursor) *cursor = p;
  return 0;
}

}  // namespace

int AddPieceItem(PieceItem** cursor, BCntElement* first, BCntElement* last, double sx,
                 double sy, double ex, double ey, double xmin, double ymin, double xmax,
                 double ymax) {
  return LinkNewItem(cursor, first, last, sx, sy, ex, ey, xmin, ymin, xmax, ymax);
}

void FreePieceItems(PieceItem** list) {
  if (!list) return;
  for (PieceItem* p = *list; p;) {
    PieceItem* n = p->next;
    ContourFree(p);
    p = n;
  }
  *list = nullptr;
}

void FreePieceGroups(PieceGroup** list) {
  if (!list) return;
  for (PieceGroup* g = *list; g;) {
    PieceGroup* n = g->next;
    FreePieceItems(&g->items);
    ContourFree(g);
    g = n;
  }
  *list = nullptr;
}

namespace {

// The point at position s on the segment that leads to e.
void PointOnSegment(const BCntElement* e, double s, double* x, double* y) {
  const BCntElement* p = e->prev;
  if (!p) {
    *x = e->x;
    *y = e->y;
    return;
  }
  double seg = e->cumLength - p->cumLength;
  if (e->arcDir == 0) {
    double t = seg != 0 ? (s - p->cumLength) / seg : 1.0;
    *x = p->x + t * (e->x - p->x);
    *y = p->y + t * (e->y - p->y);
  } else {
    PointAlongArc(p->x, p->y, e, s - p->cumLength, x, y);
  }
}

void Widen(PieceItem* it, double x, double y) {
  it->xmin = Min(it->xmin, x);
  it->ymin = Min(it->ymin, y);
  it->xmax = Max(it->xmax, x);
  it->ymax = Max(it->ymax, y);
}

// Widens the box by those of the four quarter points of e's circle that
// the stretch of e from (sx, sy) to (ex, ey) passes. Out of line: most
// stretches have none, and their test saves no registers for this loop.
[[gnu::noinline]] void WidenByQuarterPoints(PieceItem* it, const BCntElement* e, double sx,
                                            double sy, double ex, double ey) {
  const double r = e->radius;
  const double px[4] = {e->cx, e->cx, e->cx - r, e->cx + r};
  const double py[4] = {e->cy + r, e->cy - r, e->cy, e->cy};
  const ArcStretchTest stretch(sx, sy, ex, ey, e, T().tolNinth);
  for (int k = 0; k < 4; ++k) {
    // A quarter point inside the box so far cannot widen it: the test
    // whether the arc passes it is left out.
    if (px[k] >= it->xmin && px[k] <= it->xmax && py[k] >= it->ymin && py[k] <= it->ymax)
      continue;
    if (stretch.Within(px[k], py[k])) Widen(it, px[k], py[k]);
  }
}

// Widens the box, which holds (sx, sy), by the stretch of the arc e from
// (sx, sy) to (ex, ey). Kept out of line: the loops over the elements stay
// short for the lines, which take no part of it.
[[gnu::noinline]] void WidenByArcStretch(PieceItem* it, const BCntElement* e, double sx,
                                         double sy, double ex, double ey) {
  Widen(it, ex, ey);
  if (!NoAxisPointWithin(sx, sy, ex, ey, e)) WidenByQuarterPoints(it, e, sx, sy, ex, ey);
}

// Widens the box by the stretch of e from (sx, sy) to (ex, ey).
inline void WidenByStretch(PieceItem* it, const BCntElement* e, double sx, double sy, double ex,
                           double ey) {
  if (e->arcDir == 0)
    Widen(it, ex, ey);
  else
    WidenByArcStretch(it, e, sx, sy, ex, ey);
}


// The first element of the contour not before position s1, searched for
// from `hint` (positions grow along the chain); null when none comes after.
[[gnu::always_inline]] inline BCntElement* FirstElementFrom(const BCnt* contour,
                                                            const BCntElement* hint, double s1) {
  const double tt = T().tolThird;
  auto before = [s1, tt](const BCntElement* e) { return e->cumLength < s1 - tt; };
  BCntElement* start = contour->first;
  if (before(start)) {
    start = FirstNotBefore(contour->first, hint, before);
    if (before(start)) start = nullptr;
  }
  return start;
}

// The range ContourPieceToGroupFrom builds from a to b: its clamped ends and
// its first element (null when none comes after s1). False when it builds
// nothing.
[[gnu::always_inline]] inline bool PieceRange(const BCnt* contour, const BCntElement* hint,
                                              double a, double b, const BCntElement* chainEnd,
                                              double* s1, double* s2, BCntElement** first) {
  if (!contour || !contour->first || !contour->first->next) return false;
  const double ta = T().tolAccuracy;
  if (std::fabs(a - b) < ta) return false;
  const BCntElement* last = chainEnd ? chainEnd : contour->first;
  while (last->next) last = last->next;
  const double L = last->cumLength;
  const double lo = ExactMax(ExactMin(a, b), 0.0);
  *s1 = lo;
  *s2 = ExactMin(ExactMax(a, b), L);
  *first = FirstElementFrom(contour, hint, lo);
  return true;
}

// Where the piece that reaches e on its way to s2 ends: at e itself, or at
// s2 on e's way when e runs on past it.
double PieceEndAt(const BCntElement* e, double s2) {
  return e->cumLength <= s2 - T().tolThird ? e->cumLength : s2;
}

// The element at which the build's walk from `start` towards s2 stops: the
// first one past s2 - tolAccuracy; null when the walk runs off the chain.
const BCntElement* PieceLastElement(const BCntElement* start, double s2) {
  const double ta = T().tolAccuracy;
  for (const BCntElement* e = start; e; e = e->next)
    if (s2 - ta < e->cumLength) return e;
  return nullptr;
}

}  // namespace

bool ContourPieceEndFrom(const BCnt* contour, const BCntElement* hint, double a, double b,
                         const BCntElement* chainEnd, double* end) {
  double s1, s2;
  BCntElement* start = nullptr;
  if (!PieceRange(contour, hint, a, b, chainEnd, &s1, &s2, &start) || !start) return false;
  const BCntElement* e = PieceLastElement(start, s2);
  if (!e) return false;
  *end = PieceEndAt(e, s2);
  return true;
}

int ContourPieceToGroup(const BCnt* contour, double a, double b, PieceGroup** out) {
  return ContourPieceToGroupFrom(contour, nullptr, a, b, out);
}

namespace {

// PointOnSegment as the builder places its points.
struct PlainPointAt {
  void operator()(const BCntElement* e, double s, double* x, double* y) const {
    PointOnSegment(e, s, x, y);
  }
  void Started(const BCntElement*) const {}
};

// PointOnSegment, its answer taken from the memo when the memo holds the
// same element and the same position, bit for bit; on an arc the memo holds
// the start angle of, the point placed from that angle.
struct MemoPointAt {
  PiecePointMemo* memo;
  void operator()(const BCntElement* e, double s, double* x, double* y) const {
    if (memo->element == e && SameBits(memo->s, s)) {
      *x = memo->x;
      *y = memo->y;
      return;
    }
    const BCntElement* p = e->prev;
    if (!p || e->arcDir == 0)
      PointOnSegment(e, s, x, y);
    else
      PointAlongArcKept(p->x, p->y, e, s - p->cumLength, &memo->arc, x, y);
    memo->element = e;
    memo->s = s;
    memo->x = *x;
    memo->y = *y;
  }
  // The build's first point placed inside e: the angle kept for e serves a
  // trace from it.
  void Started(const BCntElement* e) const {
    if (memo->arc.arc == e) memo->start = memo->arc;
  }
};

// The items of the piece from s1 to s2 of the contour, from its element
// `start` on, into *items, its points inside elements placed by `pointAt`
// (PlainPointAt or MemoPointAt): 0, or 1 when out of memory (none
// left).
template <class PointAt>
int BuildPieceItems(const BCnt* contour, double s1, double s2, BCntElement* start,
                    PointAt pointAt, PieceItem** items) {
  const double ta = T().tolAccuracy, tt = T().tolThird;
  PieceItem* cur = nullptr;
  int count = 0;
  double px = 0, py = 0;  // running point
  for (BCntElement* e = start; e; e = e->next) {
    TouchChainAhead(e);
    if (!cur) {  // the first element, not before the start
      double sx, sy;
      bool placed = false;
      if (std::fabs(e->cumLength - s1) < tt || e == contour->first || !e->prev) {
        sx = e->x;
        sy = e->y;
      } else {
        pointAt(e, s1, &sx, &sy);
        pointAt.Started(e);
        placed = true;
      }
      if (LinkNewItem(&cur, e, e, sx, sy, sx, sy, sx, sy, sx, sy)) {
        FreePieceItems(items);
        return 1;
      }
      cur->startPos = s1;
      if (placed) cur->placedEnds = 1;
      *items = cur;
      px = sx;
      py = sy;
      count = 0;
    }
    double ex, ey, epos;
    if (e->cumLength <= s2 - tt) {
      ex = e->x;
      ey = e->y;
      epos = e->cumLength;
    } else if (std::fabs(e->cumLength - s2) >= ta) {
      pointAt(e, s2, &ex, &ey);
      epos = s2;
      // (Past s2 by the accuracy: the item ends here.)
      cur->placedEnds |= 2;
    } else {
      ex = e->x;
      ey = e->y;
      epos = s2;
    }
    WidenByStretch(cur, e, px, py, ex, ey);
    ++count;
    px = ex;
    py = ey;
    if (count >= 49 || s2 - ta <= e->cumLength) {
      cur->lastElement = e;
      cur->endX = ex;
      cur->endY = ey;
      cur->endPos = epos;
      if (s2 - ta < e->cumLength) break;
      if (AddPieceItem(&cur, e, e, ex, ey, ex, ey, ex, ey, ex, ey)) {
        FreePieceItems(items);
        return 1;
      }
      cur->startPos = epos;
      count = 0;
    }
  }
  return 0;
}

}  // namespace

int ContourPieceToGroupFrom(const BCnt* contour, const BCntElement* hint, double a, double b,
                            PieceGroup** out, const BCntElement* chainEnd, PiecePointMemo* memo) {
  *out = nullptr;
  double s1, s2;
  BCntElement* start = nullptr;
  if (!PieceRange(contour, hint, a, b, chainEnd, &s1, &s2, &start)) return 0;
  auto* g = static_cast<PieceGroup*>(record_pool::AllocCleared(sizeof(PieceGroup)));
  if (!g) return 1;
  g->direction = 1;
  g->contour = const_cast<BCnt*>(contour);
  g->contourOwner = contour->owner;
  if (memo ? BuildPieceItems(contour, s1, s2, start, MemoPointAt{memo}, &g->items)
           : BuildPieceItems(contour, s1, s2, start, PlainPointAt(), &g->items)) {
    FreePieceGroups(&g);
    return 1;
  }
  *out = g;
  return 0;
}

int ContourPieceItemsFrom(const BCnt* contour, const BCntElement* hint, double a, double b,
                          const BCntElement* chainEnd, PiecePointMemo* memo, PieceItem** items) {
  *items = nullptr;
  double s1, s2;
  BCntElement* start = nullptr;
  if (!PieceRange(contour, hint, a, b, chainEnd, &s1, &s2, &start)) return 0;
  return memo ? BuildPieceItems(contour, s1, s2, start, MemoPointAt{memo}, items)
              : BuildPieceItems(contour, s1, s2, start, PlainPointAt(), items);
}

namespace {

// BuildGroupPieceFrom's build from s1 to s2, from the element `start` on
// (null: none, and no items).
int BuildGroupPieceItems(PieceGroup* g, double s1, double s2, BCntElement* start,
                         PiecePointMemo* memo) {
  memo->start.arc = nullptr;
  g->items = nullptr;
  if (BuildPieceItems(g->contour, s1, s2, start, MemoPointAt{memo}, &g->items)) return 1;
  if (memo->start.arc && memo->start.turns) {
    g->startArc = memo->start.arc;
    g->startArcAngle = memo->start.angle;
  }
  return 0;
}

}  // namespace

int BuildGroupPieceFrom(PieceGroup* g, const BCntElement* hint, double a, double b,
                        const BCntElement* chainEnd, PiecePointMemo* memo) {
  double s1, s2;
  BCntElement* start = nullptr;
  if (!PieceRange(g->contour, hint, a, b, chainEnd, &s1, &s2, &start)) {
    memo->start.arc = nullptr;
    g->items = nullptr;
    return 0;
  }
  return BuildGroupPieceItems(g, s1, s2, start, memo);
}

int BuildGroupPieceWithin(PieceGroup* g, const BCntElement* hint, double s1, double s2,
                          PiecePointMemo* memo) {
  return BuildGroupPieceItems(g, s1, s2, FirstElementFrom(g->contour, hint, s1), memo);
}

// ---- Building pieces at crossings, splitting, results ----

#include "contour/chain_edit.h"

namespace {

double SidePos(const CrossNode* n, int side) { return side ? n->posB : n->posA; }
const void* SideRef(const CrossNode* n, int side) { return side ? n->refB : n->refA; }

PieceGroup* NewGroup(BCnt* contour) {
  auto* g = static_cast<PieceGroup*>(record_pool::AllocCleared(sizeof(PieceGroup)));
  if (!g) return nullptr;
  g->direction = 1;
  g->contour = contour;
  g->contourOwner = contour ? contour->owner : nullptr;
  return g;
}

}  // namespace

int ContourToLevelItems(BCnt* c, CrossNode* x, PieceGroup** list) {
  if (!c || !c->first || !c->first->next) return 0;
  return ContourToLevelItemsEndingAt(c, LastElement(c->first), x, list);
}

namespace {

// A crossing on a contour: its position along it, its place in the list of
// crossings, and the side of the crossing the contour is.
struct CrossStop {
  double pos;
  size_t seq;
  CrossNode* node;
  int side;
};

// The crossings of the list x on contour c, sorted along it (on equal
// positions, in the order of the list).
std::vector<CrossStop> CrossStopsAlong(const BCnt* c, CrossNode* x) {
  std::vector<CrossStop> stops;
  for (CrossNode* n = x; n; n = n->next)
    for (int side = 0; side < 2; ++side)
      if (SideRef(n, side) == c) stops.push_back({SidePos(n, side), stops.size(), n, side});
  std::sort(stops.begin(), stops.end(), [](const CrossStop& a, const CrossStop& b) {
    return a.pos < b.pos || (a.pos == b.pos && a.seq < b.seq);
  });
  return stops;
}

}  // namespace

int ContourToLevelItemsEndingAt(BCnt* c, BCntElement* lastE, CrossNode* x, PieceGroup** list) {
  if (!c || !c->first || !c->first->next) return 0;
  const double ta = T().tolAccuracy;
  const double L = lastE->cumLength;
  if (!(L - ta > 0)) return 0;
  PieceGroup* tail = *list;
  while (tail && tail->next) tail = tail->next;
  double s = 0, sx = c->first->x, sy = c->first->y;
  CrossNode* sc = nullptr;
  int ss = 0;
  BCntElement* cur = c->first;
  // Each piece ends at the first crossing past its start (on equal
  // positions, the first in the list), found by a binary search rather than
  // a walk over the list.
  const std::vector<CrossStop> stops = CrossStopsAlong(c, x);
  double best;
  do {
    best = L;
    CrossNode* bc = nullptr;
    int bs = 0;
    double bx = lastE->x, by = lastE->y;
    auto next = std::upper_bound(stops.begin(), stops.end(), s + ta,
                                 [](double v, const CrossStop& st) { return v < st.pos; });
    if (next != stops.end() && next->pos < best) {
      best = next->pos;
      bc = next->node;
      bs = next->side;
      bx = bs ? bc->xB : bc->xA;
      by = bs ? bc->yB : bc->yA;
    }
    PieceGroup* g = NewGroup(c);
    if (!g) {
      FreePieceGroups(list);
      return 1;
    }
    g->startCross = sc;
    g->startSide = ss;
    g->endCross = bc;
    g->endSide = bs;
    if (tail)
      tail->next = g;
    else
      *list = g;
    tail = g;
    PieceItem* item = nullptr;
    if (AddPieceItem(&item, cur, cur, sx, sy, sx, sy, sx, sy, sx, sy)) {
      FreePieceGroups(list);
      return 1;
    }
    item->startPos = s;
    g->items = item;
    int count = 0;
    double px = sx, py = sy;
    for (BCntElement* e = cur; e; e = e->next) {
      TouchChainAhead(e);
      double ex = e->x, ey = e->y;
      if (!(e->cumLength < best)) {
        ex = bx;
        ey = by;
      }
      const bool firstOfItem = count == 0;
      if (firstOfItem && Dist(px, py, ex, ey) <= ta) {
        Widen(item, ex, ey);
      } else {
        WidenByStretch(item, e, px, py, ex, ey);
      }
      ++count;
      px = ex;
      py = ey;
      if (best - ta < e->cumLength) {
        item->lastElement = e;
        item->endX = ex;
        item->endY = ey;
        item->endPos = best;
        cur = e;
        s = best;
        sx = ex;
        sy = ey;
        break;
      }
      if (!e->next) {
        item->lastElement = e;
        item->endX = e->x;
        item->endY = e->y;
        item->endPos = L;
        s = L;
        best = L;
        break;
      }
      if (count >= 50) {
        item->lastElement = e;
        item->endX = e->x;
        item->endY = e->y;
        item->endPos = e->cumLength;
        if (AddPieceItem(&item, e, e, e->x, e->y, e->x, e->y, e->x, e->y, e->x, e->y)) {
          FreePieceGroups(list);
          return 1;
        }
        item->startPos = e->cumLength;
        count = 0;
        // The new item starts at e's point; its first stretch is the next element.
        count = 1;
      }
    }
    sc = bc;
    ss = bs;
  } while (best < L - ta);
  return 0;
}

int ContourListToLevelItems(BCnt* list, CrossNode* crossings, PieceGroup** groups) {
  for (BCnt* c = list; c; c = c->next)
    if (ContourToLevelItems(c, crossings, groups)) return 1;
  return 0;
}

int SplitPieceGroup(PieceGroup* g, double s, PieceGroup** out) {
  *out = nullptr;
  if (!g || !g->items || !g->contour || !g->contour->first || !g->contour->first->next) return 0;
  const PieceItem* last = g->items;
  while (last->next) last = last->next;
  const double s0 = g->items->startPos, s1 = last->endPos, tf = T().tolFar;
  if (s < s0 + tf || s > s1 - tf) return 0;
  PieceGroup* second = nullptr;
  if (ContourPieceToGroup(g->contour, s, s1, &second)) return 1;
  PieceGroup* first = nullptr;
  if (ContourPieceToGroup(g->contour, s0, s, &first)) {
    FreePieceGroups(&second);
    return 1;
  }
  if (!first || !second) {
    FreePieceGroups(&first);
    FreePieceGroups(&second);
    return 0;
  }
  LinkGroupTail(g, second);
  g->endCross = nullptr;
  g->endSide = 0;
  FreePieceItems(&g->items);
  g->items = first->items;
  first->items = nullptr;
  FreePieceGroups(&first);
  *out = second;
  return 0;
}

namespace {

int TwoPointContour(double x0, double y0, double x1, double y1, const BCntElement* arc,
                    double length, BCnt** contour, PieceGroup** groups) {
  BCntElement* a = nullptr;
  if (AddBCntElement(&a, 0, 0, 0, x0, y0, 0, 0, 0, 0, 0, 0, 0, 0)) return 1;
  BCntElement* b = a;
  int dir = arc ? arc->arcDir : 0;
  if (AddBCntElement(&b, 0, 0, dir, x1, y1, 0, arc ? arc->cx : 0, arc ? arc->cy : 0,
                     arc ? arc->radius : 0, 0, 0, 0, length)) {
    FreeBCntElements(&a);
    return 1;
  }
  BCnt* h = nullptr;
  if (AddBCnt(&h, 0, a, b, 0)) {
    FreeBCntElements(&a);
    return 1;
  }
  if (ContourToLevelItems(h, nullptr, groups)) {
    FreeBCntList(&h);
    return 1;
  }
  *contour = h;
  return 0;
}

}  // namespace

int SegmentToLevelItems(double x0, double y0, double x1, double y1, BCnt** contour,
                        PieceGroup** groups) {
  *contour = nullptr;
  *groups = nullptr;
  double d = Dist(x0, y0, x1, y1);
  if (!(d > T().tolAccuracy)) return 0;
  return TwoPointContour(x0, y0, x1, y1, nullptr, d, contour, groups);
}

int ElementToLevelItems(double x0, double y0, const BCntElement* e, BCnt** contour,
                        PieceGroup** groups) {
  *contour = nullptr;
  *groups = nullptr;
  if (!e) return 0;
  double d = e->arcDir ? ArcLengthBetween(x0, y0, e->x, e->y, e) : Dist(x0, y0, e->x, e->y);
  if (!(d > T().tolAccuracy)) return 0;
  return TwoPointContour(x0, y0, e->x, e->y, e->arcDir ? e : nullptr, d, contour, groups);
}

int InsertPieceItem(PieceItem** cursor, int visited, double startX, double startY,
                    double startPos, double endX, double endY, double endPos, double xmin,
                    double ymin, double xmax, double ymax, BCntElement* firstElement,
                    BCntElement* lastElement) {
  PieceItem* at = *cursor;
  if (AddPieceItem(&at, firstElement, lastElement, startX, startY, endX, endY, xmin, ymin, xmax,
                   ymax))
    return 1;
  at->visited = visited;
  at->startPos = startPos;
  at->endPos = endPos;
  if (!*cursor) *cursor = at;
  return 0;
}

int InsertPieceGroup(PieceGroup** cursor, int flags, int startSide, int endSide,
                     PieceItem* items, BCnt* contour, CrossNode* startCross,
                     CrossNode* endCross) {
  PieceGroup* g = NewGroup(contour);
  if (!g) return 1;
  g->items = items;
  g->flags = flags;
  g->startSide = startSide;
  g->endSide = endSide;
  g->startCross = startCross;
  g->endCross = endCross;
  if (*cursor) {
    g->next = (*cursor)->next;
    (*cursor)->next = g;
  } else {
    *cursor = g;
  }
  return 0;
}

int AddCombineNode(CombineNode** cursor, PieceGroup* groups) {
  auto* n = static_cast<CombineNode*>(record_pool::AllocCleared(sizeof(CombineNode)));
  if (!n) return 1;
  n->groups = groups;
  if (*cursor) {
    n->next = (*cursor)->next;
    (*cursor)->next = n;
  }
  *cursor = n;
  return 0;
}

void UnlinkPieceGroup(PieceGroup* g, PieceGroup** list) {
  for (PieceGroup** link = list; *link; link = &(*link)->next)
    if (*link == g) {
      *link = g->next;
      g->next = nullptr;
      return;
    }
}

void UnlinkCombineNode(CombineNode* node, CombineNode** list) {
  for (CombineNode** link = list; *link; link = &(*link)->next)
    if (*link == node) {
      *link = node->next;
      node->next = nullptr;
      return;
    }
}

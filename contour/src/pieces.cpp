/*
 * Cuts the part of a contour between two positions, measured along its length, into a linked list
 * of items with bounding boxes, held by one group. ContourPieceToGroup walks the element chain
 * once: it finds the start point, widens the current item's box by each stretch, and closes the
 * item at the end position or after 49 elements. Items and groups point into the contour's
 * elements without copying them, so the contour must outlive them.
 */
#include "contour/pieces.h"

#include <cmath>

#include "contour/alloc.h"
#include "contour/primitives.h"
#include "geom_util.h"

using namespace cgeom;

// Links the new item in right after *cursor and moves the cursor to it, so repeated calls build
// the list in order. On failure it returns 1 and leaves the cursor as it was.
int AddPieceItem(PieceItem** cursor, BCntElement* first, BCntElement* last, double sx,
                 double sy, double ex, double ey, double xmin, double ymin, double xmax,
                 double ymax) {
  auto* p = static_cast<PieceItem*>(ContourCalloc(sizeof(PieceItem)));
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

void FreePieceItems(PieceItem** list) {
  if (!list) return;
  for (PieceItem* p = *list; p;) {
    PieceItem* n = p->next;
    ContourFree(p);
    p = n;
  }
  *list = nullptr;
}

// Frees each group with its items, but not the contour or elements they point to.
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
    // With p at 10, e at 14 and s at 11, t is 0.25; a zero-length segment gives e's own point.
    double t = seg != 0 ? (s - p->cumLength) / seg : 1.0;
    *x = p->x + t * (e->x - p->x);
    *y = p->y + t * (e->y - p->y);
  } else {
    PointAlongArc(p->x, p->y, e, s - p->cumLength, x, y);
  }
}

void Widen(PieceItem* it, double x, double y) {
  it->xmin = std::fmin(it->xmin, x);
  it->ymin = std::fmin(it->ymin, y);
  it->xmax = std::fmax(it->xmax, x);
  it->ymax = std::fmax(it->ymax, y);
}

// Widens the box by the stretch of e from (sx, sy) to (ex, ey).
void WidenByStretch(PieceItem* it, const BCntElement* e, double sx, double sy, double ex,
                    double ey) {
  Widen(it, ex, ey);
  if (e->arcDir == 0) return;
  const double r = e->radius;
  // An arc can bulge past its end points only at the circle's four axis extremes, so those lying
  // on the stretch are added too. The start point must already be in the box.
  const double px[4] = {e->cx, e->cx, e->cx - r, e->cx + r};
  const double py[4] = {e->cy + r, e->cy - r, e->cy, e->cy};
  for (int k = 0; k < 4; ++k)
    if (PointWithinArcBetween(sx, sy, ex, ey, e, px[k], py[k])) Widen(it, px[k], py[k]);
}

}  // namespace

// Returns 1 when memory ran out; 0 with *out null means there was nothing to cut.
int ContourPieceToGroup(const BCnt* contour, double a, double b, PieceGroup** out) {
  *out = nullptr;
  if (!contour || !contour->first || !contour->first->next) return 0;
  const double ta = T().tolAccuracy, tt = T().tolThird;
  if (std::fabs(a - b) < ta) return 0;
  const BCntElement* last = contour->first;
  while (last->next) last = last->next;
  double L = last->cumLength;
  // Either order of a and b works: 12 and -3 on a length of 10 give 0 to 10.
  double s1 = std::fmax(std::fmin(a, b), 0.0), s2 = std::fmin(std::fmax(a, b), L);
  auto* g = static_cast<PieceGroup*>(ContourCalloc(sizeof(PieceGroup)));
  if (!g) return 1;
  g->direction = 1;
  g->contour = const_cast<BCnt*>(contour);
  g->contourOwner = contour->owner;
  PieceItem* cur = nullptr;
  int count = 0;
  double px = 0, py = 0;  // running point
  for (BCntElement* e = contour->first; e; e = e->next) {
    if (!cur) {
      if (e->cumLength < s1 - tt) continue;
      double sx, sy;
      if (std::fabs(e->cumLength - s1) < tt || e == contour->first || !e->prev) {
        sx = e->x;
        sy = e->y;
      } else {
        PointOnSegment(e, s1, &sx, &sy);
      }
      if (AddPieceItem(&cur, e, e, sx, sy, sx, sy, sx, sy, sx, sy)) {
        FreePieceGroups(&g);
        return 1;
      }
      cur->startPos = s1;
      // The group keeps the head here, before cur moves on, so a later failure can free the whole
      // list.
      g->items = cur;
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
      // With s2 at 10, an element ending at 14 is cut at 10, while one ending at 7 is taken whole.
      PointOnSegment(e, s2, &ex, &ey);
      epos = s2;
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
      // The next item starts at the end point of e, so neighbouring items share that element and
      // point.
      if (AddPieceItem(&cur, e, e, ex, ey, ex, ey, ex, ey, ex, ey)) {
        FreePieceGroups(&g);
        return 1;
      }
      cur->startPos = epos;
      count = 0;
    }
  }
  *out = g;
  return 0;
}

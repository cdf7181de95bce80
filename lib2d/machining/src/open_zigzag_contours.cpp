// Open limit and island contours made usable by the zigzag pocketing.
#include "lib2d/machining/open_zigzag_contours.h"

#include <cmath>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/cross_list.h"
#include "contour/link.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "contour/signed_combine.h"
#include "contour/tolerances.h"
#include "lib2d/machining/contour_list_services.h"

namespace zor2d {
namespace {

// Value written to the id of an island that CloseOpenIslands has closed or that ExtendOpenLimits
// has joined to a limit. The merging and nesting steps look only at islands with this id, and
// ExtendOpenLimits does so too when allIslands is 0.
constexpr int kClosedHere = 1;

bool any_open(const BCnt* list) {
  for (; list; list = list->next)
    if (list->first && !list->closed) return true;
  return false;
}

void both_extents(const BCnt* a, const BCnt* b, double* xmin, double* ymin, double* xmax,
                  double* ymax) {
  double x0, y0, x1, y1;
  ContourListExtents(a, xmin, ymin, xmax, ymax);
  ContourListExtents(b, &x0, &y0, &x1, &y1);
  *xmin = std::fmin(*xmin, x0);
  *ymin = std::fmin(*ymin, y0);
  *xmax = std::fmax(*xmax, x1);
  *ymax = std::fmax(*ymax, y1);
}

void to_frame(BCnt* list, double ox, double oy, double s, double c, bool back) {
  for (BCnt* h = list; h; h = h->next) {
    if (back) ElementsFromFrame(h->first, ox, oy, s, c);
    else ElementsToFrame(h->first, ox, oy, s, c);
    UpdateBCnt(h);
  }
}

// Appends the closing chain (its first element repeats the contour's last
// point) to the contour.
void append_closing(BCnt* island, BCntElement* chain) {
  // The island's end is looked up before the chain is hung on, because afterwards LastElement
  // would run on into the chain.
  BCntElement* last = LastElement(island->first);
  BCntElement* rest = chain->next;
  // Cut off first, so that freeing takes only the duplicate point; the remaining elements belong
  // to the island from here on. A chain of one element leaves the island as it was.
  chain->next = nullptr;
  FreeBCntElements(&chain);
  last->next = rest;
  if (rest) rest->prev = last;
}

int cross_count(BCnt* a, BCnt* b, int* status) {
  CrossNode* list = nullptr;
  *status = CrossBCnts(a, b, &list);
  int n = 0;
  for (CrossNode* c = list; c; c = c->next) ++n;
  FreeCrossNodeList(&list);
  return n;
}

// Replaces a by the union of a and b (b removed from the list).
int merge_pair(BCnt** islands, BCnt* a, BCnt* b) {
  double accuracy, far;
  GetEngineTolerances(&accuracy, &far);
  BCntRegion* united = nullptr;
  BCnt* one = a->next;
  BCnt* two = b->next;
  // Both contours are taken out of the list for the call, since the union works on whole lists and
  // would otherwise take in the neighbours as well.
  a->next = b->next = nullptr;
  const int r = UniteContourLists(a, b, accuracy, &united);
  // The links go back before the result is looked at, so the island list is whole again on the
  // error return too.
  a->next = one;
  b->next = two;
  if (r) return r == 10 ? 10 : 1;
  BCnt* outer = united ? united->outer : nullptr;
  if (outer && outer->first) {
    FreeBCntElements(&a->first);
    a->first = outer->first;
    // The elements now belong to a; the region's contour is emptied so that FreeBCntRegions does
    // not free them a second time.
    outer->first = outer->last = nullptr;
    UpdateBCnt(a);
  }
  FreeBCntRegions(&united);
  RemoveBCnt(b, islands);
  FreeBCnt(b);
  return 0;
}

int merge_crossing_islands(BCnt** islands) {
  for (BCnt* a = *islands; a; a = a->next) {
    if (a->id != kClosedHere) continue;
    for (BCnt* b = a->next; b;) {
      // Taken in advance, because merge_pair frees b.
      BCnt* next = b->next;
      int status = 0;
      // A pair is merged from two crossings on. The union replaces a in place, so the inner loop
      // goes on comparing the grown contour with the islands after b.
      if (b->id == kClosedHere && cross_count(a, b, &status) >= 2) {
        if (int r = merge_pair(islands, a, b)) return r;
      } else if (status) {
        return status;
      }
      b = next;
    }
  }
  return 0;
}

// One point stands for the whole contour, which holds only for contours that do not cross. That is
// why merge_crossing_islands has to run before drop_nested_islands.
bool first_inside(const BCnt* a, const BCnt* b) {
  return a->first && b->first && PointInContour(a->first->x, a->first->y, b->first);
}

void drop_nested_islands(BCnt** islands) {
  for (BCnt* a = *islands; a;) {
    bool restart = false;
    for (BCnt* b = a->next; b && a->id == kClosedHere;) {
      BCnt* next = b->next;
      if (b->id == kClosedHere && first_inside(b, a)) {
        RemoveBCnt(b, islands);
        FreeBCnt(b);
      } else if (b->id == kClosedHere && first_inside(a, b)) {
        RemoveBCnt(a, islands);
        FreeBCnt(a);
        restart = true;
        break;
      }
      b = next;
    }
    // Once a itself has been freed its next pointer can't be read, so the search starts again at
    // the head. It ends, as each restart has removed one contour.
    a = restart ? *islands : a->next;
  }
}

}  // namespace

int CloseOpenIslands(BCnt** limits, BCnt** islands) {
  double xmin, ymin, xmax, ymax;
  both_extents(*limits, *islands, &xmin, &ymin, &xmax, &ymax);
  int k = 0;
  for (BCnt* h = *islands; h; h = h->next) {
    if (!h->first || h->closed) continue;
    // Each further open island gets a box one unit larger on every side, so their closings do not
    // lie on each other. With extents 0 to 100 the first is closed by a box from -1 to 101, the
    // second by one from -2 to 102.
    ++k;
    BCntElement* chain = nullptr;
    if (int r = CloseOpenBCntByBox(h, xmin - k, ymin - k, xmax + k, ymax + k, &chain)) return r;
    if (!chain) continue;
    append_closing(h, chain);
    UpdateBCnt(h);
    h->id = kClosedHere;
  }
  if (int r = merge_crossing_islands(islands)) return r;
  drop_nested_islands(islands);
  return 0;
}

// Joins the start of each open limit to the nearest candidate island by putting the link in front
// of the limit. With allIslands 0 only islands marked kClosedHere are candidates, otherwise all
// that have elements.
int ExtendOpenLimits(BCnt** limits, BCnt** islands, int allIslands) {
  double xmin, ymin, xmax, ymax;
  both_extents(*limits, *islands, &xmin, &ymin, &xmax, &ymax);
  const double length = allIslands ? std::hypot(xmax - xmin, ymax - ymin) : xmax - xmin;
  for (BCnt* l = *limits; l; l = l->next) {
    if (!l->first || l->closed) continue;
    BCnt* nearest = nullptr;
    double best = 1e10;
    for (BCnt* i = *islands; i; i = i->next) {
      if (!i->first || (!allIslands && i->id != kClosedHere)) continue;
      double d, x, y, pos;
      BCntElement* e = nullptr;
      NearestPointOnContour(l->first->x, l->first->y, i->first, &d, &x, &y, &pos, &e);
      if (d < best) {
        best = d;
        nearest = i;
      }
    }
    // With no candidate island this is no error: the limits stay open.
    if (!nearest) return 0;
    int kind = 0;
    double position = 0;
    BCntElement* link = nullptr;
    // Without an extension the join runs straight to the nearest point.
    const int mode = allIslands ? 0 : 4;
    if (LinkContours(&kind, &position, &link, mode, mode ? length : 0, 0, 0, l->first, 0, 0, 0, 0,
                     nearest->first))
      return 1;
    if (kind == 0) return 6;
    // The link runs from the limit's start through the link points to the
    // island: put it, reversed, in front of the limit.
    double x, y;
    BCntElement* e = nullptr;
    // Kind 1 means the link meets the island at a length along it; the other kinds end at the
    // island's last point.
    if (kind == 1) {
      PointAtLength(nearest->first, position, &x, &y, &e);
    } else {
      const BCntElement* t = LastElement(nearest->first);
      x = t->x;
      y = t->y;
    }
    BCntElement* front = nullptr;
    if (AddBCntElement(&front, 0, 0, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0)) {
      FreeBCntElements(&link);
      return 1;
    }
    BCntElement* tail = front;
    // For link points A, B and the island point P the limit becomes P, B, A and then its old
    // elements.
    ReverseElements(&link);
    for (BCntElement* p = link; p; p = p->next) {
      if (AddBCntElement(&tail, 0, 1, 0, p->x, p->y, 0, 0, 0, 0, 0, 0, 0, 0)) {
        FreeBCntElements(&front);
        FreeBCntElements(&link);
        return 1;
      }
    }
    FreeBCntElements(&link);
    // The old first element was a mere start point; now a piece coming from the link ends there,
    // so its kind changes.
    l->first->kind = 1;
    tail->next = l->first;
    l->first->prev = tail;
    l->first = front;
    UpdateBCnt(l);
    nearest->id = kClosedHere;
  }
  return 0;
}

int PrepareOpenContoursA(BCnt** limits, BCnt** islands, double ox, double oy, double s, double c) {
  if (!limits || !islands || !*limits || !*islands) return 0;
  const bool openIsland = any_open(*islands);
  if (!openIsland && !any_open(*limits)) return 0;
  to_frame(*limits, ox, oy, s, c, false);
  to_frame(*islands, ox, oy, s, c, false);
  int r = openIsland ? CloseOpenIslands(limits, islands) : 0;
  // The islands come first because their closing sets the marks searched for here. If none was
  // open there are no such marks to rely on, and all islands are candidates.
  if (r == 0) r = ExtendOpenLimits(limits, islands, openIsland ? 0 : 1);
  if (r != 0) return r;
  to_frame(*limits, ox, oy, s, c, true);
  to_frame(*islands, ox, oy, s, c, true);
  return 0;
}

}  // namespace zor2d

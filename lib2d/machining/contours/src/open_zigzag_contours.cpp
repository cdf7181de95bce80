// Open limit and island contours made usable by the zigzag pocketing.
#include "lib2d/machining/open_zigzag_contours.h"

#include <cmath>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/cross_list.h"
#include "contour/link.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "lib2d/machining/contour_list_services.h"
#include "open_zigzag_cuts.h"

namespace zor2d {

using namespace open_zigzag;

namespace {

// Makes open limit and island contours usable for zigzag pocketing. PrepareOpenContoursA turns
// both lists into the machining frame, closes open islands along a surrounding box, joins open
// limits to islands, and then cuts, merges and trims before turning everything back. The steps
// share a list of meetings, the points where a limit touches an island, and the id kClosedHere,
// which marks the islands that take part. A nonzero status from a step stops those after it.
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
    // The contour's own data has to follow its moved elements, so it is brought up to date after
    // each turn.
    UpdateBCnt(h);
  }
}

int merge_crossing_islands(BCnt** islands) {
  for (BCnt* a = *islands; a; a = a->next) {
    if (a->id != kClosedHere) continue;
    for (BCnt* b = a->next; b;) {
      // Taken before the merge, because MergeIslandPair gets the list and may remove b from it.
      BCnt* next = b->next;
      bool merged = false;
      if (b->id == kClosedHere)
        if (int r = MergeIslandPair(islands, a, b, nullptr, &merged)) return r;
      b = next;
    }
  }
  return 0;
}

// One point decides for the whole contour, which holds as long as the two don't cross. That is why
// crossing islands are merged before nested ones are dropped.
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
        // With a gone its next pointer can't be read, so the search starts again at the head. It
        // ends because each restart has removed an island. Islands without the mark are kept even
        // when nested.
        restart = true;
        break;
      }
      b = next;
    }
    a = restart ? *islands : a->next;
  }
}

// Without allIslands just the islands marked kClosedHere take part; empty ones never do.
bool considered(const BCnt* island, int allIslands) {
  return island->first && (allIslands || island->id == kClosedHere);
}

// Measured from the limit's start point alone, which is why the caller then joins the start. The
// first of equally near islands wins, and null means that none took part.
BCnt* nearest_island(const BCnt* limit, BCnt* islands, int allIslands) {
  BCnt* nearest = nullptr;
  double best = 1e10;
  for (BCnt* i = islands; i; i = i->next) {
    if (!considered(i, allIslands)) continue;
    double d, x, y, pos;
    BCntElement* e = nullptr;
    NearestPointOnContour(limit->first->x, limit->first->y, i->first, &d, &x, &y, &pos, &e);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

// The join of the limit's start (or end) through the link points to the
// island's point: put in front of the limit (or after it).
int attach_join(BCnt* limit, bool atEnd, BCntElement* link, double x, double y) {
  BCntElement* join = nullptr;
  BCntElement* tail = nullptr;
  const BCntElement* from = atEnd ? LastElement(limit->first) : limit->first;
  // The join begins with a copy of the limit's end point, so it connects without a gap.
  int r = AddBCntElement(&tail, 0, 0, 0, from->x, from->y, 0, 0, 0, 0, 0, 0, 0, 0);
  join = tail;
  for (BCntElement* p = link; p && !r; p = p->next)
    r = AddBCntElement(&tail, 0, 1, 0, p->x, p->y, 0, 0, 0, 0, 0, 0, 0, 0);
  if (!r) r = AddBCntElement(&tail, 0, 1, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
  // The limit has not been touched yet, so a failure leaves it as it was.
  if (r) {
    FreeBCntElements(&join);
    return 1;
  }
  if (atEnd) {
    AppendElementChain(&limit->first, join);
  } else {
    // The join was built outwards from the limit. For start S, link point P and island point T it
    // reads S, P, T and is turned to T, P, S so that the limit can follow.
    ReverseElements(&join);
    AppendElementChain(&join, limit->first);
    limit->first = join;
  }
  UpdateBCnt(limit);
  return 0;
}

// Joins the limit's start (or end) to the island and records the meeting.
// 0, 1 out of memory, 6 when no join was found.
int join_to_island(BCnt* limit, BCnt* island, bool atEnd, int allIslands, double length,
                   CrossNode** meetings) {
  int kind = 0;
  double position = 0;
  BCntElement* link = nullptr;
  // Without an extension the join runs straight to the nearest point.
  const int mode = allIslands ? 0 : 4;
  // Mode 4 is used when just the marked islands count and passes the extension length; mode 0
  // passes 0.
  if (LinkContours(&kind, &position, &link, mode, mode ? length : 0, 0, atEnd ? 1 : 0,
                   limit->first, 0, 0, 0, 0, island->first))
    return 1;
  if (kind == 0) return 6;
  double x, y;
  // Kind 1 gives the meeting as a length along the island, which is turned into a point here; any
  // other kind found means the island's last point.
  if (kind == 1) {
    BCntElement* e = nullptr;
    PointAtLength(island->first, position, &x, &y, &e);
  } else {
    const BCntElement* t = LastElement(island->first);
    x = t->x;
    y = t->y;
  }
  const int r = attach_join(limit, atEnd, link, x, y);
  FreeBCntElements(&link);
  if (r) return r;
  // The mark lets later limits and steps take this island into account.
  island->id = kClosedHere;
  // Measured after the join is attached: at the front the meeting is at 0, at the end at the new
  // full length. A limit of 50 with a join of 10 behind it meets at 60.
  const double at = atEnd ? ChainLength(limit->first) : 0;
  return AddMeeting(meetings, limit, at, island, position, x, y);
}

int cross_considered(BCnt* limit, BCnt* islands, int allIslands, CrossNode** found) {
  for (BCnt* i = islands; i; i = i->next)
    if (considered(i, allIslands))
      if (CrossBCnts(limit, i, found)) return 1;
  return 0;
}

// A limit that crosses islands: one that crosses the island of its first
// crossing twice is left as it is; any other is joined to that island at
// the end farther from the crossing. The crossings become meetings.
int extend_crossing_limit(BCnt* limit, CrossNode* found, int allIslands, double length,
                          CrossNode** meetings) {
  double accuracy, far;
  GetEngineTolerances(&accuracy, &far);
  // Sorting puts the first crossing along the limit at the head, and its island is the one
  // examined below.
  SortCrossNodes(0, 0, nullptr, &found);
  BCnt* island = found->contourB;
  bool twice = false;
  // A second crossing counts when it lies more than the tolerance beyond the first, so one
  // crossing reported twice at a corner is not taken for two.
  for (const CrossNode* n = found->next; n && !twice; n = n->next)
    twice = n->contourB == island && n->posA > found->posA + far;
  const bool atEnd = found->posA <= ChainLength(limit->first) / 2;
  CrossNode* tail = found;
  while (tail->next) tail = tail->next;
  // The crossings are hung in front of the meetings with both links set and from then on are freed
  // with that list. This happens before the early return, so a limit crossing twice is recorded
  // too.
  tail->next = *meetings;
  if (*meetings) (*meetings)->prev = tail;
  *meetings = found;
  island->id = kClosedHere;
  if (twice) return 0;
  return join_to_island(limit, island, atEnd, allIslands, length, meetings);
}

}  // namespace

int CloseOpenIslands(BCnt** limits, BCnt** islands) {
  double xmin, ymin, xmax, ymax;
  both_extents(*limits, *islands, &xmin, &ymin, &xmax, &ymax);
  int k = 0;
  for (BCnt* h = *islands; h; h = h->next) {
    if (!h->first || h->closed) continue;
    // Each further open island gets a box one unit larger, so the closing paths don't run on top
    // of each other. For extents of 0 to 100 the first box is -1 to 101, the second -2 to 102.
    ++k;
    BCntElement* chain = nullptr;
    if (int r = CloseOpenBCntByBox(h, xmin - k, ymin - k, xmax + k, ymax + k, &chain)) return r;
    // An island for which no closing chain was made stays open and unmarked.
    if (!chain) continue;
    AppendElementChain(&h->first, chain);
    UpdateBCnt(h);
    h->id = kClosedHere;
  }
  if (int r = merge_crossing_islands(islands)) return r;
  drop_nested_islands(islands);
  return 0;
}

int ExtendOpenLimits(BCnt** limits, BCnt** islands, int allIslands, double length,
                     CrossNode** meetings) {
  for (BCnt* l = *limits; l; l = l->next) {
    if (!l->first || l->closed) continue;
    CrossNode* found = nullptr;
    if (cross_considered(l, *islands, allIslands, &found)) return 1;
    int r = 0;
    if (found) {
      r = extend_crossing_limit(l, found, allIslands, length, meetings);
    } else {
      BCnt* nearest = nearest_island(l, *islands, allIslands);
      // Which islands take part doesn't depend on the limit, so when none is found the remaining
      // limits have nothing to join either.
      if (!nearest) return 0;
      r = join_to_island(l, nearest, false, allIslands, length, meetings);
    }
    if (r) return r;
  }
  return 0;
}

int PrepareOpenContoursA(BCnt** limits, BCnt** islands, double ox, double oy, double s, double c) {
  if (!limits || !islands || !*limits || !*islands) return 0;
  const bool openIsland = any_open(*islands);
  // Tested before anything is turned, so contours that are all closed keep their exact
  // coordinates.
  if (!openIsland && !any_open(*limits)) return 0;
  // The boxes used for closing are parallel to the axes, so the contours must be in the machining
  // frame before their extents are taken.
  to_frame(*limits, ox, oy, s, c, false);
  to_frame(*islands, ox, oy, s, c, false);
  double xmin, ymin, xmax, ymax;
  both_extents(*limits, *islands, &xmin, &ymin, &xmax, &ymax);
  const double length = openIsland ? xmax - xmin : std::hypot(xmax - xmin, ymax - ymin);
  CrossNode* meetings = nullptr;
  int r = openIsland ? CloseOpenIslands(limits, islands) : 0;
  // Once islands had to be closed, just the marked ones take part; with closed islands alone, all
  // of them do. This has to follow CloseOpenIslands, which sets the marks.
  if (r == 0) r = ExtendOpenLimits(limits, islands, openIsland ? 0 : 1, length, &meetings);
  if (r == 0) r = CutLimitsAtIslands(limits, islands, &meetings);
  if (r == 0) r = MergeIslands(islands, &meetings);
  if (r == 0) r = TrimLimitsAndIslands(limits, islands, &meetings);
  // The meetings point to limits and islands and serve just these steps, so they are freed on
  // success and on failure.
  FreeCrossNodeList(&meetings);
  if (r != 0) return r;
  to_frame(*limits, ox, oy, s, c, true);
  to_frame(*islands, ox, oy, s, c, true);
  return 0;
}

}  // namespace zor2d

// Parts of limit contours and islands between their crossings: the merge
// of crossing islands, the limit parts cut out at islands, and the merge
// of the islands this preparation marked with the islands they cross.
#include "open_zigzag_cuts.h"

#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/cross_list.h"
#include "contour/link.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "lib2d/machining/open_zigzag_contours.h"

namespace zor2d {
namespace open_zigzag {

// Cuts closed limits into parts at the islands they cross and joins overlapping islands into one
// outline, keeping the records of where limits meet islands in step. For each pair the crossings
// are found and sorted, and a stretch between two of them is kept or dropped mainly by testing its
// middle against the other contour. The records form one shared list that names contours by
// pointer, so a contour's records are moved or removed before it is freed. Merging leaves old
// island positions in them, which MergeIslands renews in one go at its end.
int CutForward(const BCnt* c, double s1, double s2, BCntElement** out) {
  *out = nullptr;
  // On a contour of length 100, s1 = 80 and s2 = 10 takes the two cuts below, 80 to the end and 0
  // to 10, joined in that order.
  if (s2 >= s1) return CutBCntBetween(c, s1, s2, out);
  BCntElement* tail = nullptr;
  if (CutBCntBetween(c, s1, kToEnd, out)) return 1;
  if (CutBCntBetween(c, 0, s2, &tail)) {
    // The first cut already succeeded, so its elements must be released before failing.
    FreeBCntElements(out);
    return 1;
  }
  AppendElementChain(out, tail);
  return 0;
}

int AddMeeting(CrossNode** list, BCnt* limit, double posA, BCnt* island, double posB, double x,
               double y) {
  CrossNode* n = nullptr;
  if (AddCrossNode(&n, 0, x, y, posA, limit, 0, x, y, posB, island)) return 1;
  // The list is linked both ways, so the old head has to point back at the new one.
  n->next = *list;
  if (*list) (*list)->prev = n;
  *list = n;
  return 0;
}

// Only the contour reference changes. Positions still refer to the old contour and have to be
// taken afresh before they are used on the new one.
void RepointMeetings(CrossNode* list, const BCnt* from, BCnt* to) {
  for (CrossNode* n = list; n; n = n->next) {
    if (n->refA == from) n->refA = to;
    if (n->refB == from) n->refB = to;
  }
}

void DropIsland(BCnt** islands, BCnt* island, CrossNode** meetings) {
  // The records go first, so that none is left naming a freed contour.
  RemoveCrossNodesOf(island, meetings);
  RemoveBCnt(island, islands);
  FreeBCnt(island);
}

namespace {

bool HoldsDrawnElements(const BCntElement* part) {
  // The search starts at the second element, as the first only gives the chain's start point.
  for (const BCntElement* e = part ? part->next : nullptr; e; e = e->next)
    if (e->id == 0) return true;
  return false;
}

// Whether b's part is taken rather than a's between two crossings.
bool TakesSecondPart(const BCntElement* pa, const BCntElement* pb, const BCnt* b) {
  // When one contour has no part here the other's is taken, so a missing part of a selects b.
  if (!pa || !pb) return pa == nullptr;
  const bool drawnA = HoldsDrawnElements(pa), drawnB = HoldsDrawnElements(pb);
  if (drawnA != drawnB) return drawnB;
  double x, y;
  BCntElement* e = nullptr;
  // A part between neighbouring crossings stays on one side of the other contour, so its middle
  // point can stand for the whole of it.
  PointAtLength(pa, ChainLength(pa) / 2, &x, &y, &e);
  return PointInContour(x, y, b->first) != 0;
}

// Turns b to run in a's sense, keeping the crossing positions on b.
void MatchSense(BCnt* a, BCnt* b, CrossNode* list) {
  if (ContourOrientation(a->first) * ContourOrientation(b->first) >= 0) return;
  const double length = ChainLength(b->first);
  ReverseElements(&b->first);
  UpdateBCnt(b);
  // A point at 30 on a contour of length 100 lies at 70 once the contour runs backwards.
  for (CrossNode* n = list; n; n = n->next) n->posB = length - n->posB;
}

// The outline of a and b along the sorted crossings, each restarted at the
// first.
int ChainParts(BCnt* a, BCnt* b, CrossNode* list, BCntElement** out) {
  for (CrossNode* c = list; c; c = c->next) {
    // The last crossing pairs with the first, which closes the outline. CutForward is needed for
    // this step, and also because positions on b need not rise in the order sorted along a.
    const CrossNode* n = c->next ? c->next : list;
    BCntElement *pa = nullptr, *pb = nullptr;
    if (CutForward(a, c->posA, n->posA, &pa) || CutForward(b, c->posB, n->posB, &pb)) {
      FreeBCntElements(&pa);
      FreeBCntElements(out);
      return 1;
    }
    const bool second = TakesSecondPart(pa, pb, b);
    AppendElementChain(out, second ? pb : pa);
    FreeBCntElements(second ? &pa : &pb);
  }
  return 0;
}

}  // namespace

int MergeIslandPair(BCnt** islands, BCnt* a, BCnt* b, CrossNode* meetings, bool* merged) {
  *merged = false;
  if (!a->first || !b->first) return 0;
  CrossNode* list = nullptr;
  if (int r = CrossBCnts(a, b, &list)) return r;
  // A single crossing gives no pair of parts to choose between, so the islands stay separate.
  if (!list || !list->next) {
    FreeCrossNodeList(&list);
    return 0;
  }
  // Both contours must run the same way before parts are chained, or a part of b would lead from
  // the next crossing back to this one.
  MatchSense(a, b, list);
  SortCrossNodes(0, 0, nullptr, &list);
  BCntElement* out = nullptr;
  int r = RestartKeepCrossings(a, list->posA, list) || RestartKeepCrossings(b, list->posB, list);
  if (r == 0) r = ChainParts(a, b, list, &out);
  FreeCrossNodeList(&list);
  if (r || !out) return r;
  // The old outline is freed only once the new one is complete, so a failure above still leaves a
  // with an outline.
  FreeBCntElements(&a->first);
  a->first = out;
  UpdateBCnt(a);
  RepointMeetings(meetings, b, a);
  RemoveBCnt(b, islands);
  FreeBCnt(b);
  *merged = true;
  return 0;
}

namespace {

// The parts of a closed limit between its crossings with the island that
// lie outside it, as new limits (cut parts) at the head of the list.
int CutLimitAt(BCnt** limits, BCnt* limit, BCnt* island, CrossNode* list, CrossNode** meetings) {
  double accuracy, far;
  GetEngineTolerances(&accuracy, &far);
  SortCrossNodes(0, 0, nullptr, &list);
  // Started at the first crossing, no stretch runs over the limit's start.
  if (RestartKeepCrossings(limit, list->posA, list)) return 1;
  const double length = ChainLength(limit->first);
  for (CrossNode* c = list; c; c = c->next) {
    const double s1 = c->posA, s2 = c->next ? c->next->posA : length;
    // Skips stretches too short to matter and those that are nearly the whole limit. With a single
    // crossing the only stretch is the full length, so nothing is cut out.
    if (s2 - s1 <= 2 * far || s2 - s1 >= length - 2 * far) continue;
    BCntElement* part = nullptr;
    if (CutBCntBetween(limit, s1, s2, &part)) return 1;
    if (!part) continue;
    double x, y;
    BCntElement* e = nullptr;
    PointAtLength(part, ChainLength(part) / 2, &x, &y, &e);
    if (PointInContour(x, y, island->first)) {
      FreeBCntElements(&part);
      continue;
    }
    BCnt* head = nullptr;
    if (AddBCnt(&head, kCutPart, part, nullptr, 0)) {
      FreeBCntElements(&part);
      return 1;
    }
    UpdateBCnt(head);
    // From here the limit list owns the part, so the failure return below does not free it.
    head->next = *limits;
    *limits = head;
    const BCntElement* end = LastElement(head->first);
    // The limit is closed, so its last stretch ends at the first crossing and takes that one's
    // position on the island.
    const double backPos = c->next ? c->next->posB : list->posB;
    if (AddMeeting(meetings, head, 0, island, c->posB, head->first->x, head->first->y) ||
        AddMeeting(meetings, head, end->cumLength, island, backPos, end->x, end->y))
      return 1;
  }
  return 0;
}

// Merging may have given an island a new outline and start, so each record's point is moved to the
// nearest place on its present island and the position there is stored.
void SnapMeetingsToIslands(CrossNode* meetings) {
  for (CrossNode* n = meetings; n; n = n->next) {
    double d, x, y, pos;
    BCntElement* e = nullptr;
    NearestPointOnContour(n->xA, n->yA, n->contourB->first, &d, &x, &y, &pos, &e);
    if (!e) continue;
    n->xA = n->xB = x;
    n->yA = n->yB = y;
    n->posB = pos;
  }
}

}  // namespace
}  // namespace open_zigzag

using namespace open_zigzag;

int CutLimitsAtIslands(BCnt** limits, BCnt** islands, CrossNode** meetings) {
  // New parts are put at the head of the list, behind this loop, so they are not visited
  // themselves.
  for (BCnt* l = *limits; l; l = l->next) {
    if (!l->first || !l->closed) continue;
    for (BCnt* i = *islands; i; i = i->next) {
      if (i->id != kClosedHere || !i->first) continue;
      CrossNode* list = nullptr;
      if (CrossBCnts(l, i, &list)) return 1;
      if (!list) continue;
      const int r = CutLimitAt(limits, l, i, list, meetings);
      FreeCrossNodeList(&list);
      if (r) return 1;
      // Only the first marked island that crosses the limit cuts it.
      break;
    }
  }
  return 0;
}

int MergeIslands(BCnt** islands, CrossNode** meetings) {
  for (BCnt* a = *islands; a; a = a->next) {
    if (a->id != kClosedHere || !a->first) continue;
    for (BCnt* b = *islands; b;) {
      // Taken beforehand because b may be freed in this round.
      BCnt* next = b->next;
      if (b != a && b->id != kClosedHere && b->first) {
        bool merged = false;
        if (MergeIslandPair(islands, a, b, *meetings, &merged)) return 1;
        // The merged flag is tested first because a merged b is already freed. An unmerged b that
        // starts inside a is swallowed by it, and its records pass to a.
        if (!merged && PointInContour(b->first->x, b->first->y, a->first)) {
          RepointMeetings(*meetings, b, a);
          RemoveBCnt(b, islands);
          FreeBCnt(b);
        }
      }
      b = next;
    }
  }
  SnapMeetingsToIslands(*meetings);
  return 0;
}

}  // namespace zor2d

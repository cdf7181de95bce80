// The last step of the open-contour preparation for zigzag pocketing: open
// limits cut to the span between the islands they meet, and each island
// the preparation marked split at its meetings into the stretches that
// bound the region with the limits.
#include <algorithm>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/cross_list.h"
#include "contour/link.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "lib2d/machining/open_zigzag_contours.h"
#include "open_zigzag_cuts.h"

namespace zor2d {
namespace open_zigzag {
namespace {

double PositionOn(const BCnt* c, double x, double y) {
  double d, px, py, pos = 0;
  BCntElement* e = nullptr;
  NearestPointOnContour(x, y, c->first, &d, &px, &py, &pos, &e);
  return pos;
}

// The meetings that name the contour on the given side, sorted along it by
// their positions (taken afresh from their points).
std::vector<CrossNode*> MeetingsOf(CrossNode* list, const BCnt* c, bool limitSide) {
  std::vector<CrossNode*> out;
  for (CrossNode* n = list; n; n = n->next) {
    if ((limitSide ? n->refA : n->refB) != c) continue;
    (limitSide ? n->posA : n->posB) = PositionOn(c, n->xA, n->yA);
    out.push_back(n);
  }
  std::stable_sort(out.begin(), out.end(), [&](const CrossNode* u, const CrossNode* v) {
    return limitSide ? u->posA < v->posA : u->posB < v->posB;
  });
  return out;
}

int CutLimitToMeetings(BCnt* limit, CrossNode* meetings, double far) {
  const std::vector<CrossNode*> at = MeetingsOf(meetings, limit, true);
  if (at.size() < 2 || at.back()->posA - at.front()->posA < far) return 0;
  BCntElement* part = nullptr;
  if (CutBCntBetween(limit, at.front()->posA, at.back()->posA, &part)) return 1;
  if (!part) return 0;
  FreeBCntElements(&limit->first);
  limit->first = part;
  UpdateBCnt(limit);
  return 0;
}

// A closed outline of the island's part from its start (the first
// meeting) to the last meeting and the limit's part back, or the island's
// part closed by its chord when the two meetings lie on different limits.
int TestOutline(const BCnt* island, const CrossNode* first, const CrossNode* last,
                BCntElement** out) {
  *out = nullptr;
  BCntElement* back = nullptr;
  if (first->contourA == last->contourA) {
    const BCnt* limit = first->contourA;
    if (CutBCntBetween(limit, PositionOn(limit, last->xA, last->yA),
                       PositionOn(limit, first->xA, first->yA), &back))
      return 1;
  }
  if (CutBCntBetween(island, 0, last->posB, out)) {
    FreeBCntElements(&back);
    return 1;
  }
  if (!*out) {
    FreeBCntElements(&back);
    return 0;
  }
  if (back) {
    AppendElementChain(out, back);
  } else {
    BCntElement* tail = LastElement(*out);
    if (AddBCntElement(&tail, 0, 1, 0, (*out)->x, (*out)->y, 0, 0, 0, 0, 0, 0, 0, 0)) {
      FreeBCntElements(out);
      return 1;
    }
  }
  NormalizeElements(*out);
  return 0;
}

// Whether the island's closing stretch (from the last meeting to its end)
// lies inside the test outline.
int ClosingStretchInside(const BCnt* island, const CrossNode* first, const CrossNode* last,
                         bool* inside) {
  *inside = false;
  BCntElement* outline = nullptr;
  if (TestOutline(island, first, last, &outline)) return 1;
  if (!outline) return 0;
  double x, y;
  BCntElement* e = nullptr;
  PointAtLength(island->first, (last->posB + ChainLength(island->first)) / 2, &x, &y, &e);
  *inside = PointInContour(x, y, outline) != 0;
  FreeBCntElements(&outline);
  return 0;
}

// Replaces a marked island by every other stretch between its meetings, as
// new islands at the head of the list. `split` is false when the island
// stays as it is.
int SplitIsland(BCnt** islands, BCnt* island, CrossNode** meetings, double far, bool* split) {
  *split = false;
  std::vector<CrossNode*> at = MeetingsOf(*meetings, island, false);
  if (!island->closed || at.size() < 2) return 0;
  if (RestartKeepCrossings(island, at.front()->posB, *meetings)) return 1;
  at = MeetingsOf(*meetings, island, false);
  const double length = ChainLength(island->first);
  if (at.back()->posB > length - far) return 0;
  bool inside = false;
  if (ClosingStretchInside(island, at.front(), at.back(), &inside)) return 1;
  for (size_t k = 0; k < at.size(); ++k) {
    if ((k % 2 == 0) == inside) continue;
    const double to = k + 1 < at.size() ? at[k + 1]->posB : length;
    BCntElement* part = nullptr;
    if (CutBCntBetween(island, at[k]->posB, to, &part)) return 1;
    if (!part) continue;
    BCnt* head = nullptr;
    if (AddBCnt(&head, 0, part, nullptr, 0)) {
      FreeBCntElements(&part);
      return 1;
    }
    UpdateBCnt(head);
    head->next = *islands;
    *islands = head;
  }
  *split = true;
  return 0;
}

}  // namespace
}  // namespace open_zigzag

using namespace open_zigzag;

int TrimLimitsAndIslands(BCnt** limits, BCnt** islands, CrossNode** meetings) {
  double accuracy, far;
  GetEngineTolerances(&accuracy, &far);
  for (BCnt* l = *limits; l; l = l->next) {
    if (!l->first || l->closed || l->id == kCutPart) continue;
    if (CutLimitToMeetings(l, *meetings, far)) return 1;
  }
  for (BCnt* i = *islands; i;) {
    BCnt* next = i->next;
    if (i->id == kClosedHere) {
      bool split = false;
      if (SplitIsland(islands, i, meetings, far, &split)) return 1;
      bool met = false;
      for (const CrossNode* n = *meetings; n && !met; n = n->next) met = n->refB == i;
      if (split || !met) DropIsland(islands, i, meetings);
    }
    i = next;
  }
  return 0;
}

}  // namespace zor2d

/*
 * Splits self-crossing contours at their crossings, and moves the start of a closed chain while
 * keeping recorded crossing positions in step. RemoveLoops walks a contour list, collects each
 * contour's crossings with itself, sorts them, clears their states and hands them to SplitOne,
 * then swaps the contour for the ones made. SplitOne steers by the states stored on the crossing
 * nodes, so they must start at zero. RemoveLoopsKeepLargest runs the same split on a copy and
 * keeps a single result. The two restart functions share ShiftPositions.
 */
#include "loops.h"

#include <cmath>
#include <utility>

#include "contour/alloc.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/cross_list.h"
#include "cut.h"
#include "contour/progress.h"
#include "geom_util.h"
#include "loop_free.h"
#include "chain_edit_internal.h"

using namespace cgeom;

namespace {

// A side's state holds two bits: 1 for left and 2 for arrived, so 3 means both. The marking
// functions test before they add, so marking a side twice changes nothing.
bool Left(int state) { return state & 1; }
void MarkLeft(int& state) {
  if (!(state & 1)) state += 1;
}
void MarkArrived(int& state) {
  if (state < 2) state += 2;
}
int& SideState(CrossNode* n, int side) { return side == 0 ? n->stateA : n->stateB; }
double SidePos(const CrossNode* n, int side) { return side == 0 ? n->posA : n->posB; }

// New contours of one source contour, in the order made.
struct NewContours {
  BCnt* head = nullptr;
  BCnt* tail = nullptr;
  void Append(BCnt* h) {
    if (tail)
      tail->next = h;
    else
      head = h;
    tail = h;
  }
};

// Makes a contour of a chain (id 0, the source's owner); frees a degenerate one.
int AddContourOfChain(BCntElement* chain, const BCnt* source, NewContours& out) {
  // The chain is taken over on every path: freed when no head can be made, freed with its head
  // when the update rejects it, otherwise handed to `out`. A rejected chain is no error and gives
  // 0.
  if (!chain) return 0;
  BCnt* h = nullptr;
  if (AddBCnt(&h, 0, chain, nullptr, 0)) {
    FreeBCntElements(&chain);
    return 1;
  }
  h->owner = source->owner;
  if (UpdateBCnt(h)) {
    FreeBCnt(h);
    return 0;
  }
  out.Append(h);
  return 0;
}

// With L = 10 and one crossing at posA 3 and posB 7, the first pass cuts [3, 7] as a contour, and
// the trace then joins [0, 3] and [7, 10] into a second. On failure the contours made so far stay
// in `out` for the caller to free.
int SplitOne(BCnt* c, CrossNode* x, NewContours& out) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  const double L = c->last->cumLength;
  // Simple loops: a stretch between the two visits of one crossing that
  // holds no other crossing.
  for (CrossNode* n = x; n; n = n->next) {
    double lo = std::fmin(n->posA, n->posB), hi = std::fmax(n->posA, n->posB);
    // Visits this close together enclose no stretch to cut, but the crossing gets the same kind of
    // marks as a cut loop, so that no later trace starts from side A.
    if (hi - lo <= tf) {
      MarkLeft(n->stateA);
      MarkArrived(n->stateB);
      continue;
    }
    bool inner = false;
    for (CrossNode* m = x; m && !inner; m = m->next)
      if (m != n)
        inner = (m->posA > lo + ta && m->posA < hi - ta) || (m->posB > lo + ta && m->posB < hi - ta);
    if (inner) continue;
    BCntElement* piece = nullptr;
    if (CutElementsPiece(c->first, lo, hi, &piece)) return 1;
    if (piece && NormalizeElements(piece) == 0) {
      if (AddContourOfChain(piece, c, out)) return 1;
    } else {
      FreeBCntElements(&piece);
    }
    // The loop left the crossing at its lower position and came back at the higher one. A trace
    // that arrives at the lower position can still leave from the higher one and so skips the
    // loop.
    int loSide = n->posA <= n->posB ? 0 : 1;
    MarkLeft(SideState(n, loSide));
    MarkArrived(SideState(n, 1 - loSide));
  }
  // Traces across the crossings.
  double s = 0.0;
  CrossNode* current = nullptr;
  int leaving = 0;
  for (;;) {
    BCntElement* chain = nullptr;
    BCntElement* chainTail = nullptr;
    for (;;) {
      double best = L;
      CrossNode* cand = nullptr;
      int arrival = 0;
      for (CrossNode* m = x; m; m = m->next) {
        if (m == current) continue;
        // Among positions equal within tolAccuracy, one whose other side is not yet left replaces
        // the best so far, so the trace prefers a crossing it can go on from. Since `best` starts
        // at L, this also picks up a crossing at the contour's very end.
        if (std::fabs(best - m->posA) < ta && !Left(m->stateB)) {
          best = m->posA;
          cand = m;
          arrival = 0;
          if (m->posB > m->posA) continue;
        }
        if (std::fabs(best - m->posB) < ta && !Left(m->stateA)) {
          best = m->posB;
          cand = m;
          arrival = 1;
          if (m->posA > m->posB) continue;
        }
        if (s <= m->posA && m->posA < best) {
          best = m->posA;
          cand = m;
          arrival = 0;
        }
        if (s <= m->posB && m->posB < best) {
          best = m->posB;
          cand = m;
          arrival = 1;
        }
      }
      // A stretch no longer than tolFar adds no elements, yet the marks below are still made and
      // the trace goes on.
      if (best - tf > s) {
        BCntElement* piece = nullptr;
        if (CutElementsPiece(c->first, s, best, &piece)) {
          FreeBCntElements(&chain);
          return 1;
        }
        if (piece) {
          if (chainTail) {
            chainTail->next = piece;
            piece->prev = chainTail;
          } else {
            chain = piece;
          }
          chainTail = LastElement(piece);
        }
      }
      // Every trace after the first starts from a side not yet left and marks it here, so each
      // uses up at least one side and the outer loop must end.
      if (current) MarkLeft(SideState(current, leaving));
      if (!cand) break;
      MarkArrived(SideState(cand, arrival));
      // The way onward is already used, so the chain is complete at this crossing.
      if (Left(SideState(cand, 1 - arrival))) break;
      s = SidePos(cand, 1 - arrival);
      leaving = 1 - arrival;
      current = cand;
    }
    if (AddContourOfChain(chain, c, out)) return 1;
    // The next trace starts at the first crossing side not yet left.
    current = nullptr;
    for (CrossNode* m = x; m && !current; m = m->next) {
      if (!Left(m->stateA)) {
        current = m;
        leaving = 0;
      } else if (!Left(m->stateB)) {
        current = m;
        leaving = 1;
      }
    }
    if (!current) return 0;
    s = SidePos(current, leaving);
  }
}

}  // namespace

namespace {

// `standing`, when given, tells whether every contour left in the list
// stood normalized as it was measured and crosses itself nowhere. `since`:
// what is known of the list's first contour (UpdateMeasuredBCntSince).
int RemoveLoops(BCnt** list, const EngineTolerances* measured, bool* standing,
                const LoopFreeChains* known, const StoodUnder* since = nullptr) {
  if (standing) *standing = false;
  if (!list) return 0;
  ProgressTextSuppressed quiet;
  const double ta = T().tolAccuracy;
  bool allStood = true;
  BCnt** link = list;
  while (*link) {
    BCnt* c = *link;
    bool stood = false;
    // Only the first contour is the one `since` tells of.
    const StoodUnder* stoodSince = std::exchange(since, nullptr);
    if (measured ? (stoodSince ? UpdateMeasuredBCntSince(c, *measured, *stoodSince, &stood)
                          : UpdateMeasuredBCntNoting(c, *measured, &stood))
                 : UpdateBCnt(c)) {
      // A contour that fails its update is kept in the list unsplit.
      allStood = false;
      link = &c->next;
      continue;
    }
    CrossNode* x = nullptr;
    if (!(known && known->Holds(c->first)))
      if (int r = CrossElementChains(c->first, c->first, &x)) return r;
    if (!x) {
      allStood = allStood && stood;
      link = &c->next;
      continue;
    }
    allStood = false;
    const double L = c->last->cumLength;
    for (CrossNode* n = x; n; n = n->next) {
      n->refA = n->refB = c;
      // On a closed contour 0 and L are the same point. With L = 10, a crossing at posA 4 and posB
      // 0 becomes 4 and 10, so the loop cut from it is [4, 10].
      if (c->closed && n->posB < ta && n->posA > ta) n->posB = L;
    }
    SortCrossNodes(0, 0, nullptr, &x);
    for (CrossNode* n = x; n; n = n->next) n->stateA = n->stateB = 0;
    NewContours made;
    int r = SplitOne(c, x, made);
    FreeCrossNodeList(&x);
    if (r) {
      FreeBCntList(&made.head);
      return r;
    }
    // The new contours go to the front of the list and are not walked again. Splitting C in P, C,
    // Q into N1 and N2 gives N1, N2, P, Q, and the walk continues at Q. If C was first, `link`
    // must move behind the new tail, or the walk would restart at N1.
    BCnt* follow = c->next;
    *link = follow;
    FreeBCnt(c);
    if (made.head) {
      bool atFront = link == list;
      made.tail->next = *list;
      *list = made.head;
      if (atFront) link = &made.tail->next;
    }
  }
  if (standing) *standing = allStood;
  return 0;
}

}  // namespace

int RemoveContourLoops(BCnt** list) { return RemoveLoops(list, nullptr, nullptr, nullptr); }

int RemoveMeasuredContourLoops(BCnt** list, const EngineTolerances& measured, bool* standing,
                               const LoopFreeChains* known) {
  return RemoveLoops(list, &measured, standing, known);
}

int RemoveMeasuredContourLoops(BCnt** list, const EngineTolerances& measured,
                               const StoodUnder& since, bool* standing,
                               const LoopFreeChains* known) {
  return RemoveLoops(list, &measured, standing, known, &since);
}

// The contour `c` is changed only when the split leaves more than one contour. Returns 1 on
// failure and 2 when none of the results can be updated.
int RemoveLoopsKeepLargest(BCnt* c) {
  if (!c) return 0;
  BCnt* work = nullptr;
  if (CloneBCnt(c, &work)) return 1;
  if (RemoveContourLoops(&work)) {
    FreeBCntList(&work);
    return 1;
  }
  if (!work || !work->next) {
    FreeBCntList(&work);
    return 0;
  }
  double xmin, ymin, xmax, ymax;
  ContourListExtents(work, &xmin, &ymin, &xmax, &ymax);
  const double yref = ymin - 1.0;
  double largest = 0.0;
  int k = 0;
  for (BCnt* h = work; h; h = h->next) {
    if (UpdateBCnt(h) == 0) {
      double a = std::fabs(PieceSignedArea(h->first, 0, h->last->cumLength, yref));
      // Each new maximum gets the next number, so the largest contour ends up holding k. Areas 5,
      // 3, 9 give ids 1, 0, 2 and the third is taken; of equal areas the later one wins.
      if (a >= largest) {
        largest = a;
        h->id = ++k;
        continue;
      }
    }
    h->id = 0;
  }
  if (k == 0) {
    FreeBCntList(&work);
    return 2;
  }
  for (BCnt* h = work; h; h = h->next) {
    if (h->id == k) {
      FreeBCntElements(&c->first);
      c->first = h->first;
      // The chain now belongs to `c`; without this, freeing the work list would free it too.
      h->first = nullptr;
      break;
    }
  }
  FreeBCntList(&work);
  UpdateBCnt(c);
  return 0;
}

namespace {

// Sides match by contour head or by the old first element. With L = 10 and d = 3, position 7
// becomes 4 and position 1 wraps to 8.
void ShiftPositions(CrossNode* list, const void* ref, const void* oldFirst, void* newFirst,
                    double d, double L) {
  for (CrossNode* n = list; n; n = n->next) {
    for (int side = 0; side < 2; ++side) {
      void*& r = side == 0 ? n->refA : n->refB;
      double& p = side == 0 ? n->posA : n->posB;
      if ((ref && r == ref) || r == oldFirst) {
        if (r == oldFirst) r = newFirst;
        p -= d;
        if (p < 0) p += L;
      }
    }
  }
}

}  // namespace

// Does nothing and returns 0 for an open contour or for d within tolAccuracy of either end.
// Wrapped positions can leave the list out of order, so a caller that relies on order must sort
// again.
int RestartKeepCrossings(BCnt* c, double d, CrossNode* list) {
  const double ta = T().tolAccuracy;
  if (!c || !c->first || !c->closed) return 0;
  BCntElement* last = LastElement(c->first);
  double L = last->cumLength;
  if (d < ta || d > L - ta) return 0;
  BCntElement* oldFirst = c->first;
  if (RestartAtLength(d, &c->first)) return 1;
  if (c->first == oldFirst) return 0;  // not closed within tolAccuracy: nothing moved
  c->last = LastElement(c->first);
  ShiftPositions(list, c, oldFirst, c->first, d, L);
  return 0;
}

// With no contour head to consult, closedness is judged by the distance between the chain's ends,
// and crossings are matched by the first element alone.
int RestartChainKeepCrossings(BCntElement** first, double d, CrossNode* list) {
  const double ta = T().tolAccuracy;
  if (!first || !*first || !(*first)->next) return 0;
  BCntElement* last = LastElement(*first);
  if (Dist((*first)->x, (*first)->y, last->x, last->y) >= ta) return 0;
  double L = last->cumLength;
  if (d < ta || d > L - ta) return 0;
  BCntElement* oldFirst = *first;
  if (RestartAtLength(d, first)) return 1;
  if (*first == oldFirst) return 0;
  ShiftPositions(list, nullptr, oldFirst, *first, d, L);
  return 0;
}

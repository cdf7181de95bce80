/*
 * Cuts contours where they cross the boundaries of a set of regions and sorts the pieces into an
 * inside and an outside list. All crossings are gathered first; then each contour's own crossings
 * are sorted to the front of the shared list, used to cut a working copy, and removed before the
 * next contour's turn. The source contours keep their chains, since restarting and cutting work on
 * copies. ClipContoursByContours builds regions from plain contours and passes them on to the same
 * routine.
 */
#include "contour/clip.h"

#include <cmath>

#include "contour/chain_edit.h"
#include "contour/clone.h"
#include "contour/cross_list.h"
#include "cut.h"
#include "contour/host_hooks.h"
#include "loops.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "geom_util.h"

using namespace cgeom;

namespace {

// 2 on a region boundary, 1 inside a region, 0 outside all.
int SideOfPoint(double x, double y, const BCntRegion* regions) {
  // The boundary test comes before the inside test for each region. The callers only ask for
  // nonzero, so a point within tolFar of a boundary counts as inside.
  const double tf = T().tolFar;
  for (const BCntRegion* r = regions; r; r = r->next) {
    if (r->outer && PointContourDistance(x, y, r->outer->first) < tf) return 2;
    for (const BCnt* is = r->islands; is; is = is->next)
      if (PointContourDistance(x, y, is->first) < tf) return 2;
    if (int s = PointInRegion(x, y, r)) return s;
  }
  return 0;
}

// Adding at the front means the result lists hold pieces in the reverse of the order they were
// cut.
void PushFront(BCnt** list, BCnt* h) {
  h->next = *list;
  *list = h;
}

struct ClipState {
  CrossNode* crossings = nullptr;
  BCnt* work = nullptr;  // working copies
  BCnt** inside;
  BCnt** outside;
  // Every failure after the crossings are started goes through here, so a nonzero status comes
  // with no partial results.
  int Fail(int status) {
    FreeCrossNodeList(&crossings);
    FreeBCntList(&work);
    FreeBCntList(inside);
    FreeBCntList(outside);
    return status;
  }
};

}  // namespace

int ClipContoursByRegion(const BCnt* contours, const BCntRegion* regions, BCnt** inside,
                         BCnt** outside) {
  *inside = *outside = nullptr;
  if (!contours) return 0;
  if (!regions) return CloneBCntList(contours, outside);
  ClipState st{nullptr, nullptr, inside, outside};
  // Crossings of every contour with every outer contour and island.
  for (const BCnt* c = contours; c; c = c->next) {
    for (const BCntRegion* r = regions; r; r = r->next) {
      const BCnt* parts[2] = {r->outer, r->islands};
      for (int k = 0; k < 2; ++k) {
        for (const BCnt* b = parts[k]; b; b = b->next) {
          if (CrossBCnts(const_cast<BCnt*>(c), const_cast<BCnt*>(b), &st.crossings))
            return st.Fail(ContourEscHit() ? 10 : 1);
          if (ContourEscHit()) return st.Fail(10);
          // An outer contour stands alone, while the islands form a list to be followed.
          if (k == 0) break;
        }
      }
    }
  }
  for (const BCnt* c = contours; c; c = c->next) {
    SortCrossNodes(0, 0, c, &st.crossings);
    // After the sort, a first node of another contour means `c` has no crossings. It then lies
    // wholly on one side, and its first point decides which.
    if (!st.crossings || st.crossings->refA != c) {
      if (!c->first) continue;
      BCnt* copy = nullptr;
      if (CloneBCnt(c, &copy)) return st.Fail(1);
      PushFront(SideOfPoint(c->first->x, c->first->y, regions) ? inside : outside, copy);
      continue;
    }
    BCnt* w = nullptr;
    if (CloneBCnt(c, &w)) return st.Fail(1);
    PushFront(&st.work, w);
    // The restart finds crossings by the contour they refer to, so they must name the copy first.
    for (CrossNode* n = st.crossings; n && n->refA == c; n = n->next) n->refA = w;
    // Starting at a crossing keeps the stretch over the old start whole. With L = 10 and crossings
    // at 2 and 6, the pieces become [0, 4] and [4, 10] instead of three.
    if (w->closed && RestartKeepCrossings(w, st.crossings->posA, st.crossings))
      return st.Fail(1);
    // The restart may have moved crossings apart: order w's crossings again.
    SortCrossNodes(0, 0, w, &st.crossings);
    const double L = w->last ? w->last->cumLength : 0.0;
    double from = 0.0;
    CrossNode* n = st.crossings;
    for (;;) {
      bool more = n && n->refA == w;
      double to = more ? n->posA : L;
      if (to - from >= T().tolFar) {
        double mx, my;
        // The middle is tested because the ends usually lie on a boundary and would count as
        // inside.
        PointAtLength(w->first, (from + to) / 2, &mx, &my, nullptr);
        int side = SideOfPoint(mx, my, regions);
        BCntElement* piece = nullptr;
        if (CutBCntPiece(w, from, to, &piece)) return st.Fail(1);
        BCnt* h = nullptr;
        // No head owns the piece when this fails, so it is freed separately.
        if (piece && AddBCnt(&h, 0, piece, nullptr, 0)) {
          FreeBCntElements(&piece);
          return st.Fail(1);
        }
        if (h) {
          if (UpdateBCnt(h))
            FreeBCnt(h);
          else
            PushFront(side ? inside : outside, h);
        }
      }
      if (!more) break;
      from = std::fmax(from, to);
      n = n->next;
    }
    // Crossings of w are done with: take them out so the next contour's come first.
    RemoveCrossNodesOf(w, &st.crossings);
  }
  FreeCrossNodeList(&st.crossings);
  FreeBCntList(&st.work);
  return 0;
}

int ClipContoursByContours(const BCnt* contours, const BCnt* clip, BCnt** inside,
                           BCnt** outside) {
  *inside = *outside = nullptr;
  if (!contours) return 0;
  if (!clip) return CloneBCntList(contours, outside);
  BCnt* copy = nullptr;
  if (CloneBCntList(clip, &copy)) return 1;
  BCntRegion* regions = nullptr;
  int counter = -1;
  int r = MakeBCntRegions(&copy, &counter, &regions);
  FreeBCntList(&copy);
  if (r) return r;
  // Clip contours that yield no region enclose nothing, so everything is outside.
  if (!regions) return CloneBCntList(contours, outside);
  r = ClipContoursByRegion(contours, regions, inside, outside);
  FreeBCntRegions(&regions);
  if (r) {
    FreeBCntList(inside);
    FreeBCntList(outside);
  }
  return r;
}

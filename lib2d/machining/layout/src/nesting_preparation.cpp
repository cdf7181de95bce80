// Contours for pocketing with islands: the regions are taken out one at a
// time by their owner, so every contour must name its region's head.
#include "lib2d/machining/nesting_preparation.h"

#include "contour/chain_edit.h"
#include "contour/nesting.h"

namespace zor2d {

int PrepareNestedBCnts(BCnt** list) {
  for (BCnt** link = list; *link;) {
    BCnt* c = *link;
    if (UpdateBCnt(c) == 0) {
      link = &c->next;
      continue;
    }
    *link = c->next;
    c->next = nullptr;
    FreeBCntList(&c);
  }
  if (!*list) return 0;
  if (ComputeNestingDepths(*list) != 0) return 1;
  // Even depths are outlines of material: regions of their own.
  for (BCnt* c = *list; c; c = c->next)
    if (!c->closed || (c->id >= 0 && c->id % 2 == 0)) {
      c->owner = c;
      c->id = 0;
    }
  return 0;
}

}  // namespace zor2d

#pragma once
#include "contour/export.h"
// Nesting of the closed contours of a list: depth and direct parent of each.
#include "contour/records.h"

// Writes into every closed head its depth (`id`; -1 for a contour excluded
// because it runs along an earlier one) and its direct parent (`owner`).
// 0, 1 out of memory, 10 Esc.
CONTOUR_API int ComputeNestingDepths(BCnt* list);
// Orders (and prunes) a list by nesting; modes 0 to 3. 0, or 1 when the
// nesting failed.
CONTOUR_API int SortByNesting(int mode, BCnt** list);
// Takes out the contours whose owner is the head's owner and orients them.
CONTOUR_API BCnt* ExtractOwnerGroup(BCnt** list, int senseOthers, int senseOwner, const BCnt* head);
inline BCnt* TakeRegionByOwner(BCnt** list, int islandSense, int outlineSense, const BCnt* head) {
  return ExtractOwnerGroup(list, islandSense, outlineSense, head);
}

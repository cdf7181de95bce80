#pragma once
// Preparation of a list of machining contours for pocketing with islands:
// invalid contours are dropped, the nesting is computed, and every contour
// becomes either the head of a region (owner = itself, id 0) or an island
// (closed, odd depth in its id, owner = the closed contour around it).
#include "contour/records.h"

namespace zor2d {

// 0 done (also for an empty list); 1 when the nesting computation failed
// or was cancelled (the contours then stay in the list).
int PrepareNestedBCnts(BCnt** list);

}  // namespace zor2d

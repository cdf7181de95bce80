#pragma once
// Clipping contours by regions into the pieces inside (or on the boundary
// of) a region and the pieces outside all regions. The inputs are never
// changed; both outputs are new lists. 0, 1 out of memory, 10 Esc; on
// failure both outputs are empty.
#include "contour/records.h"

int ClipContoursByRegion(const BCnt* contours, const BCntRegion* regions, BCnt** inside,
                         BCnt** outside);
int ClipContoursByContours(const BCnt* contours, const BCnt* clip, BCnt** inside, BCnt** outside);

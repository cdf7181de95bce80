#pragma once
// Services on machining-contour lists that the machining generators share:
// the preparation of top-level contours, grouping into regions, and the
// closing chain of an open contour along a rectangle.
#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

// Normalises every contour (dropping those that fail), drops the contours
// that run along an earlier one, and orders the rest by nesting (modes 0
// and 1 deepest first, 2 and 3 outermost first). 0, or 1 when the nesting
// could not be computed.
ZOR2D_API int PrepareTopContours(int mode, BCnt** list);
// Groups the contours of the list into regions (an outer contour with its
// islands); the list is taken over. 0, 1 out of memory, 10 Esc.
ZOR2D_API int BuildBCntRegions(BCnt** list, int* depth, BCntRegion** out);
// The chain that closes an open contour from its last point back to its
// first along the rectangle; 0 (out null for a closed contour), 1 out of
// memory, 2 when no closing was found.
ZOR2D_API int CloseOpenBCntByBox(const BCnt* contour, double xmin, double ymin, double xmax,
                                 double ymax, BCntElement** out);

}  // namespace zor2d

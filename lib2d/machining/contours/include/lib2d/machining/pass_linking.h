#pragma once
// Linking of offset passes: closed pass contours tagged with their level
// (1 next to the boundaries, 2 the next offset, ...) are arranged into a
// nesting tree, ordered (innermost first, or outermost first with the order
// flag), entered at the point nearest to the previous entry, and written as
// coded path points, joined by a feed move or by a lift, travel and plunge.
//
// One linking at a time. Results: 0 done, 1 failure (out of memory), 10 Esc.
#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

// The pass list is consumed. On failure or Esc the path is freed and null.
// `directLink`: the largest distance for a direct feed link.
ZOR2D_API int LinkPasses2D(double directLink, int orderFlag, BCnt** passes, BCnt** path);
// The same with the passes' own heights: links that would cross the
// first-level passes go over the clearance height, others lift by `lift`.
ZOR2D_API int LinkPasses3D(double directLink, int orderFlag, double clearance, double lift,
                           BCnt** passes, BCnt** path);

}  // namespace zor2d

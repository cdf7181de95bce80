#pragma once
// Open contours in zigzag pocketing: before the zigzag module builds its
// passes, open islands (lines that end inside the region) are closed
// along a frame around all contours, islands that cross are merged into
// one, and open limit contours are joined to the islands they meet.
#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

// Works in the hatch frame (origin, sine and cosine of the hatch angle):
// the contours of both lists are turned into it and back. 0 (also when no
// contour is open), 1 out of memory, 6 when a limit contour could not be
// joined to an island.
ZOR2D_API int PrepareOpenContoursA(BCnt** limits, BCnt** islands, double ox, double oy, double s,
                                   double c);
// Closes each open island (the k-th one along a frame k units outside the
// extents of both lists, id 1 then), merges the closed ones that cross, and
// drops a closed one whose first point lies inside another.
ZOR2D_API int CloseOpenIslands(BCnt** limits, BCnt** islands);
// Joins each open limit contour to the island nearest to its start (all
// islands when `allIslands`, else the ones this preparation closed).
ZOR2D_API int ExtendOpenLimits(BCnt** limits, BCnt** islands, int allIslands);

}  // namespace zor2d

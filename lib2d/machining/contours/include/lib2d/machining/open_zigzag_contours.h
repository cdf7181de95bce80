#pragma once
// Open contours in zigzag pocketing: before the zigzag module builds its
// passes, open islands (lines that end inside the region) are closed
// along a frame around all contours, islands that cross are merged into
// one, open limit contours are joined to the islands they meet, and the
// limits and islands are cut where they meet so that only closed islands
// and limit parts that end on islands remain.
//
// The steps mark contours through their ids: 1 an island closed here or
// met by a limit, 2 a limit part cut out here. They share a list of
// meetings: crossing records with a limit on side A and an island on
// side B, the point in (xA, yA).
#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

// Works in the hatch frame (origin, sine and cosine of the hatch angle):
// the contours of both lists are turned into it and back. 0 (also when no
// contour is open), 1 out of memory, 6 when a limit contour could not be
// joined to an island; after a failure the contours stay in the frame.
ZOR2D_API int PrepareOpenContoursA(BCnt** limits, BCnt** islands, double ox, double oy, double s,
                                   double c);
// Closes each open island (the k-th one along a frame k units outside the
// extents of both lists, id 1 then), merges the closed ones that cross, and
// drops a closed one whose first point lies inside another.
ZOR2D_API int CloseOpenIslands(BCnt** limits, BCnt** islands);
// Joins each open limit contour to the islands it meets (all islands when
// `allIslands`, else the marked ones), its joins reaching out by `length`
// along the limit's ends when not all islands count: one that crosses no
// island is joined at its start to the nearest, one that crosses an island
// twice is left as it is, any other is joined at the end away from its
// first crossing to that island. The islands met are marked; 0, 1 out of
// memory, 6 no join found.
ZOR2D_API int ExtendOpenLimits(BCnt** limits, BCnt** islands, int allIslands, double length,
                               CrossNode** meetings);
// The parts of each closed limit that lie outside the first marked island
// it crosses become new limits (id 2) at the head of the list. 0 or 1.
ZOR2D_API int CutLimitsAtIslands(BCnt** limits, BCnt** islands, CrossNode** meetings);
// Merges each marked island with the unmarked ones it crosses and drops
// the unmarked ones that lie inside it; every meeting then lies on its
// island. 0 or 1.
ZOR2D_API int MergeIslands(BCnt** islands, CrossNode** meetings);
// Cuts each open limit (not a cut part) to the span between its first
// and last meeting, and replaces each marked island that limits meet at
// two places or more by every other stretch between the meetings (new
// islands, id 0, at the head of the list); marked islands that no limit
// meets are dropped. 0 or 1.
ZOR2D_API int TrimLimitsAndIslands(BCnt** limits, BCnt** islands, CrossNode** meetings);

}  // namespace zor2d

#pragma once
// The engraving passes of machining contours whose elements carry 3D
// points, handed to the path accumulator of the pass modules: where a pass
// starts (from the top height of the pass writer), where passes are
// linked, which points become moves of which kind, how a pass that climbs
// out of the material is prolonged by the exit extension, and, for
// V-carving, which segments are left out because the pass of the
// neighbouring cell already cut them.
//
// An element's site id is its codeIn, its obstacle id its codeOut (as the
// pass writer fills them); its auxiliary point (the foot of the point on the
// contour) is (param, paramIn). Move kinds given to the accumulator: 0 the
// first point of a pass, 4 a following point (or a segment a neighbour
// pass cut already), 5 a segment cut for the first time, 6 where a pass
// resumes after left-out segments. The emitters set the kinds 4 and 5 on
// the elements of the caller's lists.
//
// The emitters add to the accumulator's open path; the caller appends it
// and writes the work file.
#include "contour/records.h"

namespace zor2d {

// Mode 0 plain, nonzero with the overlap test (kinds 4 and 5), 2 also
// leaving out the segments already cut. `levels` is the highest site id.
void WriteVCarveContours(BCnt* list, int mode, int levels);
// Only the stretches of the chains where the depth does not fall.
void WriteVCarveContoursOrdered(BCnt* list);
// Every point at the depth z with the move kind `kind` (4 or 5).
void WriteContoursAtDepth(BCnt* list, double z, int kind);
// Per contour, the auxiliary points of the elements that lie at least
// minDistance from their points.
void WriteFootPointContours(BCnt* list, double minDistance);
// The spider's passes at the depth z, in 3D or (flag3D 0) in 2D.
void WriteSpiderContours(BCnt* list, double z, int mode, int levels, int flag3D);

// ---- Segment buckets: the passes written so far, by site id ----
// Allocated for site ids 0 .. levels (nothing for levels below 2).
int BeginPassSegmentBuckets(int levels);
void EndPassSegmentBuckets();
// Records the segment that ends at e (none for a site's own boundary);
// error 201 when its bucket cannot grow.
void RecordPassSegment(BCntElement* e);
// 1 when the segment ending at e lies within twice the tolerance of a
// recorded segment of its obstacle's pass, else 0.
int OverlapsNeighbourPass(const BCntElement* e, int levels);

}  // namespace zor2d

#pragma once
// Hatch lines through closed machining contours, and the widths of the
// boundary around a centre line.
//
// A hatch segment is a record of the element chain (AddBCntElement): its
// point fields hold the segment's first point, its arc-centre fields the
// second. The caller frees the chain with FreeBCntElements.
#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

// Drops invalid contours, open contours shorter than `minOpen`, and closed
// contours whose length, area or area-to-length ratio is below the limits.
ZOR2D_API void FilterBCntList(BCnt** list, double minOpen, double minLength, double minArea,
                              double minRatio);

// Results of the hatching.
enum HatchResult { kHatchDone = 0, kHatchNoMemory = 1, kHatchEsc = 2, kHatchNothing = 3 };
// Hatches the contours with lines at `angle` degrees, `spacing` apart, one
// of them through (x0, y0); segments not longer than `minLength` are
// dropped. The contour list is consumed.
ZOR2D_API int HatchBCnts(BCnt** list, double x0, double y0, double angle, double spacing,
                         BCntElement** out, double minLength);
// The same as two-point contours; 0 also when nothing was found.
ZOR2D_API int HatchSegmentsToBCnts(BCnt** list, double x0, double y0, double angle,
                                   double spacing, BCnt** out, double minLength);

// Inserts points along the centre line so that no segment is longer than
// `step` and stores at each point the widths of the boundary around it
// (twice the distance to the nearest boundary on each side). 0, or the failing
// engine call's code. The widths go into the pair of values a reversal of
// the chain exchanges: the left width in `paramIn`, the right in `paramOut`.
ZOR2D_API int MeasureWidthsAlongBCnt(BCnt* centre, double step, BCnt* boundaries);

}  // namespace zor2d

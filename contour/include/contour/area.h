#pragma once
#include "contour/export.h"
// Areas enclosed by contours. The signed area term of a piece is the
// integral of (y - yref) dx along it: minus the enclosed area for a closed
// chain run counter-clockwise, plus the area for one run clockwise.
#include "contour/records.h"

CONTOUR_API double PieceSignedArea(const BCntElement* chain, double s1, double s2, double yref);
CONTOUR_API void ContourAreaCentroid(const BCnt* head, double* area, double* cx, double* cy, double* iy,
                         double* ix);
// The area ContourAreaCentroid gives, to the bit, without the moments it
// takes besides.
CONTOUR_API double ContourArea(const BCnt* head);
// 1 counter-clockwise, -1 clockwise, 0 degenerate. Refreshes `prev` and
// `cumLength` of the chain.
CONTOUR_API int ContourOrientation(BCntElement* chain);
CONTOUR_API void FilterContours(BCnt** list, double minOpen, double minClosed, double minArea,
                    double minRatio);

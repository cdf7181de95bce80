#pragma once
#include "contour/export.h"
// Distances from points, segments, elements and stretches of contours to a
// set of contours (a contour list or piece groups). The targets are cut into
// pieces with boxes that are visited nearest first. `dist` is in/out: the
// limit on entry (the search stops at the first distance below it), the
// result on return; 1e10 when there is nothing to measure. Results: 0, 1 out
// of memory, 10 Esc.
#include "contour/stretches.h"
#include "contour/records.h"

CONTOUR_API int PointContoursDistance(double x, double y, int onlyFirst, const BCnt* list, double* dist);
CONTOUR_API int SegmentContoursDistance(double x1, double y1, double x2, double y2, int onlyFirst,
                            const BCnt* list, double* dist);
CONTOUR_API int EdgeContoursDistance(double x, double y, const BCntElement* element, int onlyFirst,
                         const BCnt* list, double* dist);
CONTOUR_API int PieceContoursDistance(const BCnt* contour, int onlyFirst, double p1, double p2,
                          const BCnt* list, double* dist);
CONTOUR_API int PointPiecesDistance(double x, double y, PieceGroup* groups, int mode, const BCnt* filter,
                        double* dist);
CONTOUR_API int SegmentPiecesDistance(double x1, double y1, double x2, double y2, PieceGroup* groups,
                          int mode, const BCnt* filter, double* dist);
CONTOUR_API int EdgePiecesDistance(double x, double y, const BCntElement* element, PieceGroup* groups,
                       int mode, const BCnt* filter, double* dist);
CONTOUR_API int PiecePiecesDistance(const BCnt* contour, double p1, double p2, PieceGroup* groups, int mode,
                        const BCnt* filter, BCnt** nearest, double* ownPos, double* otherPos,
                        double* dist);
// For every element after the first: `param` the distance, `paramIn` the
// position of the nearest point on this contour, `paramOut` that on the other
// contour, `pointLink` the other contour (the group's contour).
CONTOUR_API int ContourPiecesDistance(BCnt* contour, CombineNode* nodes);
CONTOUR_API int ContoursToPieceItems(const BCnt* list, int onlyFirst, PieceItem** out);
// SegmentContoursDistance over the pieces ContoursToPieceItems made of the
// list once (under the same tolerances), for a caller that asks about the
// same contours again and again; the pieces' search marks are its own.
CONTOUR_API int SegmentPieceItemsDistance(double x1, double y1, double x2, double y2, PieceItem* items,
                                          double* dist);

#pragma once
#include "contour/export.h"
// Measuring, reversing, extents, frame moves and y-monotone pieces of
// element chains. A chain is passed as its first element; positions are arc
// lengths from the chain's first point (`cumLength`).
#include "contour/records.h"

CONTOUR_API double MeasureElements(BCntElement* chain);
// Turns the chain round: the points come in the reverse order, and each
// segment's words (kind, arc mark, centre, radius, segment links) go, the
// arc turned, to the element that now ends it; the new start ends none
// (kind 0, no arc). Turned twice, a chain holds every word again.
CONTOUR_API void ReverseElements(BCntElement** chain);
CONTOUR_API void ElementsExtents(const BCntElement* chain, double* xmin, double* ymin, double* xmax,
                     double* ymax);
CONTOUR_API void ContourListExtents(const BCnt* list, double* xmin, double* ymin, double* xmax,
                        double* ymax);
CONTOUR_API void ElementsToFrame(BCntElement* chain, double ox, double oy, double s, double c);
CONTOUR_API void ElementsFromFrame(BCntElement* chain, double ox, double oy, double s, double c);

CONTOUR_API int MonotonePieces(const BCntElement* chain, MonotoneNode** out);
// Appends the nodes of the stretch s1..s2 to the list (kept on failure).
CONTOUR_API int MonotonePiecesOfRange(const BCntElement* chain, double s1, double s2, MonotoneNode** list);
CONTOUR_API void FreeMonotoneNodes(MonotoneNode** list);
// Removes the contour's self-crossing loops and keeps the piece enclosing
// the largest area in its place: 0 (done or nothing to do), 1 out of
// memory, 2 no piece with an area.
CONTOUR_API int RemoveLoopsKeepLargest(BCnt* contour);
// Every self-crossing contour of the list is replaced by its simple loops and
// the traces across its crossings (new contours at the front of the list).
// 0, 1 out of memory, 10 Esc.
CONTOUR_API int RemoveContourLoops(BCnt** list);

#pragma once
// Small services on machining contour lists (BCnt heads with their element
// chains): extents, moving, turning, mirroring and numbering whole lists,
// joining open contours end to end and closing nearly closed ones, punch
// hits spaced along a contour and the test of a punch against them, and
// outlines built from numbers: the rounded rectangle of a punch, the side
// profile of a milling cutter and the preview of a lathe insert.
//
// The tolerance is the 2D tolerance (get_Zor_epsilon_2d). A head whose
// first-element link is null is empty; every operation leaves a head's
// last-element link on its chain's last element. The outline builders and
// SpacePointsAlongContour use the contour builder and leave its list
// empty; the contour they return is the caller's (FreeBCntList).
//
// Hit chains: a contour whose elements (kind 0) are hit positions; an
// element's id is its state: 0 free, 1 covered by a punch stroke, -1 just
// beyond a punch side.
#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

// Extents from the element points and the extreme points of arcs.
ZOR2D_API void UpdateBCntBox(BCnt* head);
ZOR2D_API void UpdateBCntListBoxes(BCnt* list);
ZOR2D_API void BCntListExtents(BCnt* list, double* xmin, double* xmax, double* ymin, double* ymax);

ZOR2D_API void TranslateElementChainXY(BCntElement* first, double dx, double dy);
ZOR2D_API void TranslateBCntListXY(BCnt* list, double dx, double dy);
ZOR2D_API void TranslateElementChain(BCntElement* first, double dx, double dy, double dz);
ZOR2D_API void TranslateBCntList(BCnt* list, double dx, double dy, double dz);
// Arc marks stay.
ZOR2D_API void RotateElementChain(BCntElement* first, double cx, double cy, double angle);
ZOR2D_API void RotateBCntList(BCnt* list, double cx, double cy, double angle);
// About the line through the two points; arc marks are negated.
ZOR2D_API void MirrorElementChain(BCntElement* first, double x1, double y1, double x2, double y2);
ZOR2D_API void MirrorBCntList(BCnt* list, double x1, double y1, double x2, double y2);

// The elements get the next counter values; the head's closed flag and
// last-element link are set from its chain.
ZOR2D_API void NumberElementChain(int* counter, BCntElement* first, BCnt* head);
ZOR2D_API void UpdateBCntClosedFlag(BCnt* head);
ZOR2D_API void ClearElementChainLengths(BCntElement* first);
ZOR2D_API void ClearBCntListLengths(BCnt* list);

// The chain of list B's first contour after that of list A's first contour;
// list B is consumed (null afterwards).
ZOR2D_API void AppendBCntChain(BCnt** a, BCnt** b);
// Joins two open contours whose ends meet within the gap: into A when A's
// last point meets B's first, else into B when B's last meets A's first;
// the emptied head stays in its list without elements. A contour whose own
// ends meet is only marked closed. 1 joined, 0 not.
ZOR2D_API int JoinOpenBCnts(BCnt* a, BCnt* b, double gap);
// Drops the contours that are empty after an update; every closed contour
// gets its nesting depth (id) and the contour directly around it (owner);
// then open contours and closed ones of even depth own their own region,
// with id 0. 0 done, nonzero when the depths could not be had.
int MarkBCntRegions(BCnt** list);
// The ends meet when their distance equals the difference of the cutter
// radii at their heights |z|.
ZOR2D_API int JoinOpenBCntsByCutterRadius(BCnt* a, BCnt* b, double gap);
// The ends meet on their second points within twice the tolerance.
ZOR2D_API int JoinOpenBCntsBySecondPoints(BCnt* a, BCnt* b);
// Close an open contour whose ends meet within twice the tolerance (on the
// second points, or on the points) with an element at the first point.
ZOR2D_API void CloseBCntBySecondPoints(BCnt* head);
ZOR2D_API void CloseBCntByPoints(BCnt* head);
ZOR2D_API void CloseBCntKeepSecondPoint(BCnt* head);

// Clockwise from the middle of the left side; null when too small or the
// radius does not fit (2 r above the width or the height).
ZOR2D_API BCnt* BuildRectangleBCnt(double cx, double cy, double width, double height, double r);
// The profile of a cutter standing on its tip at the origin.
ZOR2D_API BCnt* BuildCutterProfileBCnt(double height, double outerRadius, double bottomHalfWidth,
                                       double cornerRadius, double taperDegrees);
// The insert tip between its two edges; shape 0, 1 or 2, variant 0 or 1.
ZOR2D_API BCnt* BuildLatheInsertPreviewBCnt(double tipRadius, double edgeLength, double angle1,
                                            double angle2, double offsetX, double offsetY,
                                            int shape, int variant);

// Hits every `step` along the contour (corners kept); null for fewer than
// two elements. Sets the half step the near test reads.
ZOR2D_API BCnt* SpacePointsAlongContour(const BCnt* head, double step);
// 1 when (x, y) lies within distance + half a step of a stretch between
// two free hits, 0 not, -1 fewer than two hits. `mode` is not used.
ZOR2D_API int PointNearBCnt(const BCnt* hits, int mode, double distance, double x, double y);
// The number of hits on the outline of the punch (shape 1, a rectangle
// W x H with corner radius r at (px, py)), -1 as soon as a hit lies inside
// it; with mark set, the hits it covers get state 1 and those just beyond
// a side -1. 0 for another shape, -1 for an empty chain.
ZOR2D_API int MarkHitsInsideRect(int mark, BCnt* hits, int shape, double width, double height,
                                 double r, double px, double py);

}  // namespace zor2d

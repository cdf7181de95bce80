#pragma once
// Orientation, containment and mass properties of machining contours.
//
// A contour is read as the polygon through its element points (arcs by
// their chords). Locations: 1 inside, 0 on the boundary (within the 2D
// tolerance), -1 outside. The routines without a list argument work on the
// contour builder's list (bcnt_builder().head), whose contour ids are their
// positions and whose element ids run on across the list (NumberBCntList).
#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

// 1 counter-clockwise, -1 clockwise, 0 degenerate or no elements.
ZOR2D_API int BCntOrientation(const BCnt* contour);
// Absolute chord area; -1 for a contour without elements.
ZOR2D_API double BCntChordArea(const BCnt* contour);
// Reverses one contour in place: chain, arc records and element ids.
ZOR2D_API void ReverseBCnt(BCnt* contour);
ZOR2D_API void RenumberBCntElements(BCnt* contour);
ZOR2D_API void MakeBuilderBCntsCCW();
// 1 when the builder's list was not empty.
ZOR2D_API int ReverseBuilderBCnts();
// Outer contours (even nesting depth) counter-clockwise, islands clockwise.
// 1 done, 0 for an empty list or when the work arrays cannot be had.
ZOR2D_API int OrientOutersAndIslands(BCnt* list);
ZOR2D_API void FreeOrientationArrays();

ZOR2D_API int LocatePointInBCnt(double x, double y, const BCnt* contour);
// The location in `outer` of the first element point of `inner` that does
// not lie on its boundary; 0 when every point does.
ZOR2D_API int LocateBCntInBCnt(const BCnt* inner, const BCnt* outer);
// 1 inside or on the chain, 0 outside.
ZOR2D_API int PointInElementChain(double x, double y, const BCntElement* chain);
ZOR2D_API int LocatePointInPassQuad(double x, double y, const double xs[5], const double ys[5]);
ZOR2D_API int LocatePointInPassSector(double x, double y, const double xs[4], const double ys[4]);
// 1 when every element point of `inner` lies inside or on `outer`. Neither
// contour is changed.
ZOR2D_API int BCntInsideBCnt(const BCnt* inner, const BCnt* outer);
// 1 when the segment crosses or touches an element of the chain after
// `first`; the first such point is left as the pick state's nearest point.
ZOR2D_API int SegmentCrossesElements(double x1, double y1, double x2, double y2,
                                     const BCntElement* first);

struct MassProperties2D {
  double area, perimeter, momentX, momentY, centroidX, centroidY;
};
// Over the builder's list: 1 with the values set; 0 after error 815 for a
// list mixing open and closed contours, or for a closed list of no area
// and no length.
ZOR2D_API int ContourListMassProperties(MassProperties2D* out);

// Numbers the contours 0, 1, ... and their elements on across the list, and
// sets each closed flag (first and last point within the 2D tolerance).
ZOR2D_API void NumberBCntList(BCnt* list);

}  // namespace zor2d

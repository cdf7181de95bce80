#pragma once
#include "contour/export.h"
// Links between contours, joining of open contours that come near each
// other, and small utilities of offset results.
//
// Results: 0 done, 1 out of memory (what was built is freed and the input
// list stays as it was before the failing step), unless said otherwise.
#include "contour/records.h"

// Looks for a link from an end P of chain A to chain B (to its end T, or to
// a point on it). `kind`: 0 no link, 1 to a point of B (`position` its
// position on B), 2 to T (`position` T's position). `link` receives the
// intermediate points of the link as line elements; the caller draws the
// link from P through them. Modes 1 to 4 extend an end along a direction:
// 1 the chain's tangent turned by the angle, 2 the absolute angle, 3 and 4
// the same reflected through the end point; 0 no extension.
CONTOUR_API int LinkContours(int* kind, double* position, BCntElement** link, int modeA, double lengthA,
                 double angleA, int fromEnd, BCntElement* chainA, int modeB, double lengthB,
                 double angleB, int toEnd, BCntElement* chainB);

// Joins open contours of the list whose end comes within `gap` of another
// contour, as long as some join makes a contour longer by more than the gap.
// `tolerance` is the distance within which two contours count as running
// together at a join.
CONTOUR_API int JoinOpenContours(BCnt** list, double gap, double tolerance);
// As JoinOpenContours, keeping of the other contour the longer part.
CONTOUR_API int JoinOpenContoursAnywhere(BCnt** list, double gap, double tolerance);
// Splits every open contour whose end comes back within `gap` of its own
// first half into a closed loop and an open tail.
CONTOUR_API int CloseNearlyClosedContours(BCnt** list, double gap);
CONTOUR_API int SplitNearlyClosedContour(const BCnt* contour, double gap, BCnt** out);
// The length along which B (walked from position s towards e) and A (walked
// from its start) stay within d of each other.
CONTOUR_API double CloseRunLength(double d, const BCnt* a, const BCntElement* b, double s, double e);

// Makes the point at position d of a closed contour its new start (when d
// lies at least tolAccuracy inside both ends) and shifts the positions on
// it that the crossing list holds to match. 0, or 1 when the restart fails.
CONTOUR_API int RestartKeepCrossings(BCnt* contour, double d, CrossNode* list);

// Refines the positions of a crossing of two element chains (as
// CrossElementChains makes them) from the two elements that hold it.
CONTOUR_API CrossNode* RefineCrossNode(CrossNode* node);

// Straightens the rounded caps that offset results carry around the ends of
// open source contours.
CONTOUR_API void OffsetIIStraightenCaps(const BCnt* sources, BCnt* results);

// Appends a binary dump of the list to `path` (the first call of a process
// starts the file afresh). `number` receives the running dump number.
// 0 done, 1 the file cannot be opened, 2 the file header, 3 a contour, 4 an
// element could not be written.
CONTOUR_API int WriteContourDump(const char* path, const BCnt* list, int* number);

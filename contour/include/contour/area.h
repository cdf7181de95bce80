#pragma once
// Areas enclosed by contours. The signed area term of a piece is the
// integral of (y - yref) dx along it: minus the enclosed area for a closed
// chain run counter-clockwise, plus the area for one run clockwise.
#include "contour/records.h"

double PieceSignedArea(const BCntElement* chain, double s1, double s2, double yref);
// The same, its positions searched from `hint`, an element of the chain near s1
// (null: its start); the answer does not depend on the hint.
double PieceSignedAreaFrom(const BCntElement* chain, const BCntElement* hint, double s1,
                           double s2, double yref);
void ContourAreaCentroid(const BCnt* head, double* area, double* cx, double* cy, double* iy,
                         double* ix);
// The area ContourAreaCentroid gives, to the bit, without the moments it
// takes besides.
double ContourArea(const BCnt* head);
// 1 counter-clockwise, -1 clockwise, 0 degenerate. Refreshes `prev` and
// `cumLength` of the chain.
int ContourOrientation(BCntElement* chain);
// ContourOrientation, the chain's lengths left as they stand where its sign
// is sure without them, the chain has two segments or more and its points
// lie more than twice the accuracy apart across or up (so that normalizing
// it, either way round, measures it all again): *measured tells whether it
// was measured. Refreshes `prev` either way.
int ContourOrientationLeavingLengths(BCntElement* chain, bool* measured);
void FilterContours(BCnt** list, double minOpen, double minClosed, double minArea,
                    double minRatio);
// FilterContours for contours each standing as the last UpdateBCnt (or
// UpdateMeasuredBCnt) under the tolerances in force left it: one that
// normalizing would leave as it stands keeps its lengths, closed flag and
// extents.
void FilterMeasuredContours(BCnt** list, double minOpen, double minClosed, double minArea,
                            double minRatio);

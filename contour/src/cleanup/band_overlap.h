#pragma once
// Band overlaps of element pairs: the part of a tested element that runs
// within half-width w of a band element (a segment, or an arc given by its
// start point and element), and removal of short elements from a chain.
// Ranges are (smaller, larger) positions along each element from its start.
#include "contour/records.h"

int BandOverlapLineLine(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                        double b2x, double b2y, double w, double rangeA[2], double rangeB[2]);
int BandOverlapLineArc(double a1x, double a1y, double a2x, double a2y, double sx, double sy,
                       double ex, double ey, const BCntElement* arc, double w, double rangeA[2],
                       double rangeB[2]);
int BandOverlapArcLine(double sx, double sy, double ex, double ey, const BCntElement* arc,
                       double a1x, double a1y, double a2x, double a2y, double w,
                       double rangeA[2], double rangeB[2]);
int BandOverlapArcArc(double s1x, double s1y, double e1x, double e1y, const BCntElement* arc1,
                      double s2x, double s2y, double e2x, double e2y, const BCntElement* arc2,
                      double w, double rangeA[2], double rangeB[2]);
// Cuts out every element not longer than the limit by extending its
// neighbours to their crossing. Works at its own accuracy, restored after.
void CutShortElements(BCntElement* first, double limit);

#pragma once
#include "contour/export.h"
// Regions: an outer contour with its islands and its place in a nesting.
// A region list owns its records and their contours.
#include "contour/records.h"

CONTOUR_API int AddBCntRegion(BCntRegion** cursor, int level, BCnt* outer, BCnt* islands,
                  BCntRegion* enclosing, BCnt* hole);
CONTOUR_API void FreeBCntRegions(BCntRegion** list);
CONTOUR_API int CloneRegion(const BCntRegion* region, BCntRegion** out);
CONTOUR_API int CloneRegionList(const BCntRegion* list, BCntRegion** out);
CONTOUR_API void ReplaceRegionLinks(BCntRegion* list, const BCntRegion* oldEnclosing, const BCnt* oldHole,
                        BCntRegion* newEnclosing, BCnt* newHole);
CONTOUR_API void FilterRegions(BCntRegion** list, double minLength, double minArea, double minRatio);
// Groups the closed contours of the list into regions by nesting (innermost
// first). The contour list is consumed. With a counter >= 0 the elements of
// each contour are numbered with the next counter value.
CONTOUR_API int MakeBCntRegions(BCnt** contours, int* counter, BCntRegion** out);
CONTOUR_API int MakeSingleRegions(BCnt** contours, int* counter, BCntRegion** out);
CONTOUR_API void FlattenRegions(BCntRegion** list, BCnt** out);
CONTOUR_API int RegionsToContourList(const BCntRegion* list, BCnt** out);
CONTOUR_API int PointInRegion(double x, double y, const BCntRegion* region);
CONTOUR_API int ClassifyPointRegion(double x, double y, const BCntRegion* region, BCnt** contour);
CONTOUR_API int PointInRegionList(double x, double y, const BCntRegion* list);
CONTOUR_API int FindRegionOfPoint(double x, double y, BCntRegion* list, BCntRegion** region, BCnt** contour);
CONTOUR_API void OrientRegions(int mode, BCntRegion* list);
CONTOUR_API void RemoveRegion(BCntRegion* region, BCntRegion** list);
CONTOUR_API int NegateRegions(BCntRegion** list);

#pragma once
// Regions: an outer contour with its islands and its place in a nesting.
// A region list owns its records and their contours.
#include "contour/records.h"

int AddBCntRegion(BCntRegion** cursor, int level, BCnt* outer, BCnt* islands,
                  BCntRegion* enclosing, BCnt* hole);
void FreeBCntRegions(BCntRegion** list);
int CloneRegion(const BCntRegion* region, BCntRegion** out);
int CloneRegionList(const BCntRegion* list, BCntRegion** out);
void ReplaceRegionLinks(BCntRegion* list, const BCntRegion* oldEnclosing, const BCnt* oldHole,
                        BCntRegion* newEnclosing, BCnt* newHole);
void FilterRegions(BCntRegion** list, double minLength, double minArea, double minRatio);
// Groups the closed contours of the list into regions by nesting (innermost
// first). The contour list is consumed. With a counter >= 0 the elements of
// each contour are numbered with the next counter value.
int MakeBCntRegions(BCnt** contours, int* counter, BCntRegion** out);
int MakeSingleRegions(BCnt** contours, int* counter, BCntRegion** out);
void FlattenRegions(BCntRegion** list, BCnt** out);
int RegionsToContourList(const BCntRegion* list, BCnt** out);
int PointInRegion(double x, double y, const BCntRegion* region);
int ClassifyPointRegion(double x, double y, const BCntRegion* region, BCnt** contour);
int PointInRegionList(double x, double y, const BCntRegion* list);
int FindRegionOfPoint(double x, double y, BCntRegion* list, BCntRegion** region, BCnt** contour);
void OrientRegions(int mode, BCntRegion* list);
// The same rule applied to the contour that target() gives for each outer
// contour and island (skipped when null).
void OrientRegionsBy(int mode, BCntRegion* list, BCnt* (*target)(BCnt* contour));
void RemoveRegion(BCntRegion* region, BCntRegion** list);
int NegateRegions(BCntRegion** list);

#pragma once
// Whether a straight segment runs along a polyline within a tolerance, and
// which part of the segment is covered: the step by which two surface
// boundaries are followed where they run together.
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// How far segment B0-B1 lies from segment A0-A1 where they overlap; s <= t
// give the overlap as parameters on A (A0 + s (A1 - A0)).
double SegmentOverlapDistance(Point3d A0, Point3d A1, Point3d B0, Point3d B1, double* s, double* t);
// The run of consecutive segments of the line or polyline B within tol of
// segment A0-A1. mode 1 searches the whole polyline; mode 0 continues from
// the indices the previous call left (lower: one past the lowest matched
// segment, upper: the highest). On success p1, p2 are the covered ends on
// A, the indices are updated, distance is 0.1 tol and 1 is returned; else
// 0 (distance: the smallest distance measured by a first search).
int MatchSegmentToPolyline(Point3d A0, Point3d A1, Obj3D* B, double tol, int mode, Point3d* p1, Point3d* p2,
                           int* lower, int* upper, double* distance);
// Distance from P to the line through L0 and L1; t the parameter of the
// foot, -1 for a degenerate line.
double DistanceToLine3D(Point3d P, Point3d L0, Point3d L1, double* t);

}  // extern "C"

#pragma once
// Small entity and point operations of the fillet engine: conversions in
// place through an entity reference, joining two polylines, a circular
// arc through three points as a spline, and the point-to-chain distance
// tests that ask whether a point lies on a traced chain.
#include <vector>

#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::modelling {

// ---- Entity references: a variable holding an entity or none ----
// Deletes the entity, when there is one, and clears the reference.
void DeleteEntityRef(Obj3D** ref);
// The chain becomes a polyline in the reference (the chain is deleted);
// the new entity or none.
Obj3D* ChainToPolylineInPlace(Obj3D** ref);
// A line, polyline or spline becomes a point chain with its points in the
// reference (the old entity is deleted); the new chain or none.
Obj3D* CurveToChainInPlace(Obj3D** ref);
// The point array of a spline or polyline with point data: 1, else 0.
int CurvePointArray(Obj3D* entity, Point3d** points, int* count);
// A new polyline: the points of a, then those of b without its first
// (na + nb - 1 points); a and b are deleted. None, and nothing deleted,
// when either has no points or the polyline cannot be made.
Obj3D* JoinPolylinePair(Obj3D* a, Obj3D* b);
Point3d PointFromCoords(double x, double y, double z);
void CopyPoint(Point3d* to, const Point3d* from);
// The circular arc from points[0] through points[1] to points[2] as a
// spline of `spans` cubic spans (0: chosen from the sweep, at most 12);
// none when the points are collinear. The caller's points are not changed.
Obj3D* ArcCurveThroughPoints(const Point3d points[3], int spans);
// The control points of that arc appended to ctrl (3 x spans + 1 of them);
// false, and nothing appended, when the points are collinear.
bool ArcControlPoints(const Point3d points[3], int spans, std::vector<Point3d>* ctrl);
// A new spline entity with the given control points and its extent.
Obj3D* SplineFromControlPoints(const Point3d* ctrl, int count);

// ---- Point-to-chain distances ----
// The distance of P from the segment AB when below d, else d.
double PointChordDistance(Point3d A, Point3d B, Point3d P, double d);
// 1 when P lies closer than e to a segment of the point chain, else 0
// (also for a chain without points or of one point).
int PointNearChain(Point3d P, Obj3D* chain, double e);

}  // namespace zor::modelling

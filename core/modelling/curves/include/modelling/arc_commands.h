#pragma once
// Circular arcs and circles in space. The model has no circle entity: an
// arc is a spline whose cubic Bezier spans approximate it.
#include "model/entity_data.h"

extern "C" {

// The 3n + 1 control points (X, Y: at least 37 each) of the arc about
// (cx, cy) from (sx, sy) sweeping the signed angle (radians, positive
// counter-clockwise) as n spans (0: one span per twelfth of a turn begun,
// at most 12). The span count; 0 for a sweep below 2^-23.
int ArcToBezierSpans(double cx, double cy, double sx, double sy, double angle, double* X, double* Y, int n);
int ArcToBezier(double cx, double cy, double sx, double sy, double angle, double* X, double* Y);
// The arc's spline (pending) in a coordinate plane (0 XY, 1 XZ, 2 YZ; the
// in-plane coordinates (a, b) and w the third: (a, b, w), (a, w, b),
// (w, a, b)). Null for no sweep or when making it fails.
Obj3D* ArcSplineEntity(const double centre[2], const double start[2], double sweep, int plane, double w);
// The arc from the first point through the second to the third, and the
// full circle through the three (pending splines); null when the points
// are collinear. The points are the caller's and stay as they are.
Obj3D* Arc3DThrough3Points(const double p1[3], const double p2[3], const double p3[3]);
Obj3D* Circle3DThrough3Points(const double p1[3], const double p2[3], const double p3[3]);
// The centre and radius of the circle through three points in space; 0
// when they are collinear.
int CircleThrough3Points(const double p1[3], const double p2[3], const double p3[3], double centre[3],
                         double* radius);
// The arc through three points (nine doubles) in a plane parallel to XY,
// at the first point's z; null when they are collinear.
Obj3D* ArcFrom3PointRecord(const double points[9]);
// Arcs (variant 0) or circles (1) through points given three at a time
// (prompts 618, 619, 620; take back removes the last point, and the curve
// it completed); the curves are committed when the input ends, each in
// its own undo step. Always 0.
int CirclesOrArcsThroughPoints(int variant);
// A circle about a given centre (prompt 622) with the radius of dialog 621
// (remembered, 10 at first) in the work plane. 1 when made, else 0.
int CircleCentreRadius();

}  // extern "C"

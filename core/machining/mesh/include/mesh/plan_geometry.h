#pragma once
// Small geometry of the height queries and the pass engines, mostly in
// plan (x and y): point in polygon, distances to segments and polygon
// sides, the arc through three points and the ray across a polygon side,
// with the tolerances the contact computations share.
#include "mesh/mesh_point.h"

namespace zor::mesh {

// Horizontal normal length, vertical normal part, edge length and
// point-in-polygon distances of the contact computations.
constexpr double kContactEps = 1e-11;
// The smallest negative slope accepted at the start of an edge bracket.
constexpr double kSlopeEps = kContactEps * 0.001;
// Single-precision epsilon: degenerate lengths and heights.
constexpr double kTinyLength = 1.1920928955078125e-7;
// Double-precision epsilon: degenerate segments of the distance helpers.
constexpr double kDoubleEps = 2.220446049250313e-16;

// 1 inside, 0 on a vertex or a side (within kContactEps), -1 outside; only
// x and y of the n points are used.
int PointInPolygon2D(double x, double y, const MeshPoint* pts, int n);

// Distance from P to the segment AB in space.
double SegmentDistance3D(double ax, double ay, double az, double bx, double by, double bz, double px, double py,
                         double pz);

// Smallest plan distance from (x, y) to the sides of the closed polygon
// (the closing side from pts[0] to pts[n - 1]); 1e12 without sides.
double PolygonDistance2D(int n, const MeshPoint* pts, double x, double y);

// The arc in plan from A through B to C, cut into chords whose sagitta
// stays within tol: centre (z of A), radius, start angle, angle step and
// step count. 0 when the points are collinear or the radius is below tol
// (the radius is still written).
int ArcThroughThreePoints(const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, double tol, MeshPoint* centre,
                          double* radius, double* startAngle, double* angleStep, int* steps);

// Where the ray from P through A meets the line of the side B-C, in plan:
// P + s (A - P) = B + t (C - B). 0 when they are parallel.
int RayEdgeIntersect2D(const MeshPoint& p, const MeshPoint& a, const MeshPoint& b, const MeshPoint& c, double* s,
                       double* t);

// The polygon side nearest to (x, y) in plan: its index (n - 1 for the
// closing side, measured from pts[0] to pts[n - 1]) and the parameter of
// the nearest point on it; result the distance (1e12 without sides).
double NearestPolygonEdge2D(int n, const MeshPoint* pts, double x, double y, int* side, double* t);

}  // namespace zor::mesh

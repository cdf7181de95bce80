#pragma once
// Curves and surfaces of known shape for the evaluation tests.
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/surface_eval.h"
#include "model_fixture.h"

namespace zor::model::test {

// A spline entity with the given control points (3k + 1).
Obj3D* make_spline(const std::vector<Point3d>& points);
// A curve record of the points (not on any list).
CurveRecord* record_of(const std::vector<Point3d>& points);
// The control points of a straight spline from a to b with k spans (at
// equal steps), and a record of them.
std::vector<Point3d> straight_points(Point3d a, Point3d b, int k = 1);
CurveRecord* straight_record(Point3d a, Point3d b, int k = 1);
// A ruled surface entity between two straight splines: the plane z = 0 over
// [0, width] x [0, depth] (u along x, v along y).
Obj3D* make_plane(double width, double depth, double offset = 0);
// A surface of revolution: the cylinder of radius r about the z axis,
// height h, u along the axis, v around it (sweep 2 pi).
Obj3D* make_cylinder(double r, double h);
// Surface data of an entity.
inline SurfaceData* data_of(Obj3D* e) { return SurfaceOf(e); }

inline double dist(Point3d a, Point3d b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
inline double dist(const double* a, Point3d b) { return dist(Point3d{a[0], a[1], a[2]}, b); }

// Point, first and second derivatives of a surface at (u, v).
struct SurfacePoint {
  double P[3] = {}, Su[3] = {}, Sv[3] = {}, Suu[3] = {}, Svv[3] = {}, Suv[3] = {};
};
SurfacePoint query(const SurfaceData* s, double u, double v);

}  // namespace zor::model::test

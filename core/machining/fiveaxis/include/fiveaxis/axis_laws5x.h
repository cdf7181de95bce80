#pragma once
#include "model/entity_data.h"
#include "model/obj3d.h"
// Tool axes of the 5-axis strategies: a direction turned by the angles
// that two law graphs give for a position along the guide, in a frame of
// three lines or of a surface's own directions at a point.

namespace zor::fiveaxis {

// v turned about the unit direction of axis by degrees (right-handed).
Point3d rotated(const Point3d& v, const Point3d& axis, double degrees);

// The angle (y) of a law graph at x = 100 position: the curve parameter
// where x is met within 0.001 is found by bisection (the graph's x grows
// from 0 to 100 along it), bounded in steps and kept in [0, 1]. 0 without
// a graph.
double law_angle(Obj3D* law, double position);

// Direction codes of a surface frame: 30 / -30 the normal, 10 / -10 the u
// derivative, 20 / -20 the v derivative (all unit). Another code: false.
bool frame_direction(const SurfaceData* s, double u, double v, double code, Point3d& out);

// The axis of a frame of lines: F1 turned by law 2's angle about F2, then
// by law 1's angle about F3 (a missing law turns nothing).
Point3d axis_by_laws(double position, Obj3D* law1, Obj3D* law2, const Point3d& f1, const Point3d& f2,
                     const Point3d& f3);
// The axis in a surface's frame at (u, v): the base code's direction
// turned by law 1's angle about code 1's direction, then by law 2's angle
// about code 2's; a code that selects nothing skips its turn. (0, 0, 1)
// without a surface.
Point3d axis_by_laws_at_uv(double position, Obj3D* law1, Obj3D* law2, double code1, double code2, double base,
                           const SurfaceData* s, double u, double v);
// The same at the foot of P on the surface.
Point3d axis_by_laws_at_point(double position, Obj3D* law1, Obj3D* law2, double code1, double code2, double base,
                              const SurfaceData* s, const double P[3]);

}  // namespace zor::fiveaxis

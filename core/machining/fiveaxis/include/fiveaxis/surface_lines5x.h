#pragma once
#include "model/entity_data.h"
#include "model/obj3d.h"
// Curves and copies the 5-axis strategies make of a surface: a spline
// along one of its parameter lines, and a copy offset along its normal.

namespace zor::fiveaxis {

// A new spline (pending) along the parameter line of direction 0 (along u,
// at v = fixed x the v range) or 1 (along v, at u = fixed x the u range),
// from the fraction `from` to the fraction `to` of the running range, a
// point at least every step of length. from = to = 0: the whole line;
// from = to otherwise: once round; backwards when to < from. Null for a
// line of no length, a step that is not positive, or when memory runs out.
Obj3D* surface_iso_curve(Obj3D* surface, int direction, double fixed, double from, double to, double step);

// A deep copy (pending) of the surface that evaluates every point moved d
// along its unit normal, its display lines rebuilt; null on failure.
Obj3D* offset_surface_copy(Obj3D* surface, double d);

}  // namespace zor::fiveaxis

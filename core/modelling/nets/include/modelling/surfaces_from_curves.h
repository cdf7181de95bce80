#pragma once
// Surfaces built from curve entities: the ruled surface between two curves
// and the surface of revolution of a profile about an axis. Both take over
// the curve records of the curves they are given and delete those curves,
// so callers hand them splines of their own (never the user's curves). The
// new surfaces are pending; committing them is the caller's business.
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// The ruled surface between splines a and b (u along both, v from a to b),
// or null when a curve is missing or the wireframe cannot be built.
Obj3D* RuledSurface(Obj3D* a, Obj3D* b);
// The profile spline turned about the axis from axis[0..2] to axis[3..5] by
// angle radians (held within [-2 pi, 2 pi]); null on failure.
Obj3D* RevolvedSurface(Obj3D* profile, const double axis[6], double angle);
// The Bezier net surface through the curves of both lists (at least two in
// each); null when a list is too short, the net computation is cancelled or
// fails (after message 513 when the curves form no net).
Obj3D* NetSurface(EntListNode* first, EntListNode* second);

}  // extern "C"

namespace zor::modelling {
// Moves the curve record out of a curve entity (for a surface to own) and
// deletes the emptied entity.
CurveRecord* take_curve_record(Obj3D* curve);
// Gives the surface entity the Bezier patch grid of nu x nv control points
// (net, malloc'ed, taken over; point (i, j) at i nv + j), its wireframe and
// its extent; 0 when the wireframe cannot be built.
int SetBezierNetSurface(Obj3D* surface, int nu, int nv, double* net);
}  // namespace zor::modelling

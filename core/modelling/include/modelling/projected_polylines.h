#pragma once
// A curve mapped vertex by vertex onto a surface by nearest points: the
// polyline of surface points and its twin in the parameter plane, which the
// system keeps as a curve on the surface or a trimming curve; and the
// entity-level form that clips the result to a trimmed surface's region.
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// New pending polyline of the surface points under the curve's vertices (a
// spline is replaced by its polyline within the global tolerance first), or
// null when fewer than 2 points result. With uv_out, *uv_out receives the
// polyline of the same points as (u, v, 0); a closed curve closes both
// exactly and its parameter polyline starts after its seam crossing.
Obj3D* giProjectCurves(const SurfaceData* surface, Obj3D* curve, Obj3D** uv_out);

// The projection command's entry: the list of new curve entities of the
// curve's image on the surface entity, cut to the trimmed region when the
// surface is trimmed; empty when there is none or the arguments are of the
// wrong kinds (reported).
EntListNode* giProjectCurveEntity(Obj3D* surface, Obj3D* curve);

}  // extern "C"

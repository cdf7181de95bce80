#pragma once
// Points where a curve meets a surface, found by Newton iteration from
// many starts spread over the surface and the curve.
#include "model/ent_list.h"
#include "model/obj3d.h"

extern "C" {

// Commits a point entity at every point where the curve (spline, line or
// polyline) meets the surface, all in one undo step, and returns the list
// of them (newest first; null when there are none). Points closer than
// sqrt(0.5) at the tolerance 0.05 (the radius scales with the tolerance)
// count as one. Esc ends the search keeping the points found.
EntListNode* IntersectCurveSurface(Obj3D* surface, Obj3D* curve);

}  // extern "C"

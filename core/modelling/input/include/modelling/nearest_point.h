#pragma once
// The nearest point of an entity to a point in space.
#include "model/obj3d.h"

extern "C" {

// 1 with the nearest point, by type: a point entity its point; a line or
// polyline by its segments, t = segment index + fraction; a spline exactly
// (NearestPointOnSpline), t in span units; a surface the foot the
// projection engine finds (full search, trimming loops respected), (u, v)
// in (t, t2); a shell the foot on its nearest surface. A shell without a
// foot: 0, outputs 0. Other types (texts, point chains, ...): 1 with the
// outputs 0, so script callers go on with the origin.
int NearestPointOnEntity(const double p[3], Obj3D* entity, double out[3], double* t, double* t2);

}  // extern "C"

#pragma once
// Curves mapped onto a surface they lie on or near, as a polyline of
// surface points and, on request, the same curve in the surface's
// parameter plane (points (u, v, 0)), for curves on surfaces and trimming
// curves. The curve is cut into runs where its image meets a seam of a
// closed surface or a collapsed edge (a pole), each run is projected by
// the polyline walk without crossing such a place, and the runs are
// joined again; a closed curve's parameter curve starts after its seam.
//
// Checks report through the kernel assertion (unit "PROJCRV") and go on.
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// A new pending polyline of surface points (null when the image has fewer
// than 2 points or the curve is no spline, line, polyline or chain);
// *uv_out, when asked for, the pending parameter polyline.
Obj3D* giProjectCurves(const SurfaceData* surface, Obj3D* curve, Obj3D** uv_out);
// The projection command's entry: the image of the curve on the surface
// entity, cut to its trimmed region when it is trimmed; a list of the new
// pending polylines (empty when there is none).
EntListNode* giProjectCurveEntity(Obj3D* surface, Obj3D* curve);
// (u, v) lies on a boundary of the domain whose surface point belongs to
// another boundary point too (returned in the twins): 1, else 0.
int OnBound(const SurfaceData* s, double u, double v, double* u_twin, double* v_twin);
int IsCoincidentBounds(const SurfaceData* s, double u, double v, double* u_twin, double* v_twin);
// A point of side 1 (u = 0), 2 (u = u max), 3 (v = 0) or 4 (v = v max)
// that maps to P within the global tolerance and is not (u, v): 1.
int FindCoincidentOnSide(const SurfaceData* s, const double P[3], int side, double u, double v, double* u_twin,
                         double* v_twin);
// (u, v) lies on a collapsed boundary edge.
int OnDegenerateEdge(const SurfaceData* s, double u, double v);

}  // extern "C"

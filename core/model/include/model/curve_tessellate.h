#pragma once
// Splines as point sequences within a chord tolerance, and the display
// meshes of surfaces and shells.
#include "base/export.h"
#include "model/obj3d.h"

extern "C" {

// Called once per point; returns 1 to go on, anything else to stop.
typedef int (*PointSink)(void* target, double x, double y, double z);

// Points of a spline (mapped onto its carrier surface) whose chords deviate
// from the curve by at most the tolerance; every knot is among them.
// 1 when all points were delivered; 0 for a missing entity, a refusing sink
// or Esc (the points so far stay with the target).
ZOR3D_API int curve_tessellate(Obj3D* spline, void* target, double tolerance, PointSink sink);
// A new polyline through the tessellation points, or null.
Obj3D* Obj3D_ToPolylineTol(Obj3D* spline, double tolerance);
// The same with the global tolerance.
Obj3D* Obj3D_ToPolylineDefTol(Obj3D* spline);

// ---- Display meshes of surfaces and shells ----
// 1 when the entity has a mesh after the call (built now when it had none;
// a mesh present is kept whatever the accuracy); error 302 and 0 for other
// types.
ZOR3D_API int Obj3D_GetMesh(Obj3D* entity, double accuracy);
// Builds a new mesh outside the display lock and swaps it in (deleting the
// old one); on failure the old mesh stays and the result is 0.
int Obj3D_RebuildMesh(Obj3D* entity, double accuracy);
// Deletes the entity's mesh and empties its slot.
void Obj3D_FreeMesh(Obj3D* entity);
// A new mesh of that one entity, or null.
void* EntityMesh_Build(Obj3D* entity, double accuracy);

}  // extern "C"

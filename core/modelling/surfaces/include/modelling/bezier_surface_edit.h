#pragma once
// Bezier-patch surfaces (a grid of cubic Bezier control points) extended
// across one side by a further row of patches, and converted into the
// equal cubic NURBS surface.
#include "model/entity_data.h"

extern "C" {

// A spline entity (pending, drawn) whose control points are the n points
// (three doubles each); n must be 3k + 1 with k >= 1. Null otherwise or
// when making the entity fails.
Obj3D* SplineFromPointRow(const double* points, int n);
// Fills the three new rows or columns of the grid of `to` beyond the side
// of `from` (0 v = 0, 1 u = 0, 2 v = v_max, 3 u = u_max): every boundary
// row of patches continues by one cubic patch of about len along it. The
// old grid must already be copied into `to`. 1 done; 0 after a report.
int ExtendGridSide(const SurfaceData* from, SurfaceData* to, int side, double len);
// Operation 8 of the curve panel: a picked Bezier-patch surface extended
// across the side the person confirms by the length given; the new surface
// is committed under undo and the picked one stays. 1 when a surface was
// made, else 0.
int giExtendSurfaceSide();
// A new NURBS surface entity (pending) equal to the Bezier-patch surface,
// with its curves carried onto the unit parameter square. Null after a
// report when the entity is no Bezier-patch surface or a step failed.
Obj3D* giBezierToNurbsSurface(Obj3D* surface);
// Operation 6 of the curve panel: a picked Bezier-patch surface converted
// and the result committed under undo; the picked one stays. 1 when a
// surface was made, else 0.
int BezierSurfaceToNurbs();

}  // extern "C"

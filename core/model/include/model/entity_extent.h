#pragma once
// Extents of entities and of the scene: axis-parallel boxes of the geometry
// (sampled curve points, a surface's display points), in model coordinates
// or rotated into the arbitrary view.
#include "model/obj3d.h"

extern "C" {

// The entity's own extent, in model coordinates.
void Obj3D_UpdateExtent(Obj3D* entity);
// 1 with the box written; 0 (box unchanged) without type data, for a curve
// lying on a surface without a carrier, or without points.
int Obj3D_GetExtent(Obj3D* entity, double min[3], double max[3], int in_view);
void ExtentAddPoint(double min[3], double max[3], const double point[3]);
// The box of a surface entity's display points; unchanged when it has none.
void SurfaceExtent(Obj3D* surface, double min[3], double max[3], int in_view);
// The box of every shown entity (and the shown stock block); a box without
// size grows by 100 in each coordinate.
void ComputeSceneExtents(double min[3], double max[3], int in_view);
// As above, rotated when the current view is the arbitrary view.
void GetSceneExtents(double min[3], double max[3]);

}  // extern "C"

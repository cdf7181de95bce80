#pragma once
// A surface filling a boundary curve: a flat square trimmed by the curve
// when the curve lies in a plane, else a net of four arcs of the curve.
#include "model/obj3d.h"

extern "C" {

// Operation 17 of the surfaces panel: 1 surface made and committed, 0
// stopped or failed.
int SurfaceFromBoundary();
// The net surface of four sides (a and b opposite, c and d the others),
// or null.
Obj3D* FourSidedNetSurface(Obj3D* a, Obj3D* b, Obj3D* c, Obj3D* d);
// Trims the planar ruled square by the boundary curve lying in its plane;
// 1 when trimmed.
int TrimSquareByBoundary(Obj3D* square, Obj3D* boundary);

}  // extern "C"

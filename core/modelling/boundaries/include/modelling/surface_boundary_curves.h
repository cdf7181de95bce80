#pragma once
// Curves along a surface's parameter plane: the spline that follows the
// image of a straight parameter line, and the boundary curves of surfaces
// (the four edges of an untrimmed one, the trimming loops of a trimmed one).
#include "model/obj3d.h"

extern "C" {

// A spline within the global tolerance of the image of the parameter line
// from (us, vs) to (ue, ve), pending with its extent; null for equal ends.
Obj3D* SurfaceUVLine(Obj3D* surface, double us, double vs, double ue, double ve);
// Commits the curves of every trimming loop of the surface into the open
// undo step, joined while they turn by less than the angle tolerance.
int TrimLoopCurves(Obj3D* surface);
// Boundary curves of a selected group of surfaces and shells, in one undo
// step: 1 after a group, 0 when the selection was cancelled.
int SurfaceBoundaryCurves();

}  // extern "C"

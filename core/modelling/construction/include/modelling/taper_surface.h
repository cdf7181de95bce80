#pragma once
// Tapered surfaces: ruled surfaces of a given length hanging against the
// work view's axis from the slope lines of a surface (continuing it
// downhill) or from a curve at a taper angle; each committed with its own
// undo step.
#include "model/obj3d.h"

extern "C" {

// Operation 12 of the surfaces panel: a picked surface runs the slope
// variant, the right button the curve variant. 1 made, 0 stopped.
int TaperSurface();
int TaperFromSurfaceSlope(Obj3D* surface);
int TaperFromCurve();
// The profile pairs (two pending splines) of the variants; 1 when both
// were made.
int SlopeTaperProfiles(Obj3D* surface, Obj3D* curve, const double D[3], double length, double side, Obj3D* profile[2]);
int CurveTaperProfiles(Obj3D* curve, const double D[3], double length, double side, double angle, Obj3D* profile[2]);

}  // extern "C"

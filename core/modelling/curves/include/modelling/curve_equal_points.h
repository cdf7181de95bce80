#pragma once
// Points equally spaced by arc length along a curve, and the point the APT
// program library asks the person for.
#include "base/export.h"
#include "model/entity_data.h"

extern "C" {

// n normalised parameters (0 .. 1, n >= 2) of points equally spaced by arc
// length from the curve's start to its end: splines by their span lengths,
// lines, polylines and point chains by their chords. 1, or 0 (message 201)
// when memory runs out or the entity is no curve.
int CurveEqualParams(Obj3D* curve, int n, double* t);
// The points of those parameters into x, y, z (n each); 1, else 0.
int CurveEqualPoints(Obj3D* curve, int n, double* x, double* y, double* z);
// Asks for a point with the prompt and has it confirmed: 1 with the point
// (its marker stays pending until the command ends); below 1 as answered.
ZOR3D_API int zor_get_knot_3d(int prompt, double* x, double* y, double* z);

}  // extern "C"

#pragma once
// A polyline, point chain or curve replaced by a smooth cubic Bezier curve
// that stays within the model tolerance of its points: spans are fitted
// one after another, each as long as its interior points allow, joined
// with a common tangent.
#include "model/entity_data.h"

extern "C" {

// A new curve (pending, neither drawn nor committed) within the model
// tolerance current at the call; null on failure (error 201 when memory
// runs out). Esc keeps the spans fitted so far (message 702).
Obj3D* ApproximateCurve(Obj3D* entity);

// The longest acceptable span from P[*i] with the unit start tangent *T:
// its control points B0 .. B3 go to out, *i moves to the span's end and *T
// to its end tangent. 0 (nothing moved) when a tangent there vanishes.
int FitBezierSpan(const Point3d* P, Point3d* T, const double* D, int* i, int k, double tolerance, Point3d out[4]);
// The tangent estimate at P[j] (1 <= j < k) from its chords: the central
// three-point derivative inside, the backward one at the last point.
Point3d ChordTangentAt(const Point3d* P, const double* D, int j, int k);

}  // extern "C"

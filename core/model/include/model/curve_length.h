#pragma once
// Lengths of the model's curves and the spline parameter at a length from
// the start. A spline's spans are measured by the closed ten-point
// Newton-Cotes rule (curve_arc_length); lines, polylines and point chains
// by their chords.
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// The length of a line or polyline (the sum of its segments), a point chain
// (between consecutive nodes; 0 when empty) or a spline (0 to its span
// count). Other entities show error 302 and give 0.0.
double CurveLength(Obj3D* curve);

// The span parameter at which the arc length from the start of the spline
// reaches `length`: 0 for 0, the span count for the whole length, -1.0
// for a length outside [0, total] (or without working memory, or when the
// secant search within the span does not meet 1e-6 in 302 steps).
double CurveParamAtLength(double length, const CurveRecord* c);
// The same on a control point array of n = 3m + 1 points.
double SplineParamAtLength(double length, const Point3d* points, int n);

}  // extern "C"

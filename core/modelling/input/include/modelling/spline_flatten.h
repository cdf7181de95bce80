#pragma once
// A spline (cubic Bezier spans, 3m + 1 control points) turned into the
// points of a polyline that follows it within a tolerance.
#include "model/entity_data.h"

extern "C" {

// *points receives a new array (model_malloc; the caller frees it with
// model_free) of *count points: the first control point, then chord ends
// chosen by curvature so that no chord midpoint lies farther than tolerance
// from the curve, every span end included, one point per straight span.
// 1 done; 0 when memory ran out or there is no complete span (nothing out).
int FlattenSpline(const Point3d* control, int n, Point3d** points, int* count, double tolerance);

}  // extern "C"

#pragma once
// Where two curves of the model meet in space: every crossing (or touch
// within half the global tolerance) as a pair of normalised parameters,
// 0 at a curve's start and 1 at its end, linear in spans or segments.
#include "model/entity_data.h"

extern "C" {

// The crossings of a and b (splines, lines, polylines, point chains, curves
// on a surface by their image in space) in two tables the caller frees
// with free(): *params_a[i] on a meets *params_b[i] on b, *count pairs (the
// tables null when there are none). Crossings whose points on a lie within
// half the tolerance of an earlier one are dropped. A curve against itself
// gives its true self-crossings only. 1 on success, 0 when memory ran out
// (error 201) or an entity is no curve; the outputs are then empty.
int IntersectCurveParams(Obj3D* a, Obj3D* b, double** params_a, double** params_b, int* count);
// The same; keep_duplicates set keeps every crossing found, so that a
// crossing on a joint of spans or segments may come twice.
int IntersectCurveParamsCore(Obj3D* a, Obj3D* b, double** params_a, double** params_b, int* count,
                             int keep_duplicates);
// The crossings as the point and curve commands ask for them: the same as
// IntersectCurveParams.
int CurveCrossingParams(Obj3D* a, Obj3D* b, double** params_a, double** params_b, int* count);

}  // extern "C"

#pragma once
// Curves projected onto a surface or shell along a direction: the curve is
// flattened onto a plane across the target, split at its corners, swept
// into a band of ruled surfaces that passes through the whole target, and
// the band is intersected with the target.
#include "model/ent_list.h"
#include "model/obj3d.h"

extern "C" {

// The new intersection curves (pending polylines) of the band along dir
// with the target (surface or shell); null when there are none, and null
// with error 402 when dir is zero.
EntListNode* ProjectCurveAlongDirection(Obj3D* target, Obj3D* curve, const double dir[3]);
// A copy of a point, spline, line or polyline whose points are moved along
// n onto the plane through A with normal n (error 402 for a zero n, points
// unchanged); null for a missing entity or another type.
Obj3D* ProjectEntityToPlane(Obj3D* entity, const double A[3], const double n[3]);
// The spline cut at every joint where its two handles make an angle below
// limit (radians): new splines, the last piece first. A spline without such
// a joint gives one copy of the whole.
EntListNode* SplitSplineAtCorners(Obj3D* spline, double limit);
// P moved along n onto the plane through A with normal n; error 402 and P
// unchanged for a zero n.
void ProjectPointToPlane(double out[3], const double n[3], const double A[3], const double P[3]);

}  // extern "C"

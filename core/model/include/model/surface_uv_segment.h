#pragma once
// A curve's point and tangent packed into a point record, and the model
// curve that follows a straight segment of a surface's parameter plane.
#include "model/entity_data.h"
#include "model/surface_param.h"

extern "C" {

// {t, point, first derivative, 0 0 0} of the line, polyline, chain or
// spline at t in [0, 1] over the whole curve (clamped: 0 and 1 give the
// first and last point).
CurvePointRecord MakeCurvePointRecord(Obj3D* curve, double t);

// The curve on the surface from (ua, va) to (ub, vb), both clamped into
// the domain: a line between the two surface points when neither end is a
// domain corner, otherwise a polyline stepping along the parameter segment
// by sqrt(tolerance / max(|second derivative|, 10)). Null when the two
// parameter points coincide or an entity cannot be made. Pending.
Obj3D* SurfaceUVSegmentCurve(Obj3D* surface, double ua, double va, double ub, double vb);

}  // extern "C"

#pragma once
// Curves made ready for surface building: polylines rounded at their
// corners within the global tolerance, and splines re-parametrised so that
// their spans have (nearly) equal arc lengths. Every result is a new spline
// on the pending list; the given entity is never changed.
#include "model/obj3d.h"

extern "C" {

// A line (type word exactly 8) or polyline (exactly 16) as a smooth spline:
// points on straight runs dropped, every corner rounded by a cubic span
// reaching at most the global tolerance along each leg. Null for any other
// entity or when the spline cannot be made.
Obj3D* StripCollinearPoints(Obj3D* polyline);
// The same operation under the name the surface commands use.
Obj3D* StripCollinear(Obj3D* polyline);
// The spline copy of a curve used to build a surface: a curve on a surface
// is taken into space first; a spline is re-parametrised by length; a line
// or two-point polyline gives the straight spline, a longer polyline the
// rounded one (after message 318). Null on failure.
Obj3D* CurveAsSpline(Obj3D* curve);
// A spline of 16..256 spans of equal arc length with the old end points and
// end directions (a plain copy when the surfaces' re-parametrisation switch
// is off or every span is degenerate). Null on failure.
Obj3D* ReparamSplineByLength(Obj3D* spline);

}  // extern "C"

#pragma once
// Conversions between the curve forms of the model. Every result is a new
// entity on the pending list; the source is left untouched.
#include "model/entity_data.h"

extern "C" {

// Model-space copy of a line, polyline or spline lying on a surface.
Obj3D* Obj3D_SurfaceCurveTo3D(Obj3D* curve);
// Polyline sampling a spline (the spline display point count per curve).
Obj3D* Obj3D_SplineToPolyline(Obj3D* spline);
// Spline of straight spans that reproduces a line, polyline or point chain.
Obj3D* Obj3D_PolylineToSpline(Obj3D* curve);
// Smooth spline through the points of a polyline, point chain or spline,
// breaking at corners and where the turning changes.
Obj3D* Obj3D_SmoothCurve(Obj3D* curve);
// Other parts of the system know the smooth spline by this name.
Obj3D* Obj3D_TessellateCurve(Obj3D* curve);
// Derivative by chord length of the parabola through a chain point and two
// neighbours: mode 0 forward at the point (point, next, next but one),
// 1 central (previous, point, next), 2 forward at the last of (two before,
// previous, point). h1 and h2 are the two chord lengths.
Point3d ChainTangent(const PointNode* node, int mode, double h1, double h2);

}  // extern "C"

namespace zor::model {
// The parabola derivative of ChainTangent for three given points.
Point3d parabola_tangent(Point3d p0, Point3d p1, Point3d p2, double h1, double h2, int mode);
}  // namespace zor::model

#pragma once
// The curves on a surface along which the surface normal makes a fixed
// angle with an axis: n . A = cos t. The slope boundaries take t as the
// complement of the slope angle; t = pi/2 gives the silhouette seen along
// A. Seeds come from a scan of parameter cells, each curve is followed
// from its seed both ways by a midpoint predictor and a Newton corrector.
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
#include "model/surface_param.h"

extern "C" {

// F(u, v) = |Nd|^2 (n . A - cos t), Nd = s_n (Su x Sv), evaluated with the
// parameters clamped into the scan box; F = 0 on the slope curve.
double SlopeFunction(Obj3D* surface, double u, double v, const double A[3], double t, double s_n);
// Its exact partial derivatives (0 where the normal vanishes).
double SlopeFunctionDu(Obj3D* surface, double u, double v, const double A[3], double t, double s_n);
double SlopeFunctionDv(Obj3D* surface, double u, double v, const double A[3], double t, double s_n);
// The predictor direction of the sample: (du, dv) along the curve is
// proportional to (b, a), a = dF/du and b = -dF/dv. Returns 1.
int SlopeTangent(const SurfacePointRecord* r, const double A[3], double* a, double* b, double t, double s_n);
// The scanned parameter box: the rectangle of an untrimmed surface; of a
// trimmed one the box of its outer loop widened by the sample fraction on
// each side and cut back to the rectangle.
void SurfaceParamBox(Obj3D* surface, double* u_min, double* v_min, double* u_box, double* v_box);
// The distance from P to the polyline, or 0.1 d as soon as a segment
// comes nearer than d.
double PointNearPolyline(const double P[3], Obj3D* polyline, double d);
// The curve through the seed (u, v) as a pending polyline, or null.
Obj3D* TraceSlopeCurve(Obj3D* surface, const double A[3], double u, double v, double t, double s_n);
// Every slope curve of the surface put at the head of *list (pending
// polylines the caller owns); curves already in the list keep their seeds
// from being traced again. 1 when the scan is complete, 0 on Esc or a list
// node without an entity.
int TraceSlopeCurves(Obj3D* surface, const double A[3], EntListNode** list, double t, double s_n);
// The same routine under the name the surface commands use.
int SlopeCurvesOnSurface(Obj3D* surface, const double A[3], EntListNode** list, double t, double s_n);

}  // extern "C"

namespace zor::modelling {
// A traced pass never takes more points than this: a closed curve whose
// points never come back near enough to its seed would otherwise circle
// until Esc.
inline constexpr int kMaxSlopePassPoints = 20000;
}  // namespace zor::modelling

#pragma once
// Evaluation of the model's curves: cubic Bezier spans, splines at a span
// parameter, whole entities at t in [0, 1] (mapped onto the carrier surface
// of a curve lying on one), arc length and points equally spaced by length.
// Derivatives are with respect to the local parameter of the span or
// segment that holds t. None of these functions keeps state.
#include "base/export.h"
#include "model/entity_data.h"
#include "model/vec3.h"

extern "C" {

// ---- One cubic Bezier span (four control points) at t in [0, 1] ----
void bezier_point(double t, const Point3d ctrl[4], double out[3]);
void bezier_point_d1(double t, const Point3d ctrl[4], double out[3], double d1[3]);
void bezier_point_d2(double t, const Point3d ctrl[4], double out[3], double d1[3], double d2[3]);

// Slopes dx/dt, dy/dt, dz/dt of the parabola through three samples at t1
// (selector 0), t0 (selector above 254) or t2 (otherwise).
void ThreePointSlopes(int selector, double t0, double t1, double t2, const double p0[3], const double p1[3],
                      const double p2[3], double slopes[3]);

// ---- Splines: 3k + 1 control points, span parameter t in [0, k] ----
// The 1-based span index of t and its fraction; t at or past k gives the
// end of the last span.
int curve_param_split(double t, double k, double* fraction);
// The point in the curve's own coordinates (no carrier mapping).
void curve_eval_raw(const CurveRecord* c, double t, double p[3]);
// Point and derivatives, mapped onto the carrier surface when there is one.
void curve_eval(const CurveRecord* c, double t, double p[3]);
void curve_eval_d1(const CurveRecord* c, double t, double p[3], double d1[3]);
ZOR3D_API void curve_eval_d2(const CurveRecord* c, double t, double p[3], double d1[3], double d2[3]);

// ---- Entities: t in [0, 1] over the whole line, polyline, chain or spline ----
// Error 510 for a missing entity; other types leave the outputs untouched.
ZOR3D_API void Obj3D_EvalPoint(Obj3D* e, double t, double p[3], double d1[3], double d2[3]);
// The entity's own point at t, never mapped (a (u, v) point on a surface).
void Obj3D_CurvePointAt(Obj3D* e, double t, double p[3]);
// Reverses the order of the points in place.
void curve_reverse(CurveRecord* c);

// ---- Arc length ----
ZOR3D_API double curve_arc_length(const CurveRecord* c, double t);
// Length from 0 to t; -1.0 when t lies outside [0, k].
double bezier_arc_length(double t, const Point3d* points, int n);
// Speed |B'(t)| of one span and the rate term of the length walks.
void bezier_speed(const double x[4], const double y[4], const double z[4], double t, double* speed, double* rate);
// Length of one span between the local parameters t0 and t1.
double bezier_advance_by_length(const double x[4], const double y[4], const double z[4], double t0, double t1,
                                double tolerance);
// Span parameters of n points equally spaced by length from t0 to t1 of a
// whole spline (coordinates 3k + 1 each; length the length from t0 to t1).
void bezier_param_at_length(const double* x, const double* y, const double* z, double length, double* params,
                            int n, double t0, double t1, double tolerance);

}  // extern "C"

namespace zor::model {
// Span count of a spline record: (count - 1) / 3 in integer division.
inline int span_count(const CurveRecord* c) { return c && c->count > 0 ? (c->count - 1) / 3 : 0; }
// The carrier surface data of a curve lying on a surface, else null.
const SurfaceData* carrier_of(const Obj3D* curve);
}  // namespace zor::model

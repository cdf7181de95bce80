#pragma once
// Working in the parameter space of a surface entity: evaluation with the
// parameters clamped into [0, u_max] x [0, v_max], the inside test of the
// trimmed region, and the foot of a point (the parameters of the surface
// point nearest to it) by projection with an iso-line search as the last
// resort. Beside them: the sign of a double, the rotation of a point about
// the z axis and the point record of a curve with its second derivative.
// Whole values of u and v are the seams between the surface's patches.
#include "model/entity_data.h"

extern "C" {

// A surface point with its parameters and derivatives (20 doubles). The
// evaluators fill S .. Svv and leave u and v as the caller set them. Note
// the order: Suv before Svv (GeomQuery returns uu, vv, uv).
struct SurfacePointRecord {
  double u, v;
  double S[3], Su[3], Sv[3], Suu[3], Suv[3], Svv[3];
};

// A curve point: the span parameter, the point, the first derivative and a
// last vector (here the second derivative).
struct CurvePointRecord {
  double t;
  double P[3], D1[3], D2[3];
};

// 1.0, -1.0, or 0.0 for 0 (and for -0).
double dsign(double x);
// (x cos a - y sin a, x sin a + y cos a, z), a in radians.
Point3d RotatePointZ(Point3d p, double a);
// The curve's point, first and second derivative at the span parameter t.
CurvePointRecord MakeCurvePointRecordD2(double t, const CurveRecord* c);
// The same filled into *r (the curve commands' form); returns r.
CurvePointRecord* EvalCurveAt(CurvePointRecord* r, double t, const CurveRecord* c);

// The point and the five derivatives at (max(u, 0), v): v is not clamped.
void EvalSurfacePositiveU(double u, double v, const SurfaceData* s, SurfacePointRecord* r);
// The same under the name the curve commands use.
void EvalSurfaceAt(double u, double v, const SurfaceData* s, SurfacePointRecord* r);
// The point and the five derivatives at u clamped into [0, u_max] and v
// into [0, v_max].
void EvalSurfaceClamped(double u, double v, const SurfaceData* s, double u_max, double v_max,
                        SurfacePointRecord* r);
// 1 when (u, v) lies in the trimmed region (IsUVInsideTrim with the global
// tolerance at 0.05 of itself for the call) and in the domain, bounds
// included; else 0.
int IsInsideTrimmedSurface(double u, double v, const SurfaceData* s);

// The foot of P: 0, with (u, v) overwritten by the nearest of the
// candidates tried; 1 (the nearest candidate still given) when that
// candidate is no foot (moving over the surface from it comes nearer to
// P), so that callers can skip the point instead of using a wrong one. restart 0 starts the projection from the (u, v) given,
// any other value lets the projector choose its starts (the (u, v) given
// are then ignored). A projection that finds the foot is taken at once;
// when two fail, a third (random starts) and the patch-boundary search
// compete, a later candidate winning only when strictly nearer.
int NearestSurfaceParam(const SurfaceData* s, const double P[3], double* u, double* v, short restart);
// The nearest point found on the patch-boundary iso-lines (u = 0, 1, ...,
// then v = 0, 1, ...; equal distances go to the line visited later);
// always 0.
int NearestOnIsoLines(const SurfaceData* s, const double P[3], double* u, double* v);
// The v of the point nearest to P on the line of constant u: a scan in
// steps of ParamStep x v_max for sign changes of DistDerivV, each refined
// by secant and bisection steps to 0.001 ParamStep; the range ends count.
double NearestVOnIsoU(const SurfaceData* s, const double P[3], double u);
// The same along the line of constant v.
double NearestUOnIsoV(const SurfaceData* s, const double P[3], double v);
// Su . (S - P) and Sv . (S - P): half the derivatives of the squared
// distance to P.
double DistDerivU(const SurfacePointRecord* r, const double P[3]);
double DistDerivV(const SurfacePointRecord* r, const double P[3]);

// The fraction of a parameter range the surface searches scan by (field
// 3009 of the main parameters dialog, "Sys/Main/Accuracy1"; 0.1 until set).
double ParamStep();
// The least step of the curve tracers (field 3010, "Sys/Main/Accuracy2";
// 0.1 until set).
double MinTraceStep();
// The bound of the tracers' steps (field 3011, "Sys/Main/Accuracy3"; 10
// until set).
double TraceStepBound();

}  // extern "C"

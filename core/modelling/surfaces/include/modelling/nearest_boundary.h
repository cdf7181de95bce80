#pragma once
// The point of a surface's boundary nearest to a point in space: the four
// parameter edges of an untrimmed surface, the trimming loops (polylines in
// the parameter plane) of a trimmed one.
#include "model/entity_data.h"
#include "model/obj3d.h"

// A loop point on the surface at the fractional vertex index t, with its
// first and second derivatives by t.
struct LoopPointRecord {
  double t;
  double C[3], C1[3], C2[3];
};

extern "C" {

// 1 with (u, v) of the nearest boundary point written; 0 when Esc ends the
// loop search (u, v untouched).
int NearestBoundaryParam(Obj3D* surface, const double P[3], double* u, double* v);
// The loop of n parameter points on the surface at t (t outside [0, n - 1]
// extends the first or takes the last segment).
LoopPointRecord EvalLoopOnSurface(double t, const Point3d* loop, int n, const SurfaceData* s);
// C'(t) . (C(t) - P), and its derivative C''(t) . (C(t) - P) + C'(t) . C'(t).
double LoopDistDeriv(double t, const Point3d* loop, const SurfaceData* s, int n, const double P[3]);
double LoopDistDeriv2(double t, const Point3d* loop, const SurfaceData* s, int n, const double P[3]);
// The distance from P to the nearest boundary point; 10000.0 after error
// 202 when the search is stopped.
double DistanceToSurfaceBoundary(Obj3D* surface, const double P[3]);
// A surface and a point picked, the nearest boundary point committed as a
// point entity: 1 made, 0 not.
int NearestBoundaryPointCommand();

}  // extern "C"

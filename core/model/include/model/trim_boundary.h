#pragma once
// The point of a surface's boundary nearest in space to a given point: the
// boundary of a trimmed surface is its trimming loops (the outer loop and
// the holes, polylines in the (u, v) plane), that of an untrimmed surface
// the edge of its parameter rectangle. Results are the (u, v) of the
// boundary point and its squared distance in space. A loop is sampled about
// 250 times along its (u, v) length; the nearest sample is refined by a
// damped Newton search along its segment, hopping to the neighbouring
// segments where it runs against a segment end.
//
// While a loop search runs, a global tolerance below 1e-5 reads 1e-5;
// tolSq below is the square of that tolerance.
#include "model/entity_data.h"

extern "C" {

// The codes of the loop search.
enum TrimLoopCode : int {
  kLoopHit = 0,          // a point nearer than the tolerance (the search stopped there)
  kLoopConverged = 2,    // the Newton search converged
  kLoopNotConverged = 1, // it ended otherwise, improving the best sample by at most 2 tolSq
  kLoopFlat = -3,        // it stopped on a vanishing second derivative (same improvement)
  kLoopEsc = -1,         // Esc (tested once, after the sampling); nothing written
  kLoopBad = -2,         // no surface or fewer than two points (nothing written), a loop of
                         // (u, v) length below 2.5e-11 (its nearest vertex written), or a
                         // search that did not converge but moved more than 2 tolSq (written)
};

// The nearest point of the closed or open (u, v) polyline `points` (count
// points of u, v and an unread third value) on the surface; a TrimLoopCode.
// The loop is closed when its first and last points lie closer than the
// tolerance in space.
int NearestPointOnTrimLoop(const SurfaceData* s, const double P[3], const Point3d* points, int count, double* u,
                           double* v, double* dSq);
// The same on the edge of the parameter rectangle, the closed loop (0, 0),
// (0, v end), (u end, v end), (u end, 0), (0, 0).
int NearestPointOnDomainEdge(const SurfaceData* s, const double P[3], double* u, double* v, double* dSq);
// On the outer loop of a trimmed surface, else on the rectangle's edge.
int NearestPointOnOuterBoundary(const SurfaceData* s, const double P[3], double* u, double* v, double* dSq);
// For the surface point at (u, v): 0 without writing anything when (u, v)
// lies outside the trimmed region (IsUVInsideTrimTol; a point on a loop is
// inside); otherwise NearestPointOnOuterBoundary of that point, moving
// (u, v) onto the boundary.
int NearestOuterBoundaryPointUV(const SurfaceData* s, double* u, double* v, double* dSq);
// The nearest point over every loop (in list order; a hole's point wins
// when nearer by more than 1e-13), or over the rectangle's edge of an
// untrimmed surface. The tolerance is raised for the whole call. A loop
// whose search gives 0 or a negative code ends the scan: its point, when
// it wrote one, is the result. dSq is the largest double, and u and v are
// untouched, when no point was found.
void NearestPointOnSurfaceBoundary(const SurfaceData* s, const double P[3], double* u, double* v, double* dSq);

// Equal-step resampling of a (u, v) polyline of n points into about m
// pieces: a new array (model_free) of at most n + 1 + m points whose third
// value is the index of the segment each lies on (+1e-13), the first point
// the polyline's own; with flag 0 a segment after the first that got no
// sample contributes its midpoint. 1 with *step, *out and *count written;
// 0 for n < 2, m < 2, a length below m 1e-13 or no memory.
int ResampleLoopUV(const Point3d* points, int n, int m, double* step, Point3d** out, int* count, int flag);

// The names other parts of the system give the outer-boundary searches.
inline int SurfaceBoundaryNearest(const SurfaceData* s, const double P[3], double* u, double* v, double* dSq) {
  return NearestPointOnOuterBoundary(s, P, u, v, dSq);
}
inline int ClipUVSegmentToTrim(const SurfaceData* s, double* u, double* v, double* dSq) {
  return NearestOuterBoundaryPointUV(s, u, v, dSq);
}

}  // extern "C"

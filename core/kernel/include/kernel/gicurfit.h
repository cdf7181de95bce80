#pragma once
// Fitting of curve sets by cubic Bezier composites within a distance
// tolerance, so that piece k of every result covers the same parameter
// range. Every curve is first sampled into a polyline whose vertices all
// lie at common parameters; the vertex rows are then cut into runs, each
// fitted for all curves at once by one segment interpolating the run's end
// vertices with the curves' own tangent directions there.
#include "base/export.h"
#include "kernel/gibezseg.h"
#include "kernel/gicombez.h"
#include "kernel/gicomlin.h"

// Result codes of the fits.
enum giFitResult { kFitFailed = 0, kFitDone = 1, kFitCancelled = -2 };

// Told how far a fit has come, 0 .. 1.
using giFitProgress = void (*)(double fraction);

// Fits curves[0..n) over [start, end]; outputs that already hold pieces
// must end exactly at start and are continued. 1 done, -2 stopped by Esc
// (the outputs keep the pieces appended so far), 0 when the sampling
// failed (out of memory) and nothing was appended. progress, when given,
// hears 0 at the start, the share of the range fitted after every run of
// segments, and 1 at the end.
ZOR3D_API int giFitCurveSet(const giCurve* const* curves, int n, double start, double end, double tol,
                            giCompBez* const* outputs, giFitProgress progress = nullptr);
// One segment over [start, end] appended to every output.
int giFitCurveSetSingleSegment(const giCurve* const* curves, int n, double start, double end,
                               double tol, giCompBez* const* outputs);
// Given point rows (n rows of m points) with their tangents, every row
// fitted with the same segmentation; pieces continue each output by one
// unit each.
int giFitPointRows(const Vector3* const* rows, const Vector3* const* tangent_rows, int n, int m,
                   double tol, giCompBez* const* outputs);

// Polylines with common vertex parameters, chords within tol of the curves.
int fit_curve_with_polyline(const giCurve* curve, double start, double end, double tol,
                            giCompLine& polyline);
int fit_curves_with_polylines(const giCurve* const* curves, int n, double start, double end,
                              double tol, giCompLine* polylines);

// The vertex test of the polyline refinement.
enum VertexVerdict {
  kVertexKeep = 0,
  kVertexSubdivide = 1,
  kVertexRightCoincides = 2,
  kVertexLeftCoincides = 3,
};
int check_polyline_vertex(const Vector3& p0, double t0, const Vector3& p1, double t1,
                          const Vector3& p2, double t2, double tol, double polyline_length);

// One segment through count points with the given end tangents; returns
// the largest distance of a point from it. chords and work may be NULL.
// Three points are fitted as the five made with their midpoints unless
// widen_three is false.
double fit_bezier_segment(const Vector3* points, int count, const Vector3& start_tangent,
                          const Vector3& end_tangent, double tol, giBezSeg& out,
                          const double* chords, double* work, bool widen_three = true);
// Points s..e of every curve's row fitted by one segment each; 1 when every
// segment is within tol and its hull runs forward.
int fit_segment_run(const Vector3* points, int n, int m, int s, int e,
                    const Vector3* start_tangents, const Vector3* end_tangents, double tol,
                    giBezSeg* segments, const double* chords, double* work);

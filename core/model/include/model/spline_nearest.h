#pragma once
// The nearest point of a spline to a point in space, within a window of its
// span parameter (0 to the span count k; the whole part selects the cubic
// Bezier span, the fraction is the local parameter). The exact search
// works on the record's own control points; the sampling search on the
// curve's points in space (a curve lying on a surface mapped onto it).
#include "model/entity_data.h"

extern "C" {

// Exact per span: the real roots of the degree-5 derivative of the squared
// distance (PolyRootsInInterval) are compared with the span's ends; a span
// whose root isolation fails is searched by sampling instead. [t0, t1] may
// be given either way round and is clipped to [0, k]; t0 == t1 searches
// the whole curve. Writes the smallest squared distance and its parameter
// (a range end wins over an interior root of equal distance); stops early
// once the point lies on the curve (squared distance below 2^-23).
void NearestPointOnSpline(const double P[3], const CurveRecord* c, double t0, double t1, double* dSq, double* t);

// Sampling at about 0.3 span (at most max(50, "Sys/Main/nPoints")
// samples), up to three well separated sample minima, each refined by a
// damped one-dimensional Newton search that snaps onto a window end it
// settles at. Hit thresholds follow the global tolerance (read, not
// changed). The window is sorted and clipped as above. Returns 1 with
// dSq and t written; 0 when its working memory was not available, with
// dSq the largest double and t the window's lower end.
int NearestPointOnSplineBySampling(const double P[3], const CurveRecord* c, double w0, double w1, double* dSq,
                                   double* t);

}  // extern "C"

namespace zor::model {

// The sample limit of the closest-point searches: max(50, nPoints).
int closest_point_sample_limit();
// The parameters NearestPointOnSplineBySampling samples in the sorted,
// clipped window [lo, hi]: their count, the parameters in out (room for
// closest_point_sample_limit() values) and the step between them.
int spline_sample_params(double lo, double hi, double* out, double* step);

}  // namespace zor::model

#pragma once
// Where two splines come closest: the pair of span parameters (one on each
// curve) at which their points lie nearest, and that distance. Where the
// curves cross the distance is zero, or below the hit distance
// min(tolerance, 1e-4); callers compare it with a tolerance of their own.
// Curves lying on a surface are compared by their points in space.
#include "base/export.h"
#include "model/entity_data.h"

extern "C" {

// The closest pair of A within [a0, a1] and B within [b0, b1] (span
// parameters; each range sorted and clipped to [0, span count]): a grid
// of samples 0.2 span apart (at most max(50, "Sys/Main/nPoints") per
// curve), damped Newton steps on the squared distance from up to three
// well separated grid minima, and the nearest points from the span joints
// of one curve to the other where Newton does not converge. While it runs
// a global tolerance below 1e-5 reads 1e-5. Returns 1 with distance, tA
// and tB written; 0 when its working memory was not available, with the
// distance the largest double and the parameters the ranges' lower ends.
ZOR3D_API int IntersectCurves(const CurveRecord* A, double a0, double a1, const CurveRecord* B, double b0, double b1,
                    double* distance, double* tA, double* tB);

// The search itself with up to `candidates` grid minima refined (below 1:
// one; at most 3).
int CurveClosestApproach(const CurveRecord* A, double a0, double a1, const CurveRecord* B, double b0, double b1,
                         double* distance, double* tA, double* tB, int candidates);

}  // extern "C"

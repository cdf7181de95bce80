#pragma once
// The steps that every fit of one cubic Bezier segment to a run of points
// shares (the curve-set fitting, the polyline fitting and the point-set
// fitting), and the ordering of trial fits over a set of curves.
#include <atomic>

#include "kernel/gibezseg.h"

// The least-squares inner hull points along the unit end tangents t0, t1
// for the point parameters u (hull points 0 and 3 are the run's ends);
// returns the determinant of the normal equations (legs of a third of the
// chord when it is within 1e-8 of 0).
double solve_hull_legs(const Vector3* points, int count, const double* u, const Vector3& t0,
                       const Vector3& t1, giBezSeg& seg);
// One Newton pass moving every inner parameter towards its point's foot on
// the segment (a step is kept only when it brings the point closer);
// returns the largest distance left.
double reparametrise(const Vector3* points, int count, double* u, const giBezSeg& seg);

// Which curve of a set failed its trial fit last: the next trial fits it
// first, so a run that cannot fit is rejected after one fit. It only orders
// the trials and never changes a result.
struct FailedCurveMemory {
  std::atomic<int> last_failed{-1};
};
// fits(i) for the remembered curve, then for every other curve in order;
// false at the first that fails (which becomes the remembered one).
template <class Fits>
bool fit_every_curve(FailedCurveMemory& memory, int n, Fits fits) {
  const int first = memory.last_failed.load();
  if (first >= 0 && first < n && !fits(first)) return false;
  for (int i = 0; i < n; ++i) {
    if (i == first) continue;
    if (!fits(i)) {
      memory.last_failed = i;
      return false;
    }
  }
  return true;
}

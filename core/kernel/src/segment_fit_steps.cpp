/*
 * Provides the two alternating steps of fitting a cubic to a row of points. One solves for the
 * inner control points with the point parameters held fixed, the other moves the parameters
 * towards the nearest points of the resulting curve. Both leave the end points and end parameters
 * alone, and the end control points of seg must be set by the caller.
 */
#include "kernel/segment_fit_steps.h"

#include <algorithm>
#include <cmath>

#include "kernel/xform3.h"

double solve_hull_legs(const Vector3* P, int count, const double* u, const Vector3& t0, const Vector3& t1,
                       giBezSeg& seg) {
  const Vector3& p0 = P[0];
  const Vector3& p3 = P[count - 1];
  double c00 = 0, c01 = 0, c11 = 0;
  Vector3 x0(0, 0, 0), x1(0, 0, 0);
  for (int i = 1; i < count - 1; ++i) {
    double s = 1.0 - u[i];
    double b0 = s * s * s, b1 = 3.0 * u[i] * s * s, b2 = 3.0 * u[i] * u[i] * s, b3 = u[i] * u[i] * u[i];
    // What remains of the point once the parts fixed by the two ends are removed.
    Vector3 d = P[i] - scale3(b0 + b1, p0) - scale3(b2 + b3, p3);
    c00 += b1 * b1;
    c01 += b1 * b2;
    c11 += b2 * b2;
    x0 += scale3(b1, d);
    x1 += scale3(b2, d);
  }
  // No squared length of t0 or t1 enters c00 and c11, so both tangents must have unit length.
  c01 *= t0.dot(t1);
  double det = c00 * c11 - c01 * c01;
  // Used when the equations are nearly singular, as with no inner points or with parallel tangents
  // and one inner point: legs of a third of the chord.
  double alpha = (p3 - p0).length() / 3.0, beta = alpha;
  if (std::fabs(det) > 1e-8) {
    alpha = (c11 * t0.dot(x0) - c01 * t1.dot(x1)) / det;
    beta = (c01 * t0.dot(x0) - c00 * t1.dot(x1)) / det;
  }
  seg.set_hull(1, p0 + scale3(alpha, t0));
  seg.set_hull(2, p3 - scale3(beta, t1));
  return det;
}

double reparametrise(const Vector3* P, int count, double* u, const giBezSeg& seg) {
  double worst = 0.0;
  for (int i = 1; i < count - 1; ++i) {
    double ui = u[i];
    Vector3 e = P[i] - seg.value(ui);
    Vector3 d1 = seg.deriv1(ui), d2 = seg.deriv2(ui);
    double den = d1.dot(d1) - e.dot(d2);
    double du = den != 0.0 ? e.dot(d1) / den : 0.0;
    // A Newton step past a neighbour would break the rising order, so the step without curvature
    // is tried.
    if (ui + du <= u[i - 1] || ui + du >= u[i + 1]) {
      double dd = d1.dot(d1);
      du = dd != 0.0 ? e.dot(d1) / dd : 0.0;
    }
    // If that also crosses, the parameter moves a tenth of the gap: from 0.5 with a neighbour at
    // 0.6 it goes to 0.51.
    if (ui + du <= u[i - 1]) du = 0.1 * (u[i - 1] - ui);
    if (ui + du >= u[i + 1]) du = 0.1 * (u[i + 1] - ui);
    double before = e.length();
    double after = (seg.value(ui + du) - P[i]).length();
    // A move counts only if it brings the curve closer, so no point gets worse.
    if (after < before) {
      u[i] = ui + du;
      worst = std::max(worst, after);
    } else {
      worst = std::max(worst, before);
    }
  }
  return worst;
}

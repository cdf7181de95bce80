// The rigid fit of point sets: one Gauss-Newton step of the motion that
// moves one set onto the other, its application and the mismatch left.
#include "modelling/rigid_fit.h"

#include <cmath>

#include "base/shell_state.h"

namespace {

constexpr double kTinyPivot = 1.1920928955078125e-7;

// Gaussian elimination in row order: the rows are ordered so that the
// first pivot is -n, and a vanishing pivot means the points do not fix the
// motion (a rotation about their common line is free).
bool solve6(double m[6][7], double x[6]) {
  for (int r = 0; r < 6; ++r) {
    if (std::fabs(m[r][r]) < kTinyPivot) return false;
    for (int below = r + 1; below < 6; ++below) {
      const double f = m[below][r] / m[r][r];
      for (int c = r; c < 7; ++c) m[below][c] -= f * m[r][c];
    }
  }
  for (int r = 5; r >= 0; --r) {
    double s = m[r][6];
    for (int c = r + 1; c < 6; ++c) s -= m[r][c] * x[c];
    x[r] = s / m[r][r];
  }
  return true;
}

}  // namespace

extern "C" {

int FitRigidStep(int n, const double* P, const double* Q, double t[3], double w[3]) {
  double sq[3] = {0, 0, 0}, sp[3] = {0, 0, 0}, qxp[3] = {0, 0, 0};
  double xx = 0, yy = 0, zz = 0, xy = 0, xz = 0, yz = 0;
  for (int i = 0; i < n; ++i) {
    const double* q = Q + 3 * i;
    const double* p = P + 3 * i;
    for (int k = 0; k < 3; ++k) sq[k] += q[k], sp[k] += p[k];
    xx += q[0] * q[0], yy += q[1] * q[1], zz += q[2] * q[2];
    xy += q[0] * q[1], xz += q[0] * q[2], yz += q[1] * q[2];
    qxp[0] += q[1] * p[2] - q[2] * p[1];
    qxp[1] += q[2] * p[0] - q[0] * p[2];
    qxp[2] += q[0] * p[1] - q[1] * p[0];
  }
  const double S[3][3] = {{0, -sq[2], sq[1]}, {sq[2], 0, -sq[0]}, {-sq[1], sq[0], 0}};
  const double G[3][3] = {{yy + zz, -xy, -xz}, {-xy, xx + zz, -yz}, {-xz, -yz, xx + yy}};
  double m[6][7] = {};
  for (int r = 0; r < 3; ++r) {
    m[r][r] = -n;
    for (int c = 0; c < 3; ++c) {
      m[r][3 + c] = S[r][c];
      m[3 + r][c] = S[r][c];
      m[3 + r][3 + c] = G[r][c];
    }
    m[r][6] = sq[r] - sp[r];
    m[3 + r][6] = qxp[r];
  }
  double x[6];
  if (n < 1 || !solve6(m, x)) return 0;
  for (int k = 0; k < 3; ++k) t[k] = x[k], w[k] = x[3 + k];
  return 1;
}

void ApplyRigidMotion(int n, double* points, double tx, double ty, double tz, double a, double b, double c) {
  const double s1 = std::sin(a), c1 = std::cos(a), s2 = std::sin(b), c2 = std::cos(b);
  const double s3 = std::sin(c), c3 = std::cos(c);
  for (int i = 0; i < n; ++i) {
    double* p = points + 3 * i;
    const double x = p[0], y = p[1], z = p[2];
    p[0] = c2 * c3 * x - c2 * s3 * y + s2 * z + tx;
    p[1] = (c1 * s3 + s1 * s2 * c3) * x + (c1 * c3 - s1 * s2 * s3) * y - s1 * c2 * z + ty;
    p[2] = (s1 * s3 - c1 * s2 * c3) * x + (s1 * c3 + c1 * s2 * s3) * y + c1 * c2 * z + tz;
  }
}

double MeanPairDistance(int n, const double* P, const double* Q) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
    sum += std::sqrt((P[3 * i] - Q[3 * i]) * (P[3 * i] - Q[3 * i]) +
                     (P[3 * i + 1] - Q[3 * i + 1]) * (P[3 * i + 1] - Q[3 * i + 1]) +
                     (P[3 * i + 2] - Q[3 * i + 2]) * (P[3 * i + 2] - Q[3 * i + 2]));
  return n > 0 ? sum / n : 0.0;
}

int BoxesWithinTol(const double maxA[3], const double minA[3], const double maxB[3], const double minB[3]) {
  double tol = 0.0;
  ZorGetTolerance(&tol);
  const double slack = 5.0 * tol;
  for (int j = 0; j < 3; ++j)
    if (maxB[j] + slack < minA[j] || maxA[j] + slack < minB[j]) return 0;
  return 1;
}

}  // extern "C"

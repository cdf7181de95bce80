// The interior control points of one fitted patch: the edge conditions
// (the patch's cross derivative at each edge's middle along the surface's
// unit cross tangent, with a free length each) leave one or two free
// directions for those lengths; P(1, 1) and the free coefficients are
// then chosen by least squares against the cell's sample points.
#include <cmath>

#include "kernel/bezpatch.h"
#include "kernel/bspl.h"
#include "kernel/giassert.h"
#include "kernel/gimatrix.h"
#include "kernel/xform3.h"
#include "modelling/surface_fitter.h"

namespace {

constexpr const char* gi_assert_unit = "GISURFIT";
constexpr double kZeroSigma = 1e-6;
constexpr int kMaxSamples = 3;  // per direction

double comp(const Vector3& v, int c) { return c == 0 ? v.x() : c == 1 ? v.y() : v.z(); }
Vector3 mul(double k, const Vector3& v) { return scale3(k, v); }
Vector3 zero() { return Vector3(0.0, 0.0, 0.0); }

// B0(x) .. B3(x), the cubic Bernstein polynomials.
void bernstein(double x, double out[4]) {
  BsplBasis& basis = cubic_bezier_basis();
  basis.basis_funs(basis.find_span(x), x, out);
}

// inv = the inverse of the n x n matrix m (both row by row) through its
// singular value decomposition, values of kZeroSigma or less left out;
// returns the smallest singular value.
double svd_inverse(const double* m, int n, double* inv) {
  giMatrix A(n, n), U, V;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) A.at(r, c) = m[r * n + c];
  double s[6] = {}, e[6] = {}, work[6] = {};
  int info = 0;
  A.svd(s, e, U, V, work, 11, &info);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k)
        if (s[k] > kZeroSigma) sum += V.at(r, k) * U.at(c, k) / s[k];
      inv[r * n + c] = sum;
    }
  return s[n - 1];
}

// Everything the edge conditions fix: the control net's boundary, the edge
// weights and terms, the particular lengths with their free directions,
// and the inverse of the bottom-right-top condition matrix.
struct Conditions {
  Vector3 P[4][4];  // P[p][q]; the interior entries unset
  const Vector3* T = nullptr;
  double Nu[4], Nv[4];
  Vector3 X[4];
  double alpha_p[4] = {};
  double free_dir[2][4] = {};  // n_a (only with two) and n_b
  int free_count = 0;
  double Minv[9] = {};
};

void edge_terms(const giBezSeg* const E[4], Conditions& c) {
  for (int k = 0; k < 4; ++k) {
    c.P[0][k] = E[0]->hull(k);
    c.P[3][k] = E[2]->hull(k);
    c.P[k][0] = E[1]->hull(k);
    c.P[k][3] = E[3]->hull(k);
  }
  const double* Nu = c.Nu;
  const double* Nv = c.Nv;
  const auto& P = c.P;
  c.X[0] = mul(Nv[1], P[0][1]) + mul(Nv[2], P[0][2]) -
           mul(1.0 / 3.0, mul(Nv[0], E[1]->deriv1(0.0)) + mul(Nv[3], E[3]->deriv1(0.0)));
  c.X[1] = mul(Nu[1], P[1][0]) + mul(Nu[2], P[2][0]) -
           mul(1.0 / 3.0, mul(Nu[0], E[0]->deriv1(0.0)) + mul(Nu[3], E[2]->deriv1(0.0)));
  c.X[2] = mul(-Nv[1], P[3][1]) - mul(Nv[2], P[3][2]) -
           mul(1.0 / 3.0, mul(Nv[0], E[1]->deriv1(1.0)) + mul(Nv[3], E[3]->deriv1(1.0)));
  c.X[3] = mul(-Nu[1], P[1][3]) - mul(Nu[2], P[2][3]) -
           mul(1.0 / 3.0, mul(Nu[0], E[0]->deriv1(1.0)) + mul(Nu[3], E[2]->deriv1(1.0)));
}

// The lengths alpha that make the four conditions compatible:
// sum of w_k (X_k + alpha_k T_k) = 0 with w = (Nu1, -Nv1, -Nu2, Nv2).
void edge_lengths(Conditions& c) {
  const double w[4] = {c.Nu[1], -c.Nv[1], -c.Nu[2], c.Nv[2]};
  giMatrix A(3, 4), U, V;
  double r[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = 0.0;
    for (int k = 0; k < 4; ++k) {
      A.at(i, k) = w[k] * comp(c.T[k], i);
      r[i] -= w[k] * comp(c.X[k], i);
    }
  }
  double s[5] = {}, e[5] = {}, work[5] = {};
  int info = 0;
  A.svd(s, e, U, V, work, 11, &info);
  if (std::fabs(s[0]) > 100.0 * std::fabs(s[2])) s[2] = 0.0;
  bool zero[4];
  for (int k = 0; k < 4; ++k) zero[k] = std::fabs(s[k]) < kZeroSigma;
  double y[4] = {};
  for (int k = 0; k < 3; ++k)
    if (!zero[k]) y[k] = (U.at(0, k) * r[0] + U.at(1, k) * r[1] + U.at(2, k) * r[2]) / s[k];
  for (int i = 0; i < 4; ++i) {
    c.alpha_p[i] = 0.0;
    for (int k = 0; k < 4; ++k) c.alpha_p[i] += V.at(i, k) * y[k];
  }
  double residual = 0.0;
  for (int i = 0; i < 3; ++i) {
    double sum = -r[i];
    for (int k = 0; k < 4; ++k) sum += A.at(i, k) * c.alpha_p[k];
    residual += std::fabs(sum);
  }
  GI_CHECK(residual < 1e-8 || zero[2], "b1 not in (U0, U1) - degeneration");
  c.free_count = zero[2] ? 2 : 1;
  for (int d = 0; d < c.free_count; ++d) {
    const int column = 4 - c.free_count + d;
    for (int i = 0; i < 4; ++i) c.free_dir[d][i] = V.at(i, column);
  }
}

// The bottom, right and top conditions in (P(1, 2), P(2, 1), P(2, 2)).
void condition_inverse(Conditions& c) {
  const double M[9] = {0.0, c.Nu[2], 0.0, 0.0, -c.Nv[1], -c.Nv[2], -c.Nu[1], 0.0, -c.Nu[2]};
  const double smallest = svd_inverse(M, 3, c.Minv);
  GI_CHECK(smallest > kZeroSigma, "degeneration");
}

// (P(1, 2), P(2, 1), P(2, 2)) from P(1, 1) and the lengths alpha.
void remaining_points(const Conditions& c, const Vector3& P11, const double alpha[4], Vector3 out[3]) {
  const Vector3 R[3] = {c.X[1] + mul(alpha[1], c.T[1]) - mul(c.Nu[1], P11), c.X[2] + mul(alpha[2], c.T[2]),
                        c.X[3] + mul(alpha[3], c.T[3])};
  for (int i = 0; i < 3; ++i) {
    out[i] = zero();
    for (int j = 0; j < 3; ++j) out[i] += mul(c.Minv[3 * i + j], R[j]);
  }
}

// P(1, 1) and the free coefficients by least squares over the samples;
// x = (P(1, 1) x, y, z, then one coefficient per free direction).
void least_squares(const Conditions& c, const Vector3* samples, int count_s, int count_t, double x[5]) {
  const int n = 3 + c.free_count;
  double N[25] = {}, rhs[5] = {};
  for (int m = 0; m < count_t; ++m)
    for (int k = 0; k < count_s; ++k) {
      const double s = double(k + 1) / (count_s + 1), t = double(m + 1) / (count_t + 1);
      double Bs[4], Bt[4];
      bernstein(s, Bs);
      bernstein(t, Bt);
      const auto& P = c.P;
      Vector3 K = zero();
      for (int q = 0; q < 4; ++q) K += mul(Bt[q], mul(Bs[0], P[0][q]) + mul(Bs[3], P[3][q]));
      K += mul(Bt[0], mul(Bs[1], P[1][0]) + mul(Bs[2], P[2][0]));
      K += mul(Bt[3], mul(Bs[1], P[1][3]) + mul(Bs[2], P[2][3]));
      const double w[3] = {Bs[1] * Bt[2], Bs[2] * Bt[1], Bs[2] * Bt[2]};
      double mu[3];
      for (int i = 0; i < 3; ++i) mu[i] = c.Minv[i] * w[0] + c.Minv[3 + i] * w[1] + c.Minv[6 + i] * w[2];
      const double g = Bs[1] * Bt[1] - c.Nu[1] * mu[0];
      Vector3 F0 = samples[k + m * count_s] - K;
      for (int i = 0; i < 3; ++i) F0 -= mul(mu[i], c.X[i + 1] + mul(c.alpha_p[i + 1], c.T[i + 1]));
      Vector3 F[2] = {zero(), zero()};
      for (int d = 0; d < c.free_count; ++d)
        for (int i = 0; i < 3; ++i) F[d] += mul(mu[i] * c.free_dir[d][i + 1], c.T[i + 1]);
      for (int i = 0; i < 3; ++i) {
        N[i * n + i] += g * g;
        rhs[i] += g * comp(F0, i);
        for (int d = 0; d < c.free_count; ++d) {
          N[i * n + 3 + d] += g * comp(F[d], i);
          N[(3 + d) * n + i] += g * comp(F[d], i);
        }
      }
      for (int d = 0; d < c.free_count; ++d) {
        rhs[3 + d] += F[d].dot(F0);
        for (int h = 0; h < c.free_count; ++h) N[(3 + d) * n + 3 + h] += F[d].dot(F[h]);
      }
    }
  double inv[25];
  const double smallest = svd_inverse(N, n, inv);
  GI_CHECK(smallest > kZeroSigma, "degeneration");
  for (int i = 0; i < n; ++i) {
    x[i] = 0.0;
    for (int j = 0; j < n; ++j) x[i] += inv[i * n + j] * rhs[j];
  }
}

// Every sample must come no closer to the patch after one projection step
// from its own parameters than it is at them; the check changes nothing.
void verify(const Conditions& c, const Vector3* samples, int count_s, int count_t) {
  Vector3 net[16];
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 4; ++q) net[4 * p + q] = c.P[p][q];
  const giBeziePatch patch(net);
  for (int m = 0; m < count_t; ++m)
    for (int k = 0; k < count_s; ++k) {
      const double s = double(k + 1) / (count_s + 1), t = double(m + 1) / (count_t + 1);
      const Vector3& Q = samples[k + m * count_s];
      Vector3 d[3];
      patch.derivs(d, 1, s, t);
      const Vector3 e = Q - d[0];
      const double d0 = e.length();
      const double ss = d[1].dot(d[1]), tt = d[2].dot(d[2]), st = d[1].dot(d[2]);
      const double det = ss * tt - st * st;
      if (det == 0.0) continue;
      const double ds = (e.dot(d[1]) * tt - e.dot(d[2]) * st) / det;
      const double dt = (e.dot(d[2]) * ss - e.dot(d[1]) * st) / det;
      const double s1 = std::fmin(1.0, std::fmax(0.0, s + ds)), t1 = std::fmin(1.0, std::fmax(0.0, t + dt));
      const double d1 = (Q - patch.value(s1, t1)).length();
      GI_CHECK(!(d0 + 1e-12 < d1), "defect");
    }
}

}  // namespace

int fit_inner_points(const giBezSeg* const edges[4], const Vector3 tangents[4], double a, double b,
                     const Vector3* samples, int count_s, int count_t, Vector3 out[4]) {
  bool usable = edges && tangents && samples && out;
  for (int k = 0; usable && k < 4; ++k) usable = edges[k] && edges[k]->is_valid();
  GI_CHECK(usable, "invalid argument | zero ptr");
  if (count_s > kMaxSamples || count_t > kMaxSamples) {
    // The sample tables hold 3 x 3 entries.
    GI_FAIL("Change previous 2 lines to hold more data");
    return 0;
  }
  GI_CHECK(count_s >= 1 && count_t >= 1, "invalid argument | no samples");
  if (!usable || count_s < 1 || count_t < 1) return 0;
  Conditions c;
  c.T = tangents;
  bernstein(a, c.Nu);
  bernstein(b, c.Nv);
  edge_terms(edges, c);
  edge_lengths(c);
  condition_inverse(c);
  double x[5] = {};
  least_squares(c, samples, count_s, count_t, x);
  const Vector3 P11(x[0], x[1], x[2]);
  double alpha[4];
  for (int i = 0; i < 4; ++i) {
    alpha[i] = c.alpha_p[i];
    for (int d = 0; d < c.free_count; ++d) alpha[i] += x[3 + d] * c.free_dir[d][i];
  }
  Vector3 rest[3];  // P(1, 2), P(2, 1), P(2, 2)
  remaining_points(c, P11, alpha, rest);
  c.P[1][1] = P11;
  c.P[1][2] = rest[0];
  c.P[2][1] = rest[1];
  c.P[2][2] = rest[2];
  verify(c, samples, count_s, count_t);
  out[0] = P11;
  out[1] = rest[0];
  out[2] = rest[1];
  out[3] = rest[2];
  return c.free_count;
}

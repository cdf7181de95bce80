#include "kernel/bsplsurf.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

// The polynomial of one span in its own parameters x = (u - u0) / hu and
// y = (v - v0) / hv, both 0 to 1 over the span: c[(a (q + 1) + b) 4 + k]
// is the coefficient of x^a y^b of coordinate k (the weight at k = 3).
// Its Taylor coefficients at the span's corner are exact for the piece of
// the spline the span holds.
struct BsplSurface::SpanPolynomial {
  double u0, inv_hu, v0, inv_hv;
  std::vector<double> c;
};

BsplSurface::BsplSurface(const double* points, const double* knots_u, int pu, int count_u, const double* knots_v,
                         int qv, int count_v)
    : u_basis(knots_u, pu, count_u + pu + 1), v_basis(knots_v, qv, count_v + qv + 1) {
  bool ok = true;
  if (!points || !knots_u || !knots_v) {
    GI_FAIL("invalid argument | zero ptr");
    ok = false;
  }
  if (pu < 1 || qv < 1) {
    GI_FAIL("invalid argument | degree too small");
    ok = false;
  }
  if (count_u <= pu || count_v <= qv) {
    GI_FAIL("invalid argument | too few control points");
    ok = false;
  }
  p = pu;
  q = qv;
  n = count_u - 1;
  GI_CHECK(n >= 1, "invalid n");
  m = count_v - 1;
  GI_CHECK(m >= 1, "invalid m");
  // A net the checks refused gets no storage: every later call sees an
  // incomplete surface instead of reading outside the caller's arrays.
  if (!ok || n < 1 || m < 1 || !u_basis.is_valid() || !v_basis.is_valid()) return;
  grid = new (std::nothrow) Vector3*[n + 1]();
  if (!grid) return;
  for (int i = 0; i <= n; ++i) {
    if (!(grid[i] = new (std::nothrow) Vector3[m + 1])) return;
    for (int j = 0; j <= m; ++j) grid[i][j] = points + 3 * (i * (m + 1) + j);
  }
  for (int k = 0; k < 3; ++k) {
    if (!(u_rows[k] = new (std::nothrow) double[p + 1]())) return;
    if (!(v_rows[k] = new (std::nothrow) double[q + 1]())) return;
  }
  if (p <= kMaxSpanDegree && q <= kMaxSpanDegree) {
    const long count = static_cast<long>(n - p + 1) * (m - q + 1);
    spans_.reset(new (std::nothrow) std::atomic<const SpanPolynomial*>[count]());
    if (!spans_) return;
    last_span_u_.store(p), last_span_v_.store(q);
  }
  complete = 1;
}

BsplSurface::~BsplSurface() {
  if (grid)
    for (int i = 0; i <= n; ++i) delete[] grid[i];
  delete[] grid;
  for (int k = 0; k < 3; ++k) {
    delete[] u_rows[k];
    delete[] v_rows[k];
  }
}

bool BsplSurface::index_ok(int i, int j) const {
  if (i > n || j > m || i < 0 || j < 0) {
    GI_FAIL("invalid argument | invalid index");
    return false;
  }
  return true;
}

double BsplSurface::weight(int i, int j) const {
  index_ok(i, j);
  return 1.0;
}

void BsplSurface::set_control_point(const Vector3& P, int i, int j) {
  if (!grid || !index_ok(i, j)) return;
  std::lock_guard<std::mutex> hold(lock);
  grid[i][j] = P;
  forget_spans(i, j);
}

void BsplSurface::forget_spans(int i, int j) {
  if (!spans_) return;
  // Control point (i, j) enters spans i .. i + p along u and j .. j + q
  // along v.
  for (int su = std::max(i, p); su <= std::min(i + p, n); ++su)
    for (int sv = std::max(j, q); sv <= std::min(j + q, m); ++sv)
      spans_[static_cast<long>(su - p) * (m - q + 1) + (sv - q)].store(nullptr, std::memory_order_release);
}

const BsplSurface::SpanPolynomial* BsplSurface::span_polynomial(int su, int sv) {
  std::atomic<const SpanPolynomial*>& slot = spans_[static_cast<long>(su - p) * (m - q + 1) + (sv - q)];
  if (const SpanPolynomial* made = slot.load(std::memory_order_acquire)) return made;
  std::lock_guard<std::mutex> hold(lock);
  if (const SpanPolynomial* made = slot.load(std::memory_order_acquire)) return made;
  const double* U = u_basis.knots();
  const double* V = v_basis.knots();
  const double hu = U[su + 1] - U[su], hv = V[sv + 1] - V[sv];
  if (!(hu > 0) || !(hv > 0)) return nullptr;
  std::unique_ptr<SpanPolynomial> s(new (std::nothrow) SpanPolynomial{U[su], 1 / hu, V[sv], 1 / hv, {}});
  if (!s) return nullptr;
  try {
    s->c.assign(static_cast<size_t>(p + 1) * (q + 1) * 4, 0.0);
    made_spans_.reserve(made_spans_.size() + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Derivatives of the basis at the span's corner, scaled to Taylor
  // coefficients in x and y.
  double du[kMaxSpanDegree + 1][kMaxSpanDegree + 1], dv[kMaxSpanDegree + 1][kMaxSpanDegree + 1];
  double* du_rows[kMaxSpanDegree + 1];
  double* dv_rows[kMaxSpanDegree + 1];
  for (int k = 0; k <= kMaxSpanDegree; ++k) du_rows[k] = du[k], dv_rows[k] = dv[k];
  const_cast<BsplBasis&>(u_basis).ders_basis_funs(su, U[su], p, du_rows);
  const_cast<BsplBasis&>(v_basis).ders_basis_funs(sv, V[sv], q, dv_rows);
  double f = 1;
  for (int a = 0; a <= p; ++a, f *= hu / a)
    for (int r = 0; r <= p; ++r) du[a][r] *= f;
  f = 1;
  for (int b = 0; b <= q; ++b, f *= hv / b)
    for (int t = 0; t <= q; ++t) dv[b][t] *= f;
  const bool rational = weights != nullptr;
  for (int r = 0; r <= p; ++r)
    for (int t = 0; t <= q; ++t) {
      const int i = su - p + r, j = sv - q + t;
      double pw[4];
      if (rational) {
        weighted[i][j].get(pw);
        pw[3] = weights[i][j];
      } else {
        grid[i][j].get(pw);
        pw[3] = 1.0;
      }
      for (int a = 0; a <= p; ++a)
        for (int b = 0; b <= q; ++b) {
          const double g = du[a][r] * dv[b][t];
          double* c = &s->c[static_cast<size_t>(a * (q + 1) + b) * 4];
          for (int k = 0; k < 4; ++k) c[k] += g * pw[k];
        }
    }
  made_spans_.push_back(std::move(s));
  slot.store(made_spans_.back().get(), std::memory_order_release);
  return made_spans_.back().get();
}

namespace {

// Horner's scheme in y then x over the span's coefficients: the value
// (4 coordinates) at (x, y). The degrees p and q are ints, or
// std::integral_constant where they are fixed, so that the compiler
// unrolls the loops.
template <typename P, typename Q>
void span_value(const double* c, P p, Q q, double x, double y, double out[4]) {
  double acc[4] = {0, 0, 0, 0};
  for (int a = p; a >= 0; --a) {
    const double* ca = c + a * (q + 1) * 4;
    double r[4] = {ca[q * 4], ca[q * 4 + 1], ca[q * 4 + 2], ca[q * 4 + 3]};
    for (int b = q - 1; b >= 0; --b)
      #pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) r[k] = r[k] * y + ca[b * 4 + k];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) acc[k] = acc[k] * x + r[k];
  }
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) out[k] = acc[k];
}

// Horner's scheme for the value and the first two derivatives of the
// polynomial sum_a c[a * stride + k] t^a (4 coordinates at once); N > 0
// fixes the degree at compile time, else it is `degree`.
template <int N>
inline void horner(const double* c, int degree, int stride, double t, double out[3][4]) {
  const int n = N > 0 ? N : degree;
  // Kept in locals, so that the stores to out cannot be taken to change c.
  double v0[4], v1[4] = {0, 0, 0, 0}, v2[4] = {0, 0, 0, 0};
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) v0[k] = c[n * stride + k];
#pragma GCC unroll 8
  for (int a = n - 1; a >= 0; --a) {
    const double* ca = c + a * stride;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      v2[k] = v2[k] * t + v1[k];
      v1[k] = v1[k] * t + v0[k];
      v0[k] = v0[k] * t + ca[k];
    }
  }
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) out[0][k] = v0[k], out[1][k] = v1[k], out[2][k] = 2 * v2[k];
}

// H[k][l] (k + l <= d) from the span's coefficients: the y-derivatives of
// each x-row, then the x-derivatives of each of them, scaled from the
// span's own parameters back to u and v.
template <int P, int Q>
void span_derivatives(const double* c, int p, int q, double x, double y, int d, const double su_scale[3],
                      const double sv_scale[3], double H[3][3][4]) {
  const int pp = P > 0 ? P : p, qq = Q > 0 ? Q : q;
  const int du = std::min(d, pp), dv = std::min(d, qq);
  // rows[a][l]: the l-th y-derivative of the coefficient of x^a.
  double rows[BsplSurface::kMaxSpanDegree + 1][3][4];
#pragma GCC unroll 8
  for (int a = 0; a <= pp; ++a) horner<Q>(c + a * (qq + 1) * 4, qq, 4, y, rows[a]);
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l)
      for (int i = 0; i < 4; ++i) H[k][l][i] = 0.0;
  for (int l = 0; l <= dv; ++l) {
    const int dk = std::min(d - l, du);
    double col[3][4];
    horner<P>(&rows[0][l][0], pp, 3 * 4, x, col);
    for (int k = 0; k <= dk; ++k)
      for (int i = 0; i < 4; ++i) H[k][l][i] = col[k][i] * su_scale[k] * sv_scale[l];
  }
}

}  // namespace

bool BsplSurface::span_sums(double u, double v, int d, double H[3][3][4]) {
  if (!spans_) return false;
  // The span of the last point read is tried first: bulk evaluation
  // walks along rows.
  const double* U = u_basis.knots();
  const double* V = v_basis.knots();
  int su = last_span_u_.load(std::memory_order_relaxed), sv = last_span_v_.load(std::memory_order_relaxed);
  if (!(U[su] <= u && u < U[su + 1])) {
    su = u_basis.find_span(u);
    last_span_u_.store(su, std::memory_order_relaxed);
  }
  if (!(V[sv] <= v && v < V[sv + 1])) {
    sv = v_basis.find_span(v);
    last_span_v_.store(sv, std::memory_order_relaxed);
  }
  const SpanPolynomial* s = span_polynomial(su, sv);
  if (!s) return false;
  const double x = (u - s->u0) * s->inv_hu, y = (v - s->v0) * s->inv_hv;
  const double* c = s->c.data();
  if (d == 0) {
    if (p == 3 && q == 3)
      span_value(c, std::integral_constant<int, 3>{}, std::integral_constant<int, 3>{}, x, y, H[0][0]);
    else
      span_value(c, p, q, x, y, H[0][0]);
    return true;
  }
  const double su_scale[3] = {1, s->inv_hu, s->inv_hu * s->inv_hu};
  const double sv_scale[3] = {1, s->inv_hv, s->inv_hv * s->inv_hv};
  if (p == 3 && q == 3)
    span_derivatives<3, 3>(c, p, q, x, y, d, su_scale, sv_scale, H);
  else
    span_derivatives<0, 0>(c, p, q, x, y, d, su_scale, sv_scale, H);
  return true;
}

void BsplSurface::sums(double u, double v, int d, double H[3][3][4]) {
  if (span_sums(u, v, d, H)) return;
  std::lock_guard<std::mutex> hold(lock);
  homogeneous_sums(u, v, d, weights != nullptr, H);
}

Vector3& BsplSurface::control_point(int i, int j) {
  if (!index_ok(i, j) || !grid) {
    static Vector3 unset;
    unset.invalidate();
    return unset;
  }
  return grid[i][j];
}

void BsplSurface::homogeneous_sums(double u, double v, int d, bool rational, double H[3][3][4]) {
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l)
      for (int c = 0; c < 4; ++c) H[k][l][c] = 0.0;
  const int du = std::min(d, p), dv = std::min(d, q);
  const int su = u_basis.find_span(u), sv = v_basis.find_span(v);
  // The bases' own work rows are shared; the surface's lock covers them.
  BsplBasis& bu = const_cast<BsplBasis&>(u_basis);
  BsplBasis& bv = const_cast<BsplBasis&>(v_basis);
  if (d == 0) {
    bu.basis_funs(su, u, u_rows[0]);
    bv.basis_funs(sv, v, v_rows[0]);
  } else {
    bu.ders_basis_funs(su, u, du, u_rows);
    bv.ders_basis_funs(sv, v, dv, v_rows);
  }
  // col[k]: the u-derivative k of column s (xyz and weight).
  double col[3][4];
  for (int s = 0; s <= q; ++s) {
    for (int k = 0; k <= du; ++k) col[k][0] = col[k][1] = col[k][2] = col[k][3] = 0.0;
    for (int r = 0; r <= p; ++r) {
      const int i = su - p + r, j = sv - q + s;
      double pt[3];
      double w = 1.0;
      if (rational) {
        weighted[i][j].get(pt);
        w = weights[i][j];
      } else {
        grid[i][j].get(pt);
      }
      for (int k = 0; k <= du; ++k) {
        const double f = u_rows[k][r];
        col[k][0] += f * pt[0];
        col[k][1] += f * pt[1];
        col[k][2] += f * pt[2];
        col[k][3] += f * w;
      }
    }
    for (int k = 0; k <= du; ++k) {
      for (int l = 0; l <= std::min(d - k, dv); ++l) {
        const double g = v_rows[l][s];
        for (int c = 0; c < 4; ++c) H[k][l][c] += g * col[k][c];
      }
    }
  }
}

void BsplSurface::eval(double out[3], double u, double v) {
  if (!out) {
    GI_FAIL("zero ptr");
    return;
  }
  if (!complete) return;
  const bool rational = weights != nullptr;
  double H[3][3][4];
  sums(u, v, 0, H);
  const double f = rational ? 1.0 / H[0][0][3] : 1.0;
  for (int c = 0; c < 3; ++c) out[c] = H[0][0][c] * f;
}

void BsplSurface::derivs(double S[3], double Su[3], double Sv[3], double Suu[3], double Svv[3], double Suv[3],
                         double u, double v) {
  if (!S || !Su || !Sv || (Suu && (!Svv || !Suv))) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (!complete) return;
  const int d = Suu ? 2 : 1;
  const bool rational = weights != nullptr;
  double H[3][3][4];
  sums(u, v, d, H);
  if (!rational) {
    for (int c = 0; c < 3; ++c) {
      S[c] = H[0][0][c];
      Su[c] = H[1][0][c];
      Sv[c] = H[0][1][c];
      if (d == 2) {
        Suu[c] = H[2][0][c];
        Svv[c] = H[0][2][c];
        Suv[c] = H[1][1][c];
      }
    }
    return;
  }
  // Quotient rule on the weighted sums A and the weight sums w.
  const double w0 = H[0][0][3];
  GI_CHECK(w0 != 0.0, "zero div");
  const double f = 1.0 / w0;
  double P[3], Pu[3], Pv[3];
  for (int c = 0; c < 3; ++c) {
    P[c] = H[0][0][c] * f;
    Pu[c] = (H[1][0][c] - H[1][0][3] * P[c]) * f;
    Pv[c] = (H[0][1][c] - H[0][1][3] * P[c]) * f;
  }
  for (int c = 0; c < 3; ++c) {
    if (d == 2) {
      Suv[c] = (H[1][1][c] - H[1][1][3] * P[c] - H[1][0][3] * Pv[c] - H[0][1][3] * Pu[c]) * f;
      Suu[c] = (H[2][0][c] - 2 * H[1][0][3] * Pu[c] - H[2][0][3] * P[c]) * f;
      Svv[c] = (H[0][2][c] - 2 * H[0][1][3] * Pv[c] - H[0][2][3] * P[c]) * f;
    }
    S[c] = P[c];
    Su[c] = Pu[c];
    Sv[c] = Pv[c];
  }
}

BsplSurface* giMakeBsplSurface(const double* points, const double* knots_u, int p, int count_u,
                               const double* knots_v, int q, int count_v) {
  auto* s = new (std::nothrow) BsplSurface(points, knots_u, p, count_u, knots_v, q, count_v);
  if (s && !s->is_complete()) {
    delete s;
    return nullptr;
  }
  return s;
}

void giDeleteBsplSurface(BsplSurface* s) {
  constexpr const char* gi_assert_unit = "BSPLSURF";
  if (!s) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  delete s;
}

void BsplSurfaceGetInfo(const BsplSurface* s, const double** knots_u, int* p, int* count_u,
                        const double** knots_v, int* q, int* count_v) {
  *knots_u = s->knots_u();
  *p = s->degree_u();
  *count_u = s->last_u() + 1;
  *knots_v = s->knots_v();
  *q = s->degree_v();
  *count_v = s->last_v() + 1;
}

int BsplSurfaceGetPoint(BsplSurface* s, double out[3], int i, int j) {
  if (!s->index_ok(i, j) || !s->is_complete()) return 0;
  s->control_point(i, j).get(out);
  return 1;
}

void BsplSurfaceSetPoint(BsplSurface* s, const double in[3], int i, int j) {
  s->set_control_point(Vector3(in), i, j);
}

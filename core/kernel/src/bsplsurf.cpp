#include "kernel/bsplsurf.h"

#include <algorithm>
#include <cstring>
#include <new>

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
  std::lock_guard<std::mutex> hold(lock);
  const bool rational = weights != nullptr;
  double H[3][3][4];
  homogeneous_sums(u, v, 0, rational, H);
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
  std::lock_guard<std::mutex> hold(lock);
  const int d = Suu ? 2 : 1;
  const bool rational = weights != nullptr;
  double H[3][3][4];
  homogeneous_sums(u, v, d, rational, H);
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

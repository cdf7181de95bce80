/*
 * Builds and edits rational spline surfaces on top of the plain B-spline class. Beside the control
 * points it keeps their weights and the points already multiplied by them, and the two must change
 * together. The factory checks the weights, picks the plain class when they are exactly 1, and
 * otherwise hands out a rational surface only if its construction ran to the end. The complete
 * flag carries that result, since a constructor cannot return one.
 */
#include "kernel/nurbsurf.h"

#include <cstdint>
#include <cstring>
#include <new>

NurbsSurface::NurbsSurface(const double* points, const double* w, const double* knots_u, int pu, int count_u,
                           const double* knots_v, int qv, int count_v)
    : BsplSurface(points, knots_u, pu, count_u, knots_v, qv, count_v) {
  if (!w) {
    GI_FAIL("invalid argument | zero ptr");
    complete = 0;
    return;
  }
  if (!complete) return;
  // Cleared until the last row is filled, so an early return after a failed allocation leaves the
  // object marked as unusable.
  complete = 0;
  // The row pointers start as null, which lets the destructor run over a half-built table.
  weights = new (std::nothrow) double*[n + 1]();
  weighted = new (std::nothrow) Vector3*[n + 1]();
  if (!weights || !weighted) return;
  for (int i = 0; i <= n; ++i) {
    weights[i] = new (std::nothrow) double[m + 1];
    weighted[i] = new (std::nothrow) Vector3[m + 1];
    if (!weights[i] || !weighted[i]) return;
    for (int j = 0; j <= m; ++j) {
      // The input runs through j fastest: with m = 3, the weight for i = 2, j = 1 is element 9.
      const double wij = w[i * (m + 1) + j];
      weights[i][j] = wij;
      double pt[3];
      grid[i][j].get(pt);
      weighted[i][j].set(wij * pt[0], wij * pt[1], wij * pt[2]);
    }
  }
  complete = 1;
}

NurbsSurface::~NurbsSurface() {
  for (int i = 0; i <= n; ++i) {
    if (weights) delete[] weights[i];
    if (weighted) delete[] weighted[i];
  }
  delete[] weights;
  delete[] weighted;
}

// A bad index or a missing table gives 1, the weight that leaves a point unchanged.
double NurbsSurface::weight(int i, int j) const {
  if (!index_ok(i, j) || !weights) return 1.0;
  return weights[i][j];
}

// Keeps the existing weight and recomputes the weighted point from it. The lock covers both writes
// and forget_spans, which must follow them so that span data from the old point is not used again.
void NurbsSurface::set_control_point(const Vector3& P, int i, int j) {
  if (!grid || !weights || !index_ok(i, j)) return;
  std::lock_guard<std::mutex> hold(lock);
  grid[i][j] = P;
  double pt[3];
  P.get(pt);
  const double w = weights[i][j];
  weighted[i][j].set(w * pt[0], w * pt[1], w * pt[2]);
  forget_spans(i, j);
}

BsplSurface* giMakeSplineSurface(const double* points, const double* weights, const double* knots_u, int p,
                                 int count_u, const double* knots_v, int q, int count_v) {
  constexpr const char* gi_assert_unit = "NURBSURF";
  if (!weights || count_u < 1 || count_v < 1) {
    GI_FAIL("invalid argument | zero ptr");
    return nullptr;
  }
  // Widened before the multiplication, so the product is not formed in int.
  const long count = static_cast<long>(count_u) * count_v;
  bool rational = false;
  for (long k = 0; k < count; ++k) {
    // Written as a negation so that NaN is rejected along with zero and negative weights.
    if (!(weights[k] > 0.0)) {
      GI_FAIL("invalid argument | weight not positive");
      return nullptr;
    }
    // Compares bit patterns, so only an exact 1.0 counts as plain; weights that are all 2.0 still
    // make a rational surface.
    std::uint64_t a, b;
    const double one = 1.0;
    std::memcpy(&a, &weights[k], sizeof a);
    std::memcpy(&b, &one, sizeof b);
    if (a != b) rational = true;
  }
  if (!rational) return giMakeBsplSurface(points, knots_u, p, count_u, knots_v, q, count_v);
  auto* s = new (std::nothrow) NurbsSurface(points, weights, knots_u, p, count_u, knots_v, q, count_v);
  if (s && !s->is_complete()) {
    delete s;
    return nullptr;
  }
  return s;
}

void giDeleteSplineSurface(BsplSurface* s) {
  constexpr const char* gi_assert_unit = "NURBSURF";
  if (!s) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  delete s;
}

// Neither pointer is tested, so both must be valid.
void SplineSurfaceWeight(const BsplSurface* s, double* out, int i, int j) { *out = s->weight(i, j); }

/*
 * Evaluates B-spline basis functions and their derivatives over a knot sequence, and steps between
 * distinct knots. A caller first gets a span from find_span and passes it with the same parameter
 * to basis_funs or ders_basis_funs. These two overwrite work rows held in the object, so one basis
 * must not evaluate in two threads at once. A failed construction leaves no knots, which the other
 * methods test for.
 */
#include "kernel/bspl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "BSPL";
}  // namespace

BsplBasis::BsplBasis(const double* knots, int degree, int m) {
  if (!knots) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (degree <= 0) {
    GI_FAIL("invalid argument | degree too small");
    return;
  }
  if (m < 2 * degree + 2) {
    GI_FAIL("invalid argument | too few knot points");
    return;
  }
  for (int i = 1; i < m; ++i) GI_CHECK(knots[i] >= knots[i - 1], "invalid knot sequence");
  p = degree;
  // Index of the last basis function: 8 knots of degree 3 give n = 3, so functions 0 to 3.
  n = m - p - 2;
  const int w = p + 1;
  the_knots = new (std::nothrow) double[m];
  left = new (std::nothrow) double[w];
  right = new (std::nothrow) double[w];
  a0 = new (std::nothrow) double[w];
  a1 = new (std::nothrow) double[w];
  // The rows start as null so that release() can run after only some of them were allocated.
  table = new (std::nothrow) double*[w]();
  bool ok = the_knots && left && right && a0 && a1 && table;
  for (int r = 0; ok && r < w; ++r) ok = (table[r] = new (std::nothrow) double[w]) != nullptr;
  if (!ok) {
    GI_FAIL("low on memory");
    release();
    return;
  }
  std::memcpy(the_knots, knots, sizeof(double) * m);
}

BsplBasis::~BsplBasis() { release(); }

void BsplBasis::release() {
  if (table)
    for (int r = 0; r <= p; ++r) delete[] table[r];
  delete[] table;
  delete[] a0;
  delete[] a1;
  delete[] left;
  delete[] right;
  delete[] the_knots;
  the_knots = left = right = a0 = a1 = nullptr;
  table = nullptr;
}

const double* BsplBasis::knots() const {
  GI_CHECK(the_knots, "invalid bspline");
  return the_knots;
}

// Returns i between p and n with U[i] <= u < U[i + 1], except at or outside the ends, where the
// first or last span is used. For the cubic knots 0,0,0,0,1,2,2,2,2, u = 0.5 gives 3, while u = 1
// and u = 2 give 4.
int BsplBasis::find_span(double u) const {
  if (!the_knots) {
    GI_FAIL("invalid bspline");
    return 0;
  }
  const double* U = the_knots;
  if (u < U[0] || u > U[n + 1]) GI_FAIL("invalid argument | u beyond range");
  // Everything at or beyond the end of the domain belongs to the last span of
  // non-zero length; everything before knots[p + 1] to the first, so that the
  // bisection below always has knots[low] <= u < knots[high].
  if (u >= U[n + 1]) {
    if (U[n] != U[n + 1]) return n;
    int i = n - 1;
    while (i > p && U[i] == U[n + 1]) --i;
    return i;
  }
  if (u < U[p + 1]) return p;
  int low = p, high = n + 1;
  for (;;) {
    const int mid = (low + high) / 2;
    if (U[mid] <= u && u < U[mid + 1]) return mid;
    if (u >= U[mid])
      low = mid;
    else
      high = mid;
  }
}

// N receives p + 1 values, N[j] belonging to control point i - p + j.
void BsplBasis::basis_funs(int i, double u, double* N) {
  if (!N) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (!the_knots) {
    GI_FAIL("invalid bspline");
    return;
  }
  fill_table(i, u, "zero division");
  for (int j = 0; j <= p; ++j) N[j] = table[j][p];
}

// Column j on and above the diagonal holds the values of degree j, and the knot differences below
// it serve ders_basis_funs as divisors. On the cubic Bezier knots at u = 0.5 the columns are 1;
// 0.5, 0.5; 0.25, 0.5, 0.25; and 0.125, 0.375, 0.375, 0.125.
void BsplBasis::fill_table(int i, double u, const char* zero_text) {
  const double* U = the_knots;
  double** t = table;
  t[0][0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - U[i + 1 - j];
    right[j] = U[i + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      // This equals U[i + r + 1] - U[i + 1 - j + r], which covers span i and so is non-zero
      // whenever that span has length.
      t[j][r] = right[r + 1] + left[j - r];
      GI_CHECK(t[j][r] != 0.0, zero_text);
      const double temp = t[r][j - 1] / t[j][r];
      t[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    t[j][j] = saved;
  }
}

// D needs k + 1 rows of p + 1 values; row d takes derivative d, and row 0 the plain values.
void BsplBasis::ders_basis_funs(int i, double u, int k, double** D) {
  if (!D) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (!the_knots) {
    GI_FAIL("invalid bspline");
    return;
  }
  fill_table(i, u, "zero div");
  double** t = table;
  for (int j = 0; j <= p; ++j) D[0][j] = t[j][p];
  // Derivative rows above the degree are zero; the triangular scheme only
  // produces rows up to p.
  const int kk = std::min(k, p);
  for (int d = kk + 1; d <= k; ++d)
    for (int j = 0; j <= p; ++j) D[d][j] = 0.0;
  for (int r = 0; r <= p; ++r) {
    // Two rows suffice because the coefficients of order d need only those of order d - 1; the
    // swap below exchanges their roles.
    double* a[2] = {a0, a1};
    int s1 = 0, s2 = 1;
    a[s1][0] = 1.0;
    for (int d = 1; d <= kk; ++d) {
      const int rk = r - d, pk = p - d;
      double sum = 0.0;
      if (r >= d) {
        GI_CHECK(t[pk + 1][rk] != 0.0, "zero division");
        a[s2][0] = a[s1][0] / t[pk + 1][rk];
        sum = a[s2][0] * t[rk][pk];
      }
      // These bounds keep rk + j within 0 to pk. For p = 3, r = 1, d = 3 only j = 2 remains.
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = (r - 1 <= pk) ? d - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        GI_CHECK(t[pk + 1][rk + j] != 0.0, "zero division");
        a[s2][j] = (a[s1][j] - a[s1][j - 1]) / t[pk + 1][rk + j];
        sum += a[s2][j] * t[rk + j][pk];
      }
      if (r <= pk) {
        GI_CHECK(t[pk + 1][r] != 0.0, "zero div");
        a[s2][d] = -a[s1][d - 1] / t[pk + 1][r];
        sum += a[s2][d] * t[r][pk];
      }
      D[d][r] = sum;
      std::swap(s1, s2);
    }
  }
  // Applies the factor p (p - 1) ... (p - d + 1) left out above: 3, 6, 6 for a cubic.
  double f = p;
  for (int d = 1; d <= kk; ++d) {
    for (int j = 0; j <= p; ++j) D[d][j] *= f;
    f *= (p - d);
  }
}

// Gives the largest knot strictly below u, skipping repeats, and u itself at the first knot.
double BsplBasis::prev_knot(double u) const {
  if (!the_knots) {
    GI_FAIL("invalid bspline");
    return u;
  }
  const double* U = the_knots;
  if (u == U[0]) return u;
  int i = find_span(u);
  while (i > 0 && !(U[i] < u)) --i;
  if (!(U[i] < u)) {
    GI_FAIL("defect");
    return U[0];
  }
  return U[i];
}

double BsplBasis::next_knot(double u) const {
  if (!the_knots) {
    GI_FAIL("invalid bspline");
    return u;
  }
  const double* U = the_knots;
  if (u >= U[n + 1]) {
    if (u > U[n + 1]) find_span(u);  // reports the range
    return U[n + 1];
  }
  // Spans are half open, so U[i + 1] lies beyond u even when u is a knot.
  const int i = find_span(u);
  GI_CHECK(U[i + 1] > u, "defect");
  return U[i + 1];
}

BsplBasis& cubic_bezier_basis() {
  static const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  // One basis per thread, since evaluation writes to its work rows.
  thread_local BsplBasis basis(knots, 3, 8);
  return basis;
}

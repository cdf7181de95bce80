// Roots of a polynomial in an interval: closed forms to degree two, a
// Sturm sequence above, Newton with a bisection fallback for each isolated
// root.
#include "model/poly_roots.h"

#include <cmath>
#include <utility>

#include "work_array.h"

using namespace zor::model;

namespace {

constexpr double kEps2 = 2.220446049250313e-16;
constexpr double kDropLeading = 1e-10;
constexpr double kDropRemainder = 1e-12;
constexpr double kZero = 1e-13;
constexpr double kNudge = 1e-7;
constexpr int kMaxCounts = 100;
// The ends are nudged off a root at most this often: a polynomial that is
// flat to 1e-13 over a longer stretch has no isolated roots there anyway.
constexpr int kMaxNudges = 100000;

double horner(const double* c, int degree, double x) {
  double v = c[0];
  for (int i = 1; i <= degree; ++i) v = v * x + c[i];
  return v;
}

// Stores the root when it lies in [a, b] and there is room.
void keep(double r, double a, double b, double* roots, int* count, int room) {
  if (r >= a && r <= b && *count < room) roots[(*count)++] = r;
}

int linear_or_quadratic(const double* c, int n, double a, double b, double* roots) {
  int count = 0;
  if (n == 1) {
    keep(-c[1] / c[0], a, b, roots, &count, 1);
    return count;
  }
  const double h = c[1] / 2;
  double r[2];
  int k = 0;
  if (std::fabs(c[0]) >= kEps2) {
    const double d = h * h - c[0] * c[2];
    if (d >= kEps2) {
      r[k++] = (-h - std::sqrt(d)) / c[0];
      r[k++] = (std::sqrt(d) - h) / c[0];
    } else if (d >= -kEps2) {
      r[k++] = -h / c[0];
    }
  } else if (std::fabs(h) >= kEps2) {
    r[k++] = -0.5 * c[2] / h;
  }
  if (k == 2 && r[1] < r[0]) std::swap(r[0], r[1]);
  for (int i = 0; i < k; ++i) keep(r[i], a, b, roots, &count, 2);
  return count;
}

// The Sturm sequence of a polynomial of degree n >= 3, S0 = p / c0 and
// S1 = p' / c0, each next one the negated remainder of the two before.
class SturmSequence {
 public:
  SturmSequence(const double* c, int n)
      : coef_(static_cast<std::size_t>((n + 2) * (n + 2) / 2 + n + 2)), degree_(n + 2), start_(n + 2) {
    if (!coef_ || !degree_ || !start_) return;
    ok_ = true;
    double* s0 = coef_.data();
    for (int i = 0; i <= n; ++i) s0[i] = c[i] / c[0];
    double* s1 = s0 + n + 1;
    for (int i = 0; i < n; ++i) s1[i] = (n - i) * c[i] / c[0];
    degree_[0] = n, start_[0] = 0;
    degree_[1] = n - 1, start_[1] = n + 1;
    count_ = 2;
    while (degree_[count_ - 1] > 0 && append_remainder()) {
    }
  }
  explicit operator bool() const { return ok_; }

  double p(double x) const { return horner(coef_.data(), degree_[0], x); }
  double dp(double x) const { return horner(coef_.data() + start_[1], degree_[1], x); }

  // Sign changes at x; false when p(x) is exactly zero.
  bool changes(double x, int* v) const {
    *v = 0;
    int last = 0;
    for (int i = 0; i < count_; ++i) {
      const double s = horner(coef_.data() + start_[i], degree_[i], x);
      if (i == 0 && s == 0.0) return false;
      const int sign = s > 0 ? 1 : (s < 0 ? -1 : 0);
      if (sign == 0) continue;
      if (last != 0 && sign != last) ++*v;
      last = sign;
    }
    return true;
  }

 private:
  // -(S[k-2] mod S[k-1]) as S[k]; false when the remainder vanishes.
  bool append_remainder() {
    const int k = count_;
    const int da = degree_[k - 2], db = degree_[k - 1];
    const double* b = coef_.data() + start_[k - 1];
    double* r = coef_.data() + start_[k - 1] + db + 1;  // scratch: the next slot and beyond
    const double* src = coef_.data() + start_[k - 2];
    for (int i = 0; i <= da; ++i) r[i] = src[i];
    for (int i = 0; i <= da - db; ++i) {
      const double q = r[i] / b[0];
      for (int j = 0; j <= db; ++j) r[i + j] -= q * b[j];
    }
    // The remainder is r[da - db + 1 .. da]; drop its small leading terms.
    int first = da - db + 1, degree = db - 1;
    while (degree >= 0 && std::fabs(r[first]) < kDropRemainder) ++first, --degree;
    if (degree < 0) return false;
    for (int i = 0; i <= degree; ++i) r[i] = -r[first + i];
    degree_[k] = degree;
    start_[k] = start_[k - 1] + db + 1;
    ++count_;
    return true;
  }

  WorkArray<double> coef_;
  WorkArray<int> degree_;
  WorkArray<int> start_;
  int count_ = 0;
  bool ok_ = false;
};

// One root of p in [lo, hi], where the sequence counts exactly one.
double refine_root(const SturmSequence& s, double lo, double hi) {
  double r = 0.5 * (lo + hi);
  for (int i = 0; i < 30; ++i) {
    const double pv = s.p(r);
    if (std::fabs(pv) < kZero) break;
    const double d = s.dp(r);
    if (d == 0.0) break;
    r -= pv / d;
    r = r < lo ? lo : (r > hi ? hi : r);
  }
  if (std::fabs(s.p(r)) <= kZero) return r;
  double a = lo, b = hi, pa = s.p(lo);
  for (int i = 0; i < 200 && b - a > kZero; ++i) {
    r = 0.5 * (a + b);
    const double pm = s.p(r);
    if (std::fabs(pm) <= kZero) return r;
    if ((pm > 0) == (pa > 0))
      a = r, pa = pm;
    else
      b = r;
  }
  return 0.5 * (a + b);
}

int sturm_roots(const double* c, int n, double a, double b, double* roots) {
  const SturmSequence s(c, n);
  if (!s) return 0;
  int count = 0;
  double x = a;
  if (std::fabs(s.p(a)) <= kZero) {
    roots[count++] = a;
    for (int i = 0; i < kMaxNudges && std::fabs(s.p(x)) <= kZero; ++i) x += kNudge;
  }
  double y = b;
  for (int i = 0; i < kMaxNudges && std::fabs(s.p(y)) <= kZero; ++i) y += kNudge;
  int v_lo = 0;
  s.changes(x, &v_lo);
  double lo = x, hi = y;
  int counts = 0;
  while (lo < b) {
    int v_hi = 0;
    for (;;) {
      if (++counts > kMaxCounts) return -100;
      if (s.changes(hi, &v_hi) && std::fabs(s.p(hi)) > kZero) break;
      hi += kNudge;
    }
    const int inside = v_lo - v_hi;
    if (inside >= 2) {
      hi = 0.5 * (lo + hi);
      continue;
    }
    if (inside == 1) {
      const double r = refine_root(s, lo, hi);
      if (r <= b && count < n) roots[count++] = r;
    }
    lo = hi, v_lo = v_hi, hi = y;
  }
  return count;
}

}  // namespace

extern "C" int PolyRootsInInterval(double* c, int n, double a, double b, double* roots) {
  while (n > 0 && std::fabs(c[0]) <= kDropLeading) ++c, --n;
  if (n <= 0) return 0;
  if (n <= 2) return linear_or_quadratic(c, n, a, b, roots);
  return sturm_roots(c, n, a, b, roots);
}

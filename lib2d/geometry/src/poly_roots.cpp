// Real roots of a polynomial in an interval: a Sturm sequence isolates the
// roots, Newton's method (with bisection as the fallback) refines each.
#include <cmath>
#include <cstring>

#include "lib2d/alloc2d.h"
#include "lib2d/bezier_numerics.h"

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr double kZero = 1e-13;
constexpr double kShift = 1e-7;

double horner(const double* c, int degree, double x) {
  double v = c[0];
  for (int i = 1; i <= degree; ++i) v = v * x + c[i];
  return v;
}

// The Sturm sequence in one block: member k has degree deg[k] and its
// coefficients start at coef + start[k].
struct SturmSequence {
  double* coef = nullptr;
  int* deg = nullptr;
  int* start = nullptr;
  int members = 0;

  ~SturmSequence() {
    free2d(coef);
    free2d(deg);
    free2d(start);
  }
  const double* member(int k) const { return coef + start[k]; }
  double value(int k, double x) const { return horner(member(k), deg[k], x); }

  // Sign changes at x, or -1 when x is a root.
  int sign_changes(double x) const {
    const double v0 = value(0, x);
    if (std::fabs(v0) <= kZero) return -1;
    int changes = 0;
    bool last_positive = v0 > 0;
    for (int k = 1; k < members; ++k) {
      const double v = value(k, x);
      if (v == 0) continue;
      if ((v > 0) != last_positive) {
        ++changes;
        last_positive = v > 0;
      }
    }
    return changes;
  }
};

// Builds the sequence of the monic polynomial c (degree n >= 3); false when
// memory runs out.
bool build_sturm(const double* c, int n, SturmSequence* s) {
  const size_t block = static_cast<size_t>((n + 2) * (n + 2) / 2 + (n + 2));
  s->coef = static_cast<double*>(alloc2d(block * sizeof(double)));
  s->deg = static_cast<int*>(alloc2d((n + 2) * sizeof(int)));
  s->start = static_cast<int*>(alloc2d((n + 2) * sizeof(int)));
  if (!s->coef || !s->deg || !s->start) return false;

  double* p0 = s->coef;
  for (int i = 0; i <= n; ++i) p0[i] = c[i] / c[0];
  s->deg[0] = n;
  s->start[0] = 0;
  double* p1 = p0 + n + 1;
  for (int i = 0; i < n; ++i) p1[i] = (n - i) * c[i] / c[0];
  s->deg[1] = n - 1;
  s->start[1] = n + 1;
  s->members = 2;
  int next = 2 * n + 1;

  while (s->members < n + 2 && s->deg[s->members - 1] >= 1) {
    const int ka = s->members - 2, kb = s->members - 1;
    const int da = s->deg[ka], db = s->deg[kb];
    // Remainder of member ka divided by member kb, worked in a scratch copy.
    double* r = s->coef + next;
    std::memcpy(r, s->member(ka), (da + 1) * sizeof(double));
    const double* d = s->member(kb);
    int rd = da;
    int lead = 0;  // index of the current leading coefficient in r
    while (rd >= db) {
      const double q = r[lead] / d[0];
      for (int i = 0; i <= db; ++i) r[lead + i] -= q * d[i];
      ++lead;
      --rd;
      while (rd >= 0 && std::fabs(r[lead]) < 1e-12) {
        ++lead;
        --rd;
      }
    }
    if (rd < 0) break;  // the remainder vanished
    for (int i = 0; i <= rd; ++i) r[i] = -r[lead + i];
    s->deg[s->members] = rd;
    s->start[s->members] = next;
    ++s->members;
    next += rd + 1;
  }
  return true;
}

// One root in [lo, hi]: Newton from the middle, bisection when it fails.
double refine_root(const SturmSequence& s, double lo, double hi) {
  double x = (lo + hi) / 2;
  for (int step = 0; step < 30; ++step) {
    const double v = s.value(0, x);
    if (std::fabs(v) < kZero) break;
    const double dv = s.value(1, x);
    if (dv == 0) break;
    double nx = x - v / dv;
    if (nx < lo) nx = lo;
    if (nx > hi) nx = hi;
    const double moved = std::fabs(nx - x);
    x = nx;
    if (moved < kZero) break;
  }
  if (std::fabs(s.value(0, x)) <= kZero) return x;
  double a = lo, b = hi;
  const bool lo_positive = s.value(0, lo) > 0;
  for (int i = 0; i < 200 && b - a > kZero; ++i) {
    const double mid = (a + b) / 2;
    const double v = s.value(0, mid);
    if (std::fabs(v) <= kZero) return mid;
    if ((v > 0) == lo_positive)
      a = mid;
    else
      b = mid;
  }
  return (a + b) / 2;
}

}  // namespace

int poly_roots_in_interval(double* c, int degree, double a, double b, double* roots) {
  int lead = 0;
  while (degree >= 0 && std::fabs(c[lead]) <= 1e-10) {
    ++lead;
    --degree;
  }
  if (lead > 0 && degree >= 0) std::memmove(c, c + lead, (degree + 1) * sizeof(double));
  if (degree <= 0) return 0;
  if (degree == 1) {
    const double r = -c[1] / c[0];
    if (r < a || r > b) return 0;
    roots[0] = r;
    return 1;
  }
  if (degree == 2) return quadratic_roots_in_interval(c[0], c[1] / 2, c[2], a, b, &roots[0], &roots[1]);

  SturmSequence s;
  if (!build_sturm(c, degree, &s)) return -1;

  int count = 0;
  double lo = a;
  if (std::fabs(s.value(0, a)) <= kZero) {
    roots[count++] = a;
    for (int i = 0; i < 1000 && std::fabs(s.value(0, lo)) <= kZero; ++i) lo += kShift;
  }
  double upper = b;
  for (int i = 0; i < 1000 && std::fabs(s.value(0, upper)) <= kZero; ++i) upper += kShift;

  int n_lo = s.sign_changes(lo);
  // Each round isolates the lowest interval above lo holding at most one
  // root; the guard bounds the rounds for pathological clusters.
  for (int round = 0; lo < upper && round < 4 * degree + 64; ++round) {
    double hi = upper;
    for (int halvings = 0; halvings < 400; ++halvings) {
      const int n_hi = s.sign_changes(hi);
      if (n_hi == -1) {  // hi hit a root exactly
        hi += kShift;
        continue;
      }
      const int k = n_lo - n_hi;
      if (k <= 0) break;
      if (k == 1 || hi - lo < kEps) {
        const double r = refine_root(s, lo, hi);
        if (r <= b && count <= degree) roots[count++] = r;
        break;
      }
      hi = (lo + hi) / 2;
    }
    lo = hi;
    n_lo = s.sign_changes(lo);
    if (n_lo == -1) {
      lo += kShift;
      n_lo = s.sign_changes(lo);
    }
  }
  return count;
}

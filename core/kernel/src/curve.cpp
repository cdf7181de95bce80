#include "kernel/curve.h"

#include <cmath>
#include <limits>
#include <vector>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "CURVE";
// Chord passes of a smooth-piece length: 1, 2, 4, ... up to 2^19 chords.
constexpr int kMaxChordPasses = 20;
// Passes made before the lengths may count as settled: two chord sums can
// agree by chance (an S-curve whose middle lies on its chord).
constexpr int kMinChordPasses = 3;
constexpr int kMaxNewtonSteps = 100;

// The argument checks shared by the arc length and the smooth-piece length.
void check_arc_args(const giCurve& c, double t0, double t1, double tol) {
  GI_CHECK(c.u_start() <= t0 && t0 < t1, "invalid argument | Invalid t0");
  GI_CHECK(t1 <= c.u_end(), "invalid argument | invalid t1");
  GI_CHECK(tol > 0.0, "invalid argument | tol not within range");
  GI_CHECK(c.is_valid(), "invalid segment");
}
}  // namespace

GI_IMPLEMENT_CLASS(giCurve, giObject)

giCurve::~giCurve() = default;

giCurve* giCurve::clone() const {
  GI_FAIL("must override");
  return nullptr;
}

double giCurve::u_start() const {
  GI_FAIL("this function must be overloaded");
  return 0.0;
}

double giCurve::u_end() const {
  GI_FAIL("this function must be overloaded");
  return 1.0;
}

double giCurve::piece_start(double) const { return u_start(); }

double giCurve::piece_end(double) const { return u_end(); }

Vector3 giCurve::value(double) const {
  GI_FAIL("generic class mf called");
  return Vector3();
}

void giCurve::get_value(double xyz[3], double u) const {
  GI_CHECK(xyz != nullptr, "invalid argument | zero ptr");
  GI_CHECK(u >= u_start(), "invalid argument | u too small");
  GI_CHECK(u <= u_end(), "invalid argument | u too large");
  if (!xyz) return;
  Vector3 v = value(u);
  v.get(xyz);
}

void giCurve::get_derivs(double p[3], double d1[3], double d2[3], double u) const {
  GI_CHECK(p != nullptr, "invalid argument | zero ptr");
  GI_CHECK(d1 != nullptr, "invalid argument | zero ptr");
  GI_CHECK(u >= u_start(), "invalid argument | u too small");
  GI_CHECK(u <= u_end(), "invalid argument | u too large");
  if (!p || !d1) return;
  Vector3 out[3];
  derivs(out, d2 ? 2 : 1, u);
  out[0].get(p);
  out[1].get(d1);
  if (d2) out[2].get(d2);
}

Vector3 giCurve::deriv1(double u) const {
  GI_CHECK(u >= u_start() && u <= u_end(), "invalid argument | param not within [0,num_pos()]");
  Vector3 out[2];
  derivs(out, 1, u);
  return out[1];
}

Vector3 giCurve::deriv2(double u) const {
  GI_CHECK(u >= u_start() && u <= u_end(), "invalid argument | param not within [0,num_pos()]");
  Vector3 out[3];
  derivs(out, 2, u);
  return out[2];
}

Vector3 giCurve::tangent(double u) const {
  double us = u_start(), ue = u_end();
  GI_CHECK(u >= us && u <= ue, "invalid argument | param not within [0,num_pos()]");
  GI_CHECK(is_valid(), "invalid giCurve");
  Vector3 d = deriv1(u);
  if (d.length() < 1e-8) {
    double step = 0.01 * (ue - us);
    for (int i = 0; i < 200; ++i) {
      int k = i / 2 + 1;
      double t = (i % 2 == 0) ? u - k * step : u + k * step;
      if (t < us) t = us;
      if (t > ue) t = ue;
      d = deriv1(t);
      if (d.length() >= 1e-8) break;
    }
  }
  if (d.length() == 0.0) return Vector3();
  d.normalize();
  return d;
}

double giCurve::length(double tol) const {
  GI_CHECK(tol > 0.0, "invalid argument | parameter not within range");
  GI_CHECK(is_valid(), "invalid segment");
  if (the_length >= 0.0) return the_length;
  the_length = arc_length(u_start(), u_end(), tol);
  return the_length;
}

double giCurve::arc_length(double t0, double t1, double tol) const {
  if (t1 == t0) return 0.0;
  check_arc_args(*this, t0, t1, tol);
  // Count the smooth pieces met; a piece end that stops advancing (the end
  // of the curve, short of a t1 beyond it) ends the count.
  int n = 1;
  for (double p = piece_end(t0); p < t1;) {
    double next = piece_end(p);
    if (!(next > p)) break;
    ++n;
    p = next;
  }
  double piece_tol = tol / n;
  double sum = 0.0;
  double a = t0;
  for (int i = 0; i < n; ++i) {
    double b = piece_end(a);
    if (b > t1) b = t1;
    sum += piece_arc_length(a, b, piece_tol);
    a = b;
    if (b == t1) break;
  }
  return sum;
}

double giCurve::piece_arc_length(double t0, double t1, double tol) const {
  if (t1 == t0) return 0.0;
  check_arc_args(*this, t0, t1, tol);
  GI_CHECK(piece_end(t0) >= t1, "invalid argument | not continious");
  // The chord sums of a smooth piece approach its length as the square of
  // the chord length; one extrapolation step takes that term out, and the
  // chords are halved until two extrapolated lengths agree within half the
  // tolerance (or only rounding is left between them).
  double half = 0.5 * tol;
  std::vector<Vector3> points{value(t0), value(t1)};
  double sum_prev = 0.0, length_prev = 0.0, length = 0.0;
  int n = 1;
  for (int pass = 0; pass < kMaxChordPasses; ++pass) {
    if (pass > 0) {
      std::vector<Vector3> finer(2 * n + 1);
      for (int i = 0; i <= n; ++i) finer[2 * i] = points[i];
      for (int i = 1; i <= n; ++i) {
        const int k = 2 * i - 1, m = 2 * n;
        finer[k] = value(((m - k) * t0 + k * t1) / m);
      }
      points.swap(finer);
      n *= 2;
    }
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) sum += (points[i] - points[i - 1]).length();
    length = pass == 0 ? sum : sum + (sum - sum_prev) / 3.0;
    if (pass + 1 >= kMinChordPasses) {
      const double change = std::fabs(length - length_prev);
      if (change < half || change <= 64.0 * std::numeric_limits<double>::epsilon() * std::fabs(length)) break;
    }
    sum_prev = sum;
    length_prev = length;
  }
  GI_CHECK(length > 0.0, "zero length");
  return length;
}

double giCurve::len2param(double t0, double len, double tol) const {
  GI_CHECK(u_start() <= t0 && t0 < u_end(), "invalid argument | wrong t0");
  GI_CHECK(len >= 0.0, "invalid argument | wrong len");
  GI_CHECK(tol > 0.0, "invalid argument | wrong tol");
  if (len == 0.0) return t0;
  double tol1 = 0.1 * tol;

  // Find the smooth piece in which the length runs out.
  double a = t0, b = piece_end(a);
  double sum = 0.0, sum_prev = 0.0;
  for (;;) {
    // The end of the curve (or a piece end that does not advance): a
    // length beyond it gives the end.
    if (!(b > a)) return a;
    sum_prev = sum;
    sum += piece_arc_length(a, b, tol1);
    if (sum >= len) break;
    a = b;
    b = piece_end(a);
  }
  if (sum == len) return b;
  double rest = len - sum_prev;
  GI_CHECK(rest > 0.0, "defect");
  double whole = arc_length(a, b, tol1) - rest;
  if (whole <= 0.0) {
    GI_CHECK(whole == 0.0, "defect");
    return b;
  }

  // Bracketed Newton on F(t) = arc_length(a, t) - rest with the speed as F'.
  double lo = a, hi = b;
  double t = 0.5 * (a + b);
  double dt = b - a;
  double f = arc_length(a, t, tol1) - rest;
  double g = deriv1(t).length();
  for (int i = 0; i < kMaxNewtonSteps; ++i) {
    if (((t - hi) * g - f) * ((t - lo) * g - f) >= 0.0 || std::fabs(dt * g) < std::fabs(2.0 * f)) {
      dt = 0.5 * (hi - lo);
      t = lo + dt;
      if (t == lo) break;
    } else {
      dt = f / g;
      double before = t;
      t -= dt;
      if (t == before) break;
    }
    if (t < a) t = a;
    if (t > b) t = b;
    f = arc_length(a, t, tol1) - rest;
    g = deriv1(t).length();
    if (std::fabs(f) <= tol) break;
    if (f < 0.0) lo = t; else hi = t;
  }
  return t;
}

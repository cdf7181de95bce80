// Rational B-splines to cubic Bezier chains: each knot span is cut into
// pieces, each piece a cubic Hermite span from the curve's points and
// first derivatives at its ends, the step chosen from the size of the
// fourth derivative and checked at the middle of the piece.
#include "lib2d/nurbs_to_bezier.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/fault_injection.h"
#include "lib2d/context2d.h"

namespace {

constexpr double kZero = 1.1920928955078125e-7;  // 2^-23

struct P3 {
  double x = 0, y = 0, z = 0;
};
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator*(double k, P3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool Below(double x, double t) { return nurbs_curve_input().rightSide ? x < t : x <= t; }

// The curve's point, first derivative and the size of the part of its
// fourth derivative across the first; false when the weights sum to 0.
struct Eval {
  P3 point, d1;
  double d4 = 0;
};

// The control points multiplied by their weights, made once per curve.
struct Weighted {
  std::vector<double> x, y, z;
  explicit Weighted(const NurbsCurveInput& in) : x(in.x.size()), y(in.y.size()), z(in.z.size()) {
    for (size_t i = 0; i < x.size(); ++i) {
      x[i] = in.weights[i] * in.x[i];
      y[i] = in.weights[i] * in.y[i];
      z[i] = in.weights[i] * in.z[i];
    }
  }
};

bool Evaluate(const Weighted& wp, double u, int derivatives, Eval* out) {
  const NurbsCurveInput& in = nurbs_curve_input();
  const int n = in.count, k = in.order;
  const double *wx = wp.x.data(), *wy = wp.y.data(), *wz = wp.z.data();
  P3 A[5];
  double W[5];
  for (int j = 0; j <= derivatives; ++j) {
    A[j] = {bspline_value(in.knots.data(), wx, n, k, u, j), bspline_value(in.knots.data(), wy, n, k, u, j),
            bspline_value(in.knots.data(), wz, n, k, u, j)};
    W[j] = bspline_value(in.knots.data(), in.weights.data(), n, k, u, j);
  }
  if (W[0] == 0.0) return false;
  const double w = W[0];
  const double R0 = 1 / w;
  out->point = R0 * A[0];
  if (derivatives == 0) return true;
  // Derivatives of 1 / W by the chain rule.
  const double w1 = W[1], w2 = W[2], w3 = W[3], w4 = W[4];
  const double R1 = -w1 / (w * w);
  const double R2 = 2 * w1 * w1 / (w * w * w) - w2 / (w * w);
  const double R3 = -6 * w1 * w1 * w1 / std::pow(w, 4) + 6 * w1 * w2 / (w * w * w) - w3 / (w * w);
  const double R4 = 24 * std::pow(w1, 4) / std::pow(w, 5) - 36 * w1 * w1 * w2 / std::pow(w, 4) +
                    6 * w2 * w2 / (w * w * w) + 8 * w1 * w3 / (w * w * w) - w4 / (w * w);
  out->d1 = R0 * A[1] + R1 * A[0];
  const P3 D4 = R0 * A[4] + 4.0 * (R1 * A[3] + R3 * A[1]) + 6.0 * (R2 * A[2]) + R4 * A[0];
  const double l2 = Dot(out->d1, out->d1);
  out->d4 = l2 > 0 ? std::sqrt(Dot(D4 - (Dot(D4, out->d1) / l2) * out->d1,
                                   D4 - (Dot(D4, out->d1) / l2) * out->d1))
                   : 0.0;
  return true;
}

P3 BezierAt(const P3 c[4], double v) {
  const double w = 1 - v;
  return (w * w * w) * c[0] + (3 * w * w * v) * c[1] + (3 * w * v * v) * c[2] + (v * v * v) * c[3];
}

P3 BezierSlope(const P3 c[4], double v) {
  const double w = 1 - v;
  return (3 * w * w) * (c[1] - c[0]) + (6 * w * v) * (c[2] - c[1]) + (3 * v * v) * (c[3] - c[2]);
}

// Whether the span passes within the tolerance of the curve's point m.
bool MiddleWithin(const P3 c[4], P3 m, double tolerance) {
  double v = 0.5;
  for (int k = 0; k < 2; ++k) {
    const P3 d = BezierSlope(c, v);
    const double d2 = Dot(d, d);
    if (d2 <= 0) break;
    v -= Dot(d, BezierAt(c, v) - m) / d2;
  }
  const P3 off = BezierAt(c, v) - m;
  return std::sqrt(Dot(off, off)) <= tolerance;
}

bool Consistent(const NurbsCurveInput& in) {
  const size_t n = static_cast<size_t>(in.count);
  return in.order >= 1 && in.order <= kMaxNurbsOrder && in.count >= in.order &&
         in.knots.size() == n + static_cast<size_t>(in.order) && in.weights.size() == n &&
         in.x.size() == n && in.y.size() == n && in.z.size() == n;
}

// The pieces of one knot span from s to `end`, appended to `points`.
// False when an evaluation fails.
// A curve whose fourth derivative is huge beside the tolerance would take
// steps too small to end, and one with a pole halves each step many times:
// past this many Bezier spans, or this many evaluations, the conversion
// fails.
constexpr size_t kMaxBezierPoints = 3 * 4096;
constexpr int kMaxEvaluations = 1 << 15;

bool ConvertSpan(const Weighted& wp, double s, double end, double tolerance, std::vector<P3>* points,
                 int* evaluations) {
  NurbsCurveInput& in = nurbs_curve_input();
  in.rightSide = 1;
  Eval e0;
  if (!Evaluate(wp, s, 4, &e0)) return false;
  in.rightSide = 0;
  while (true) {
    double h = e0.d4 > 0 ? 2 * std::pow(384 * tolerance / e0.d4, 0.25) : end - s;
    if (s + 2 * h > end) h = end - s;
    Eval e3;
    P3 c[4];
    double at = end;
    for (int halvings = 0;; ++halvings) {
      if ((*evaluations += 2) > kMaxEvaluations) return false;
      at = s + h;
      if (at > end - kZero) at = end;
      if (!Evaluate(wp, at, 4, &e3)) return false;
      c[0] = e0.point;
      c[1] = e0.point + (h / 3) * e0.d1;
      c[2] = e3.point - (h / 3) * e3.d1;
      c[3] = e3.point;
      Eval m;
      if (!Evaluate(wp, s + h / 2, 0, &m)) return false;
      if (MiddleWithin(c, m.point, tolerance) || halvings >= 60) break;
      h *= 0.5;
    }
    points->push_back(c[1]);
    points->push_back(c[2]);
    points->push_back(c[3]);
    if (points->size() > kMaxBezierPoints) return false;
    const double step = h;
    s = at;
    e0 = e3;
    if (s >= end || std::fabs((s - end) / step) < 1e-10) return true;
  }
}

}  // namespace

NurbsCurveInput& nurbs_curve_input() {
  return session_context2d().parts.get<NurbsCurveInput>();
}

int knot_interval(const double* t, int count, double x, int* index) {
  NurbsCurveInput& in = nurbs_curve_input();
  if (Below(x, t[0])) {
    *index = 0;
    return -1;
  }
  if (!Below(x, t[count - 1])) {
    *index = count - 1;
    return 1;
  }
  // Bisection for t[lo] (<= or <) x (< or <=) t[lo + 1], starting from the
  // interval found last when it still brackets x.
  int lo = 0, hi = count - 1;
  const int last = in.lastInterval;
  if (last >= 0 && last + 1 < count && !Below(x, t[last]) && Below(x, t[last + 1]))
    lo = last, hi = last + 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (Below(x, t[mid]))
      hi = mid;
    else
      lo = mid;
  }
  in.lastInterval = lo;
  *index = lo;
  return 0;
}

double bspline_value(const double* t, const double* bcoef, int n, int k, double x, int jderiv) {
  if (jderiv >= k || k < 1 || k > kMaxNurbsOrder) return 0.0;
  // 1-based as in de Boor's BVALUE: interval i with t(i) <= x < t(i+1).
  int i = 0;
  if (x != t[n] || t[n] != t[n + k - 1]) {
    int left = 0;
    if (knot_interval(t, n + k, x, &left) != 0) return 0.0;
    i = left + 1;
  } else {
    i = n;
  }
  const int km1 = k - 1;
  if (km1 == 0) return bcoef[i - 1];
  double aj[kMaxNurbsOrder + 1] = {}, dm[kMaxNurbsOrder + 1] = {}, dp[kMaxNurbsOrder + 1] = {};
  auto T = [&](int m) { return t[m - 1]; };
  int jcmin = 1;
  const int imk = i - k;
  if (imk < 0) {
    jcmin = 1 - imk;
    for (int j = 1; j <= i; ++j) dm[j] = x - T(i + 1 - j);
    for (int j = i; j <= km1; ++j) {
      aj[k - j] = 0.0;
      dm[j] = dm[i];
    }
  } else {
    for (int j = 1; j <= km1; ++j) dm[j] = x - T(i + 1 - j);
  }
  int jcmax = k;
  const int nmi = n - i;
  if (nmi < 0) {
    jcmax = k + nmi;
    for (int j = 1; j <= jcmax; ++j) dp[j] = T(i + j) - x;
    for (int j = jcmax; j <= km1; ++j) {
      aj[j + 1] = 0.0;
      dp[j] = dp[jcmax];
    }
  } else {
    for (int j = 1; j <= km1; ++j) dp[j] = T(i + j) - x;
  }
  for (int jc = jcmin; jc <= jcmax; ++jc) aj[jc] = bcoef[imk + jc - 1];
  for (int j = 1; j <= jderiv; ++j) {
    const int kmj = k - j;
    int ilo = kmj;
    for (int jj = 1; jj <= kmj; ++jj, --ilo)
      aj[jj] = ((aj[jj + 1] - aj[jj]) / (dm[ilo] + dp[jj])) * kmj;
  }
  for (int j = jderiv + 1; j <= km1; ++j) {
    const int kmj = k - j;
    int ilo = kmj;
    for (int jj = 1; jj <= kmj; ++jj, --ilo)
      aj[jj] = (aj[jj + 1] * dm[ilo] + aj[jj] * dp[jj]) / (dm[ilo] + dp[jj]);
  }
  return aj[1];
}

int nurbs_to_bezier(double** ox, double** oy, double** oz, double tolerance) {
  *ox = *oy = *oz = nullptr;
  NurbsCurveInput& in = nurbs_curve_input();
  if (!Consistent(in)) return 0;
  const double first = in.knots.front(), last = in.knots.back();
  in.u0 = std::fmin(std::fmax(in.u0, first), last);
  in.u1 = std::fmin(std::fmax(in.u1, first), last);
  std::vector<P3> points;
  int evaluations = 0;
  try {
    const Weighted wp(in);
    in.rightSide = 1;
    Eval start;
    if (!Evaluate(wp, in.u0, 0, &start)) return 0;
    points.push_back(start.point);
    for (double s = in.u0; s < in.u1;) {
      in.rightSide = 1;
      int i = 0;
      if (knot_interval(in.knots.data(), static_cast<int>(in.knots.size()), s, &i) != 0) break;
      const double end = std::fmin(in.knots[i + 1], in.u1);
      if (end - s <= 0) break;
      if (!ConvertSpan(wp, s, end, tolerance, &points, &evaluations)) return 0;
      s = end;
    }
    if (plat::fault::fails(plat::fault::Point::allocation)) throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const size_t m = points.size();
  double* x = static_cast<double*>(std::malloc(m * sizeof(double)));
  double* y = static_cast<double*>(std::malloc(m * sizeof(double)));
  double* z = static_cast<double*>(std::malloc(m * sizeof(double)));
  if (!x || !y || !z) {
    std::free(x);
    std::free(y);
    std::free(z);
    return -1;
  }
  for (size_t j = 0; j < m; ++j) {
    x[j] = points[j].x;
    y[j] = points[j].y;
    z[j] = points[j].z;
  }
  *ox = x;
  *oy = y;
  *oz = z;
  return static_cast<int>(m);
}

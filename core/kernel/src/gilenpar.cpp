/*
 * Re-expresses a stretch of another curve so that its parameter is the distance travelled along
 * it, either as a plain length or scaled to 0..1. The constructor clones the curve, splits the
 * range at its piece ends, measures the spans and fits a chain of cubics from true arc length to a
 * proxy length that grows linearly with the curve parameter inside a span. Evaluation goes through
 * param: the cubics turn arc length into proxy length, linear interpolation turns that into a
 * curve parameter, and the held curve is asked at that point. Length queries use the stored totals
 * instead of integrating again.
 */
#include "kernel/gilenpar.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "GILENPAR";
// Sizes the sample arrays of a window: five spans of four steps plus the starting point give 21
// entries. The fitting code must not take more spans than this.
constexpr int kMaxWindowSpans = 5;

// Index j with a[j] <= x < a[j + 1]; the last value gives the last interval.
// Values outside the table are reported and clamped to its nearest end, so
// the search always ends.
int interval_of(const std::vector<double>& a, double x) {
  int n = static_cast<int>(a.size());
  if (n < 2) return 0;
  GI_CHECK(x >= a[0] && x <= a[n - 1], "invalid argument | u beyond range");
  if (x <= a[0]) return 0;
  if (x >= a[n - 1]) return n - 2;
  // The loop keeps a[lo] <= x < a[hi], which the two early returns establish. With a = {0, 2, 5}
  // and x = 2, mid is 1, lo moves to 1 and the result is 1, so a value on an inner entry belongs
  // to the interval that starts there.
  int lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (x < a[mid]) hi = mid; else lo = mid;
  }
  return lo;
}

// Cubic Bernstein weights at t. They sum to one, and at t = 0 or t = 1 a single end weight is
// left, which is why a cubic built from them meets its end control values.
void bernstein(double t, double b[4]) {
  double s = 1.0 - t;
  b[0] = s * s * s;
  b[1] = 3.0 * s * s * t;
  b[2] = 3.0 * s * t * t;
  b[3] = t * t * t;
}
}  // namespace

GI_IMPLEMENT_CLASS(giArcLenParamCurve, giCurve)

// The samples of a window of spans: true arc lengths and proxy lengths.
struct giArcLenParamCurve::Window {
  int first_span = 0;
  double sigma[4 * kMaxWindowSpans + 1];
  double lambda[4 * kMaxWindowSpans + 1];
};

giArcLenParamCurve::giArcLenParamCurve(const giCurve& curve, double u0, double u1, double tol,
                                       int normalized) {
  GI_CHECK(curve.u_start() <= u0 && u0 < u1, "invalid argument | invalid u0");
  GI_CHECK(u1 <= curve.u_end(), "invalid argument | invalid u1");
  GI_CHECK(normalized == 0 || normalized == 1, "invalid argument | invalid flag");
  normalized_ = normalized ? 1 : 0;
  // The clone is owned here and deleted in the destructor, so the caller's curve need not outlive
  // this object.
  curve_ = curve.clone();
  // Leaving here keeps the tables empty, a state the later methods test for through the number of
  // breaks and knots.
  if (!curve_ || !(u0 < u1)) return;
  breaks_.push_back(u0);
  for (double t = curve_->piece_end(u0); t < u1;) {
    breaks_.push_back(t);
    double next = curve_->piece_end(t);
    // A piece end that does not advance would repeat forever, so the walk stops and u1 closes the
    // last span.
    if (!(next > t)) break;
    t = next;
  }
  breaks_.push_back(u1);
  int n = num_breaks();
  // Both tables are indexed by the break that ends a span, with entry 0 left at zero. Spans of
  // length 2 and 3 give span_len_ = {0, 2, 3} and cum_len_ = {0, 2, 5}.
  span_len_.assign(n, 0.0);
  cum_len_.assign(n, 0.0);
  for (int i = 1; i < n; ++i) {
    span_len_[i] = curve_->arc_length(breaks_[i - 1], breaks_[i], tol);
    cum_len_[i] = cum_len_[i - 1] + span_len_[i];
  }
  GI_CHECK(build_reparametrisation(tol), "reparametrization failed");
}

giArcLenParamCurve::~giArcLenParamCurve() { delete curve_; }

// Least-squares fit of one cubic through the window's samples, with both end values held fixed and
// only the two inner control values free. These are written to p1 and p2 even when the fit is
// rejected; the return value says whether the cubic may be used for this many spans.
int giArcLenParamCurve::fit_window(Window& w, int spans, double tol, double* p1,
                                   double* p2) const {
  GI_CHECK(spans > 0, "invalid argument | left_seg not positive");
  GI_CHECK(tol > 0.0, "invalid argument | len_tol not positive");
  int last = 4 * spans;
  double s0 = w.sigma[0], range = w.sigma[last] - s0;
  double l0 = w.lambda[0], l3 = w.lambda[last];
  GI_CHECK(range != 0.0, "zero division");
  double tau[4 * kMaxWindowSpans + 1];
  double s11 = 0, s12 = 0, s22 = 0, r1 = 0, r2 = 0;
  for (int i = 1; i < last; ++i) {
    // With a zero range the tau values are all 0, the inner weights vanish, and det comes out 0,
    // which leads to the straight cubic below.
    double t = range != 0.0 ? (w.sigma[i] - s0) / range : 0.0;
    tau[i] = std::clamp(t, 0.0, 1.0);
    double b[4];
    bernstein(tau[i], b);
    // What the fixed ends do not explain is left for the inner weights; the sums below are the 2x2
    // normal equations for it.
    double r = w.lambda[i] - b[0] * l0 - b[3] * l3;
    s11 += b[1] * b[1];
    s12 += b[1] * b[2];
    s22 += b[2] * b[2];
    r1 += r * b[1];
    r2 += r * b[2];
  }
  double det = s11 * s22 - s12 * s12;
  GI_CHECK(det > 0.0, "how come it's not positive?");
  // These starting values break the ordering test below on purpose, so an unsolved system also
  // ends in the fallback.
  double a = 0.0, b2 = -1.0;
  if (det > 0.0) {
    a = (r1 * s22 - r2 * s12) / det;
    b2 = (r2 * s11 - r1 * s12) / det;
  }
  // The cubic must be monotone; otherwise fall back to the straight one.
  if (!(l0 <= a && a <= b2 && b2 <= l3)) {
    // Control values at the thirds make the cubic a straight line: for l0 = 0 and l3 = 3 they are
    // 1 and 2.
    a = (2.0 * l0 + l3) / 3.0;
    b2 = (l0 + 2.0 * l3) / 3.0;
  }
  *p1 = a;
  *p2 = b2;
  // A single span is accepted whatever its error. The caller relies on this, because it has
  // nothing smaller to retry with.
  if (spans == 1) return 1;
  double ctrl[4] = {l0, a, b2, l3};
  for (int i = 1; i < last; ++i) {
    double b[4];
    bernstein(tau[i], b);
    double v = b[0] * ctrl[0] + b[1] * ctrl[1] + b[2] * ctrl[2] + b[3] * ctrl[3];
    // The error is measured in proxy length, so tol is a length here and not a curve parameter.
    if (std::fabs(v - w.lambda[i]) > tol) return 0;
  }
  return 1;
}

int giArcLenParamCurve::build_reparametrisation(double tol) {
  int spans_total = num_breaks() - 1;
  if (spans_total < 1) return 0;
  // The inner samples of every span, integrated once.
  std::vector<double> inner(3 * spans_total);
  for (int k = 0; k < spans_total; ++k) {
    double pk = breaks_[k], h = breaks_[k + 1] - pk;
    // The sum starts at the span's cumulative length, so the quarter-point samples are distances
    // from the start of the whole curve and can be compared across spans.
    double sum = cum_len_[k];
    for (int j = 1; j <= 3; ++j) {
      sum += curve_->arc_length(pk + (j - 1) * h * 0.25, pk + j * h * 0.25, tol);
      inner[3 * k + j - 1] = sum;
    }
    GI_CHECK(inner[3 * k + 2] < cum_len_[k + 1], "length sum overflow");
  }
  knots_.clear();
  ctrl_.clear();
  int k0 = 0;
  while (k0 < spans_total) {
    int spans = std::min(kMaxWindowSpans, spans_total - k0);
    Window w;
    w.first_span = k0;
    // At span ends true and proxy length are the same number; they differ only at the samples
    // between. Neighbouring cubics therefore meet at the same value.
    w.sigma[0] = w.lambda[0] = cum_len_[k0];
    for (int i = 0; i < spans; ++i) {
      int k = k0 + i;
      for (int j = 1; j <= 3; ++j) {
        // Even steps between the two cumulative lengths: a span running from 10 to 14 gets 11, 12
        // and 13, while sigma holds the true lengths at the same quarter points.
        w.lambda[4 * i + j] = ((4 - j) * cum_len_[k] + j * cum_len_[k + 1]) * 0.25;
        w.sigma[4 * i + j] = inner[3 * k + j - 1];
      }
      w.sigma[4 * i + 4] = w.lambda[4 * i + 4] = cum_len_[k + 1];
    }
    // The widest window is tried first and loses its last span until the fit holds. The samples
    // are stored in span order, so a shorter window is a prefix of the same arrays and needs no
    // refill.
    double p1 = 0, p2 = 0;
    while (spans > 1 && !fit_window(w, spans, tol, &p1, &p2)) --spans;
    if (spans == 1) fit_window(w, 1, tol, &p1, &p2);
    if (knots_.empty()) {
      knots_.push_back(w.sigma[0]);
      ctrl_.push_back(w.lambda[0]);
    }
    // Exact comparison works because both sides were copied from the same cum_len_ entry.
    GI_CHECK(w.sigma[0] == knots_.back(), "invalid argument | param mismatch");
    knots_.push_back(w.sigma[4 * spans]);
    ctrl_.push_back(p1);
    ctrl_.push_back(p2);
    ctrl_.push_back(w.lambda[4 * spans]);
    k0 += spans;
  }
  int m = num_knots();
  GI_CHECK(m >= 1, "too few pts");
  // Neighbouring cubics share their end control value: 3 knots mean 2 cubics and 7 control values.
  // param depends on this layout when it reads from index 3 * j.
  GI_CHECK(static_cast<int>(ctrl_.size()) == 3 * m - 2, "incompatible sizes");
  return m >= 2 ? 1 : 0;
}

double giArcLenParamCurve::u_end() const { return normalized_ ? 1.0 : total(); }

// Maps a parameter of this curve to one of the held curve. For breaks {0, 1, 3} with span lengths
// 2 and 3, a proxy length of 3.5 falls in the second span, 1.5 past its start, and gives 1 + 1.5 *
// 2 / 3 = 2.
double giArcLenParamCurve::param(double s) const {
  GI_CHECK(s >= 0.0, "invalid argument | negative arc length?");
  double L = knots_.empty() ? 0.0 : knots_.back();
  if (normalized_) {
    GI_CHECK(s <= 1.0, "invalid argument | param violates unit parametrization");
    s *= L;
  }
  GI_CHECK(s <= L, "invalid argument | param beyond range");
  if (num_knots() < 2 || num_breaks() < 2) return breaks_.empty() ? 0.0 : breaks_.front();
  s = std::clamp(s, 0.0, L);
  int j = interval_of(knots_, s);
  double span = knots_[j + 1] - knots_[j];
  double tau = span > 0.0 ? std::clamp((s - knots_[j]) / span, 0.0, 1.0) : 0.0;
  double b[4];
  bernstein(tau, b);
  double lambda = 0.0;
  for (int k = 0; k < 4; ++k) lambda += b[k] * ctrl_[3 * j + k];
  // Rounding in the cubic may step slightly past the table, so the value is pulled back before the
  // search.
  lambda = std::clamp(lambda, 0.0, cum_len_.back());
  int k = interval_of(cum_len_, lambda);
  double pk = breaks_[k], pk1 = breaks_[k + 1];
  double len = span_len_[k + 1];
  // A span of zero length has no slope to divide by and yields its starting break.
  double t = len > 0.0 ? pk + (lambda - cum_len_[k]) * (pk1 - pk) / len : pk;
  return std::clamp(t, pk, pk1);
}

bool giArcLenParamCurve::check_range(double s) const {
  bool ok = u_start() <= s && s <= u_end();
  GI_CHECK(ok, "invalid argument | param not within range");
  return ok;
}

Vector3 giArcLenParamCurve::value(double s) const {
  check_range(s);
  return curve_ ? curve_->value(param(s)) : Vector3();
}

Vector3 giArcLenParamCurve::deriv1(double s) const {
  check_range(s);
  return curve_ ? curve_->deriv1(param(s)) : Vector3();
}

Vector3 giArcLenParamCurve::deriv2(double s) const {
  check_range(s);
  return curve_ ? curve_->deriv2(param(s)) : Vector3();
}

Vector3 giArcLenParamCurve::tangent(double s) const {
  check_range(s);
  return curve_ ? curve_->tangent(param(s)) : Vector3();
}

// Fills order + 1 entries, so out must have room for them. Without a held curve the entries are
// marked invalid instead.
void giArcLenParamCurve::derivs(Vector3 out[], int order, double s) const {
  GI_CHECK(order >= 0, "invalid argument | order negative?");
  GI_CHECK(u_start() <= s && s <= u_end(), "invalid argument | parameter not within range");
  GI_CHECK(curve_ != nullptr, "invalid curve");
  if (!out || order < 0) return;
  if (!curve_) {
    for (int k = 0; k <= order; ++k) out[k].invalidate();
    return;
  }
  curve_->derivs(out, order, param(s));
}

double giArcLenParamCurve::length(double tol) const {
  GI_CHECK(tol > 0.0, "invalid argument | parameter not within range");
  return total();
}

// Because the parameter is itself a length, the result is a difference, scaled back when
// normalized: with a total of 8, 0.25 to 0.75 gives 4. tol is only checked.
double giArcLenParamCurve::arc_length(double s0, double s1, double tol) const {
  GI_CHECK(u_start() <= s0 && s0 < s1, "invalid argument | Invalid t0");
  GI_CHECK(s1 <= u_end(), "invalid argument | invalid t1");
  GI_CHECK(tol > 0.0, "invalid argument | tol not within range");
  GI_CHECK(curve_ != nullptr, "invalid segment");
  double d = s1 - s0;
  return normalized_ ? d * total() : d;
}

// The inverse of arc_length, stopping at the end of the curve. With a normalized total of 8, going
// 4 on from 0.25 gives 0.75.
double giArcLenParamCurve::len2param(double s0, double len, double tol) const {
  GI_CHECK(u_start() <= s0 && s0 < u_end(), "invalid argument | wrong t0");
  GI_CHECK(len >= 0.0, "invalid argument | wrong len");
  GI_CHECK(tol > 0.0, "invalid argument | wrong tol");
  if (normalized_) {
    double L = total();
    len = L > 0.0 ? len / L : 0.0;
  }
  return std::min(s0 + len, u_end());
}

// On a break the piece before it is meant: with cumulative lengths {0, 2, 5}, s = 2 gives 0,
// whereas piece_end gives 5.
double giArcLenParamCurve::piece_start(double s) const {
  if (num_breaks() < 2) return 0.0;
  double L = normalized_ ? total() : 1.0;
  auto scaled = [&](int k) { return L > 0.0 ? cum_len_[k] / L : 0.0; };
  double t = param(s);
  int k = interval_of(breaks_, t);
  if (t == breaks_[k] && k > 0) --k;
  double r = scaled(k);
  GI_CHECK(s >= r, "defect");
  // The fitted map can land just past a break when s lies exactly on it, so the equality is tested
  // again in arc length.
  if (s == r && k > 0) r = scaled(k - 1);
  return r;
}

double giArcLenParamCurve::piece_end(double s) const {
  int n = num_breaks();
  if (n < 2) return u_end();
  double L = normalized_ ? total() : 1.0;
  auto scaled = [&](int k) { return L > 0.0 ? cum_len_[k] / L : 0.0; };
  double t = param(s);
  int k = interval_of(breaks_, t) + 1;
  double r = scaled(k);
  GI_CHECK(s <= r, "defect");
  // Same tie rule in the other direction: a start on a break moves on to the following one, except
  // at the last.
  if (s == r && k < n - 1) r = scaled(k + 1);
  return r;
}

int giArcLenParamCurve::closest_point(double* u_out, double s0, double s1, const Vector3& p,
                                      double tol) const {
  GI_CHECK(u_start() <= s0 && s0 <= s1, "invalid argument | invalid u0");
  GI_CHECK(s1 >= s0 && s1 <= u_end(), "invalid argument | invalid u1");
  GI_CHECK(!p.is_invalid(), "invalid argument | Bad vector");
  GI_CHECK(curve_ != nullptr, "Curve not initialized");
  if (!curve_ || !u_out || p.is_invalid()) return 0;
  // The found parameter stays in the held curve's own parameter.
  *u_out = param(std::clamp(*u_out, u_start(), u_end()));
  return curve_->closest_point(u_out, param(s0), param(s1), p, tol);
}

void giArcLenParamCurve::transform(const Xform3& x) {
  if (curve_) curve_->transform(x);
}

// Copies the fitted tables instead of building them again, and clones the held curve so that the
// two objects own separate ones. If that inner clone fails, the half-built copy is deleted and
// null is returned.
giCurve* giArcLenParamCurve::clone() const {
  giArcLenParamCurve* c = new (std::nothrow) giArcLenParamCurve;
  if (!c) return nullptr;
  if (curve_) {
    c->curve_ = curve_->clone();
    if (!c->curve_) {
      delete c;
      return nullptr;
    }
  }
  c->breaks_ = breaks_;
  c->span_len_ = span_len_;
  c->cum_len_ = cum_len_;
  c->knots_ = knots_;
  c->ctrl_ = ctrl_;
  c->normalized_ = normalized_;
  return c;
}

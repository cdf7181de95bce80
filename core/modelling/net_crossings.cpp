// Crossings of net curves and their orientation against the other family.
#include <algorithm>
#include <cmath>

#include "base/messages.h"
#include "kernel/giassert.h"
#include "model/curve_eval.h"
#include "model/curve_intersect.h"
#include "model/eval_services.h"
#include "model/spline_nearest.h"
#include "modelling/net_surface.h"

namespace {

constexpr const char* gi_assert_unit = "NET2BEZ";
constexpr double kEqual = 1.1920928955078125e-07;
constexpr int kMsgNetProgress = 308;

// Held in a function so that it is constructed at first use, whatever the order in which static
// objects are initialised.
std::function<void(int)>& progress_sink() {
  static std::function<void(int)> sink;
  return sink;
}

double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A degenerate interval is widened inside the curve's range.
void widen(double* t0, double* t1, int spans) {
  if (*t0 != *t1) return;
  if (*t0 < spans)
    *t1 *= 1.0000000001;
  else
    *t0 *= 0.9999999999;
}

// The parameter of the nearest point snapped to a joint of C in [lo, hi]
// that lies within tol of Q.
double snap_to_joint(const CurveRecord* C, double best, double lo, double hi, const double Q[3], double tol) {
  if (best == std::floor(best)) return best;
  // Joints lie at whole parameters, so the two around best are tried: for 2.98 these are 2 and 3.
  // A joint outside [lo, hi] keeps the distance 1e15 and cannot win.
  const double k = std::floor(best);
  double p[3];
  double d1 = 1e15, d2 = 1e15;
  if (k >= lo) {
    curve_eval(C, k, p);
    d1 = distance(p, Q);
  }
  if (k + 1 <= hi) {
    curve_eval(C, k + 1, p);
    d2 = distance(p, Q);
  }
  if (d1 <= d2 && d1 < tol) return k;
  if (d2 < d1 && d2 < tol) return k + 1;
  return best;
}

}  // namespace

namespace zor::modelling {

// An empty function brings the default message back.
void set_net_progress(std::function<void(int)> sink) { progress_sink() = std::move(sink); }

void post_net_progress(int percent) {
  if (progress_sink())
    progress_sink()(percent);
  else
    zor_message(kMsgNetProgress, percent);
}

void NearestOnSplineClamped(const double P[3], const CurveRecord* C, double t0, double t1, double* q, double* t) {
  // The check reports a null pointer; the explicit test after it is what keeps the code from using
  // one.
  GI_CHECK(q && t, "zero ptr");
  if (!q || !t || !C) return;
  NearestPointOnSpline(P, C, t0, t1, q, t);
  if (*t >= t0 && *t <= t1) return;
  *t = std::clamp(*t, t0, t1);
  // Moving t makes the distance found earlier stale, so it is measured again at the clamped
  // parameter. q stays a squared distance.
  double p[3];
  curve_eval(C, *t, p);
  *q = (p[0] - P[0]) * (p[0] - P[0]) + (p[1] - P[1]) * (p[1] - P[1]) + (p[2] - P[2]) * (p[2] - P[2]);
}

// Works in two stages: the joints of both curves are tried first, and the general intersection is
// called when no joint comes within the tolerance. Preferring joints yields whole parameters where
// the net's curves meet at them.
void FindNetCrossing(const CurveRecord* A, double tA0, double tA1, const CurveRecord* B, double tB0, double tB1,
                     double* dist, double* tA, double* tB) {
  GI_CHECK(A && B, "invalid argument | zero ptr");
  GI_CHECK(tA0 <= tA1, "invalid argument | invalid interval");
  GI_CHECK(tB0 <= tB1, "invalid argument | invalid interval");
  GI_CHECK(dist && tA && tB, "invalid argument | zero ptr");
  if (!A || !B || !dist || !tA || !tB) return;
  const double tol = zor::model::global_tolerance();
  widen(&tA0, &tA1, zor::model::span_count(A));
  widen(&tB0, &tB1, zor::model::span_count(B));
  double best = 1e15, bestA = tA0, bestB = tB0;
  double p[3], q, t;
  // Visits the joints inside the interval: 0.3 to 2.6 gives 1 and 2. If neither curve has a joint
  // in its interval, best stays at 1e15 and the general search below takes over.
  for (double k = std::ceil(tA0); k <= tA1; k += 1.0) {
    curve_eval(A, k, p);
    NearestOnSplineClamped(p, B, tB0, tB1, &q, &t);
    if (q < best) best = q, bestA = k, bestB = t;
  }
  for (double k = std::ceil(tB0); k <= tB1; k += 1.0) {
    curve_eval(B, k, p);
    NearestOnSplineClamped(p, A, tA0, tA1, &q, &t);
    if (q < best) best = q, bestA = t, bestB = k;
  }
  GI_CHECK(best >= 0.0, "root of a negative");
  // best is a squared distance, hence the root before it is compared with the tolerance.
  if (std::sqrt(std::max(best, 0.0)) < tol) {
    double Q[3];
    curve_eval(B, bestB, Q);
    *tA = snap_to_joint(A, bestA, tA0, tA1, Q, tol);
    // The order matters: A is snapped towards B's point first, then B towards the point of A that
    // was actually chosen, so the two parameters fit each other. The distance reported is the one
    // found before snapping.
    curve_eval(A, *tA, Q);
    *tB = snap_to_joint(B, bestB, tB0, tB1, Q, tol);
    *dist = std::sqrt(std::max(best, 0.0));
    return;
  }
  IntersectCurves(A, tA0, tA1, B, tB0, tB1, dist, tA, tB);
  // The intersection may answer outside the intervals. Both parameters are then clamped and the
  // distance is measured anew, to match the points returned.
  if (*tA < tA0 || *tA > tA1 || *tB < tB0 || *tB > tB1) {
    *tA = std::clamp(*tA, tA0, tA1);
    *tB = std::clamp(*tB, tB0, tB1);
    double a[3], b[3];
    curve_eval(A, *tA, a);
    curve_eval(B, *tB, b);
    *dist = distance(a, b);
  }
}

// Decides the direction from the order in which C meets the family. From the crossing with
// family[0] it looks for family[1] ahead and behind, and the smaller gap tells where the curve
// lies. If C has 4 spans and meets family[0] at 3 and family[1] at 1, the search ahead over [3, 4]
// leaves a gap while the one behind over [0, 3] finds the crossing, so C is reversed.
int OrientNetCurve(const std::vector<CurveRecord*>& family, CurveRecord* C) {
  GI_CHECK(!family.empty() && C, "invalid argument | zero ptr");
  if (family.empty() || !C) return 0;
  const double spans = zor::model::span_count(C);
  double d, t1, tF, tB, dF, dB, other;
  FindNetCrossing(C, 0, spans, family[0], 0, zor::model::span_count(family[0]), &d, &t1, &other);
  GI_CHECK(family.size() >= 2, "zero ptr");
  if (family.size() < 2) return 0;
  GI_CHECK(t1 <= spans, "defect");
  const CurveRecord* second = family[1];
  FindNetCrossing(C, t1, spans, second, 0, zor::model::span_count(second), &dF, &tF, &other);
  GI_CHECK(t1 >= 0, "defect");
  FindNetCrossing(C, 0, t1, second, 0, zor::model::span_count(second), &dB, &tB, &other);
  bool reverse;
  if (family.size() == 2) {
    // When both searches end at practically the same parameter, the gaps say nothing about
    // direction, and C is left as it is.
    reverse = dB < dF && std::fabs(tF - tB) > kEqual;
  } else {
    const CurveRecord* third = family[2];
    GI_CHECK(tF <= spans, "defect");
    // With a third curve both walks go on, ahead from tF and behind from tB, and the gaps are
    // added up. This settles cases where the second curve alone is close on both sides, as on a
    // closed curve.
    double extra, ta;
    FindNetCrossing(C, tF, spans, third, 0, zor::model::span_count(third), &extra, &ta, &other);
    dF += extra;
    GI_CHECK(tB >= 0, "defect");
    FindNetCrossing(C, 0, tB, third, 0, zor::model::span_count(third), &extra, &ta, &other);
    dB += extra;
    reverse = dB < dF;
  }
  if (!reverse) return 0;
  // The reversal is done in place, so parameters found on C before it no longer apply.
  curve_reverse(C);
  return 1;
}

}  // namespace zor::modelling

// Crossings of net curves and their orientation against the other family.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

// The box of the control points of the spans that a nearest-point search
// of C over [t0, t1] can reach (the whole curve when t0 == t1, as the
// search reads it): every point that search returns lies in their hull.
// A curve on a surface is searched on the surface, beyond its control
// points: it has no box (false).
struct HullBox {
  double lo[3], hi[3], slack;
};

bool window_box(const CurveRecord* C, double t0, double t1, HullBox* box) {
  if (!C || C->carrier || C->count < 1 || !C->points) return false;
  const int k = zor::model::span_count(C);
  int js = 0, je = k - 1;
  if (k < 1) {
    js = je = -1;
  } else if (t0 != t1) {
    const double lo = std::clamp(std::min(t0, t1), 0.0, double(k)), hi = std::clamp(std::max(t0, t1), 0.0, double(k));
    js = std::clamp(static_cast<int>(std::floor(lo)), 0, k - 1);
    je = std::clamp(static_cast<int>(std::ceil(hi)) - 1, js, k - 1);
  }
  const int first = k < 1 ? 0 : 3 * js, last = k < 1 ? 0 : 3 * je + 3;
  const Point3d& P0 = C->points[first];
  double scale = 0, all = 0;
  box->lo[0] = box->hi[0] = P0.x, box->lo[1] = box->hi[1] = P0.y, box->lo[2] = box->hi[2] = P0.z;
  for (int i = first; i <= last; ++i) {
    const double v[3] = {C->points[i].x, C->points[i].y, C->points[i].z};
    for (int a = 0; a < 3; ++a) {
      box->lo[a] = std::min(box->lo[a], v[a]), box->hi[a] = std::max(box->hi[a], v[a]);
      all += v[a];
    }
  }
  for (int a = 0; a < 3; ++a) scale = std::max({scale, -box->lo[a], box->hi[a]});
  if (!std::isfinite(all * 0.0)) return false;
  box->slack = 1e-12 * scale;
  return true;
}

// A lower bound of the squared distance from Q to any point of the box,
// lowered far beyond the rounding of the curve's evaluation, so that a
// search the bound passes over truly cannot come nearer; 0 where Q is not
// finite.
double box_floor(const HullBox& box, const double Q[3]) {
  if (!std::isfinite((Q[0] + Q[1] + Q[2]) * 0.0)) return 0;
  const double slack = box.slack + 1e-12 * std::max({std::fabs(Q[0]), std::fabs(Q[1]), std::fabs(Q[2])});
  double s = 0;
  for (int a = 0; a < 3; ++a) {
    const double gap = std::max({box.lo[a] - slack - Q[a], Q[a] - box.hi[a] - slack, 0.0});
    s += gap * gap;
  }
  return s * (1 - 1e-9);
}

// The joints of a curve in [t0, t1] (k = ceil(t0), ceil(t0) + 1, ...) with
// their points and the floors of their distance to the other curve's box.
struct Joint {
  double k;
  double p[3];
  double floor;
};

void joints_of(const CurveRecord* C, double t0, double t1, const HullBox* other, std::vector<Joint>* out) {
  out->clear();
  if (t1 >= std::ceil(t0)) out->reserve(static_cast<size_t>(std::floor(t1) - std::ceil(t0)) + 1);
  for (double k = std::ceil(t0); k <= t1; k += 1.0) {
    Joint j{k, {0, 0, 0}, 0};
    curve_eval(C, k, j.p);
    j.floor = other ? box_floor(*other, j.p) : 0;
    out->push_back(j);
  }
}

// The box of the points FindNetCrossing may answer on C in [t0, t1]: a
// window of one parameter (still one when widened) answers its point, as
// every search there ends clamped to it; a wider one a point in the box of
// its spans. False where there is no box.
bool answer_box(const CurveRecord* C, double t0, double t1, HullBox* box) {
  if (t0 != t1) return window_box(C, t0, t1, box);
  if (!C || C->carrier || C->count < 1 || !C->points) return false;
  double p[3];
  curve_eval(C, t0, p);
  if (!std::isfinite((p[0] + p[1] + p[2]) * 0.0)) return false;
  for (int a = 0; a < 3; ++a) box->lo[a] = box->hi[a] = p[a];
  // The searches evaluate the point their own way.
  box->slack = 1e-9 * (1 + std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])}));
  return true;
}

// A lower bound of every distance FindNetCrossing can answer for these
// windows (0 where no bound is known): each answer is the distance of a
// point of A's window from one of B's, and those lie in the windows'
// boxes. Lowered far beyond the rounding of evaluation.
double crossing_floor(const CurveRecord* A, double tA0, double tA1, const CurveRecord* B, double tB0, double tB1) {
  widen(&tA0, &tA1, zor::model::span_count(A));
  widen(&tB0, &tB1, zor::model::span_count(B));
  HullBox a, b;
  if (!answer_box(A, tA0, tA1, &a) || !answer_box(B, tB0, tB1, &b)) return 0;
  const double slack = 2 * (a.slack + b.slack);
  double s = 0;
  for (int k = 0; k < 3; ++k) {
    const double gap = std::max({a.lo[k] - b.hi[k] - slack, b.lo[k] - a.hi[k] - slack, 0.0});
    s += gap * gap;
  }
  return std::sqrt(s) * (1 - 1e-9);
}

}  // namespace

namespace zor::modelling {

void set_net_progress(std::function<void(int)> sink) { progress_sink() = std::move(sink); }

void post_net_progress(int percent) {
  if (progress_sink())
    progress_sink()(percent);
  else
    zor_message(kMsgNetProgress, percent);
}

void NearestOnSplineClamped(const double P[3], const CurveRecord* C, double t0, double t1, double* q, double* t) {
  GI_CHECK(q && t, "zero ptr");
  if (!q || !t || !C) return;
  NearestPointOnSpline(P, C, t0, t1, q, t);
  if (*t >= t0 && *t <= t1) return;
  *t = std::clamp(*t, t0, t1);
  double p[3];
  curve_eval(C, *t, p);
  *q = (p[0] - P[0]) * (p[0] - P[0]) + (p[1] - P[1]) * (p[1] - P[1]) + (p[2] - P[2]) * (p[2] - P[2]);
}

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
  // The joints of each curve against the other, in order: the first to
  // reach the smallest distance gives the answer. Most joints lie far from
  // the other curve's window, whose box bounds their distance from below:
  // the joint with the lowest bound is searched first, and a joint whose
  // bound lies beyond that distance, or beyond the best one so far, cannot
  // give the answer and is passed over.
  HullBox boxA, boxB;
  const bool hasA = window_box(A, tA0, tA1, &boxA), hasB = window_box(B, tB0, tB1, &boxB);
  std::vector<Joint> jointsA, jointsB;
  joints_of(A, tA0, tA1, hasB ? &boxB : nullptr, &jointsA);
  joints_of(B, tB0, tB1, hasA ? &boxA : nullptr, &jointsB);
  const Joint* lead = nullptr;
  bool lead_on_a = true;
  for (const Joint& j : jointsA)
    if (!lead || j.floor < lead->floor) lead = &j;
  for (const Joint& j : jointsB)
    if (!lead || j.floor < lead->floor) lead = &j, lead_on_a = false;
  double lead_q = std::numeric_limits<double>::infinity(), lead_t = 0;
  if (lead) {
    if (lead_on_a)
      NearestOnSplineClamped(lead->p, B, tB0, tB1, &lead_q, &lead_t);
    else
      NearestOnSplineClamped(lead->p, A, tA0, tA1, &lead_q, &lead_t);
  }
  double best = 1e15, bestA = tA0, bestB = tB0;
  // The joints of one curve against the other curve's window [t0, t1];
  // a better distance sets the joint's parameter and the foot's.
  const auto search = [&](const std::vector<Joint>& joints, const CurveRecord* other, double t0, double t1,
                          double* joint_t, double* foot_t) {
    double q, t;
    for (const Joint& j : joints) {
      if (&j == lead) {
        q = lead_q, t = lead_t;
      } else {
        if (j.floor >= best || j.floor > lead_q) continue;
        NearestOnSplineClamped(j.p, other, t0, t1, &q, &t);
      }
      if (q < best) best = q, *joint_t = j.k, *foot_t = t;
    }
  };
  search(jointsA, B, tB0, tB1, &bestA, &bestB);
  search(jointsB, A, tA0, tA1, &bestB, &bestA);
  GI_CHECK(best >= 0.0, "root of a negative");
  if (std::sqrt(std::max(best, 0.0)) < tol) {
    double Q[3];
    curve_eval(B, bestB, Q);
    *tA = snap_to_joint(A, bestA, tA0, tA1, Q, tol);
    curve_eval(A, *tA, Q);
    *tB = snap_to_joint(B, bestB, tB0, tB1, Q, tol);
    *dist = std::sqrt(std::max(best, 0.0));
    return;
  }
  IntersectCurves(A, tA0, tA1, B, tB0, tB1, dist, tA, tB);
  if (*tA < tA0 || *tA > tA1 || *tB < tB0 || *tB > tB1) {
    *tA = std::clamp(*tA, tA0, tA1);
    *tB = std::clamp(*tB, tB0, tB1);
    double a[3], b[3];
    curve_eval(A, *tA, a);
    curve_eval(B, *tB, b);
    *dist = distance(a, b);
  }
}

int OrientNetCurve(const std::vector<CurveRecord*>& family, CurveRecord* C, NetCrossing* first) {
  GI_CHECK(!family.empty() && C, "invalid argument | zero ptr");
  if (family.empty() || !C) return 0;
  const double spans = zor::model::span_count(C);
  double d, t1, tF, tB, dF, dB, other;
  FindNetCrossing(C, 0, spans, family[0], 0, zor::model::span_count(family[0]), &d, &t1, &other);
  if (first) *first = {d, t1, other, true};
  GI_CHECK(family.size() >= 2, "zero ptr");
  if (family.size() < 2) return 0;
  GI_CHECK(t1 <= spans, "defect");
  const CurveRecord* second = family[1];
  const double second_spans = zor::model::span_count(second);
  FindNetCrossing(C, t1, spans, second, 0, second_spans, &dF, &tF, &other);
  GI_CHECK(t1 >= 0, "defect");
  const CurveRecord* third = family.size() == 2 ? nullptr : family[2];
  if (third) {
    GI_CHECK(tF <= spans, "defect");
    double extra, ta;
    FindNetCrossing(C, tF, spans, third, 0, zor::model::span_count(third), &extra, &ta, &other);
    dF += extra;
  }
  // Backwards C reaches the second curve no nearer than the boxes of its
  // part before the first crossing and of that curve: when they lie
  // farther apart than the forward distance, C runs forward, and the
  // search backwards (which usually finds nothing, at the price of a
  // closest approach) cannot say otherwise.
  if (crossing_floor(C, 0, t1, second, 0, second_spans) > dF) return 0;
  FindNetCrossing(C, 0, t1, second, 0, second_spans, &dB, &tB, &other);
  bool reverse;
  if (!third) {
    reverse = dB < dF && std::fabs(tF - tB) > kEqual;
  } else {
    double extra, ta;
    GI_CHECK(tB >= 0, "defect");
    FindNetCrossing(C, 0, tB, third, 0, zor::model::span_count(third), &extra, &ta, &other);
    dB += extra;
    reverse = dB < dF;
  }
  if (!reverse) return 0;
  curve_reverse(C);
  return 1;
}

}  // namespace zor::modelling

// Closest approach of two splines: a sample grid, damped Newton steps from
// its best separated minima, and a span-joint fall-back through the
// nearest-point search.
#include "model/curve_intersect.h"

#include <algorithm>
#include <cmath>

#include "model/curve_eval.h"
#include "model/eval_services.h"
#include "model/spline_nearest.h"
#include "model/vec3.h"
#include "work_array.h"
#include "closest_point_common.h"

using namespace zor::model;

namespace {

// Finds the parameter pair at which two curve ranges come closest. Both ranges are sampled and
// pairs of samples measured; the best cells, kept apart from one another, then start a Newton
// iteration in turn, and one that ends without converging leads to a nearest-point search from the
// span joints around it. The steps share best_, the closest pair so far, and a squared distance
// under hit_ ends the work early. Distances stay squared until the exported function takes the
// root. The arrays are allocated on construction, so has_memory() must be checked before run().
constexpr int kMaxCandidates = 3;

struct Range {
  double lo, hi;
  double clip(double t) const { return std::clamp(t, lo, hi); }
  bool holds(double t) const { return t >= lo && t <= hi; }
};

Range sorted_clipped(double a, double b, const CurveRecord* c) {
  Range r{0, 0};
  sort_and_clip(a, b, c, &r.lo, &r.hi);
  return r;
}

// Samples 0.2 span apart from the range start (its end not sampled), at
// most `limit` of them.
struct Sampling {
  int count;
  double step;
};
Sampling sampling(const Range& r, int limit) {
  const double length = r.hi - r.lo;
  // A range of length 3 gets 15 samples, the last at lo + 2.8; under a limit of 10 it gets 10
  // samples 0.3 apart. A range shorter than 0.2 would get none, so the count is then raised to
  // one, at lo.
  Sampling s{static_cast<int>(length * 5), 0.2};
  if (s.count > limit) s = {limit, length / limit};
  if (s.count < 1) s = {1, 0.2};
  return s;
}

struct Pair {
  double t, s, d;
};

struct Curve {
  const CurveRecord* c;
  Range range;
  Sampling grid;
};

// Points and first and second derivatives of both curves at (t, s).
struct Eval2 {
  Point3d p, p1, p2, q, q1, q2;
};
Eval2 eval_d2(const Curve& a, double t, const Curve& b, double s) {
  Eval2 e;
  curve_eval_d2(a.c, t, &e.p.x, &e.p1.x, &e.p2.x);
  curve_eval_d2(b.c, s, &e.q.x, &e.q1.x, &e.q2.x);
  return e;
}

double unit_if_small(double x) { return x < 1e-13 ? 1.0 : x; }

// Gradient measure of the squared distance at the points with derivatives.
double measure(Point3d p, Point3d p1, Point3d q, Point3d q1) {
  const Point3d d = p - q;
  const double g1 = vec3_dot(p1, d), g2 = vec3_dot(q1, d);
  // Dividing by the squared speed makes each term the squared projection of d on the tangent,
  // whatever the parametrisation: p1 = (2,0,0) and d = (3,4,0) give 36 / 4 = 9. A vanishing
  // derivative divides by 1 instead.
  return g1 * g1 / unit_if_small(vec3_dot(p1, p1)) + g2 * g2 / unit_if_small(vec3_dot(q1, q1));
}

class ClosestApproach {
 public:
  ClosestApproach(const CurveRecord* A, Range ra, const CurveRecord* B, Range rb, int candidates)
      : a_{A, ra, sampling(ra, closest_point_sample_limit())},
        b_{B, rb, sampling(rb, closest_point_sample_limit())},
        wanted_(std::clamp(candidates, 1, kMaxCandidates)),
        grid_(static_cast<std::size_t>(a_.grid.count) * b_.grid.count),
        points_a_(static_cast<std::size_t>(a_.grid.count)),
        points_b_(static_cast<std::size_t>(b_.grid.count)),
        candidates_(static_cast<std::size_t>(wanted_)),
        bands_(static_cast<std::size_t>(2 * kMaxCandidates)),
        windows_(static_cast<std::size_t>(2 * kMaxCandidates)) {
    const double tol = global_tolerance();
    // Compared with squared distances, so the cap of 1e-8 means a hit is never looser than a
    // distance of 1e-4.
    hit_ = std::min(tol * tol, 1e-8);
    conv_ = hit_ * 0.001;
  }
  bool has_memory() {
    return grid_ && points_a_ && points_b_ && candidates_ && bands_ && windows_;
  }

  // The search; the result is in best().
  void run() {
    if (sample_grid()) return;
    find_candidates();
    best_ = candidates_[0];
    for (int i = 0; i < found_; ++i) {
      // The order matters: fall_back reads the local_ and last_measure_ that refine has just left
      // for this same candidate. When neither hits, best_ keeps any gain and the next candidate is
      // tried.
      if (refine(i) || fall_back(i)) return;
    }
  }
  Pair best() const { return best_; }

 private:
  // True when a grid pair hits.
  bool sample_grid() {
    for (int i = 0; i < a_.grid.count; ++i) curve_eval(a_.c, a_.range.lo + i * a_.grid.step, &points_a_[i].x);
    for (int j = 0; j < b_.grid.count; ++j) curve_eval(b_.c, b_.range.lo + j * b_.grid.step, &points_b_[j].x);
    double grid_min = kNoneYet;
    for (int i = 0; i < a_.grid.count; ++i) {
      for (int j = 0; j < b_.grid.count; ++j) {
        const double d = dist2(points_a_[i], points_b_[j]);
        grid_[static_cast<std::size_t>(i) * b_.grid.count + j] = d;
        if (d + kImprovement < grid_min) {
          const Pair cell{a_.range.lo + i * a_.grid.step, b_.range.lo + j * b_.grid.step, d};
          // The first cell under hit_ ends the sampling, even if a later one would be closer.
          if (d < hit_) {
            best_ = cell;
            return true;
          }
          grid_min = d;
          candidates_[0] = cell;
        }
      }
    }
    found_ = 1;
    return false;
  }

  // Further grid minima outside the crosses of rows and columns round the
  // candidates found so far.
  void find_candidates() {
    int bands = 0;
    while (found_ < wanted_) {
      const Pair& last = candidates_[found_ - 1];
      // Each candidate blocks one grid step either side of its t and of its s. With steps of 0.2,
      // one at t = 1.0 rules out the rows from about 0.8 to 1.2 for all s, so the next candidate
      // cannot be a neighbour in the same valley.
      bands_[2 * bands] = last.t, bands_[2 * bands + 1] = last.s, ++bands;
      Pair next{0, 0, kNoneYet};
      for (int i = 0; i < a_.grid.count; ++i) {
        const double t = a_.range.lo + i * a_.grid.step;
        if (in_band(t, 0, bands, a_.grid.step)) continue;
        for (int j = 0; j < b_.grid.count; ++j) {
          const double s = b_.range.lo + j * b_.grid.step;
          const double d = grid_[static_cast<std::size_t>(i) * b_.grid.count + j];
          if (!in_band(s, 1, bands, b_.grid.step) && d + kImprovement < next.d) next = {t, s, d};
        }
      }
      // The bands cover the whole grid, so there are fewer candidates than wanted; found_ tells
      // run() how many to use.
      if (next.d == kNoneYet) return;
      candidates_[found_++] = next;
    }
  }
  bool in_band(double x, int side, int bands, double half) const {
    for (int k = 0; k < bands; ++k) {
      const double c = bands_[2 * k + side];
      if (x >= c - half && x <= c + half) return true;
    }
    return false;
  }

  // Damped Newton steps from candidate i; true when they hit.
  bool refine(int i) {
    double t = a_.range.clip(candidates_[i].t), s = b_.range.clip(candidates_[i].s);
    // Far-off starting values keep the first pass from looking like a standstill.
    Point3d prev_p{1e6, -1e6, 1e6}, prev_q = prev_p;
    local_ = {t, s, kNoneYet};
    int stall = 0;
    last_measure_ = kNoneYet;
    for (int it = 0; it < 40; ++it) {
      const Eval2 e = eval_d2(a_, t, b_, s);
      const Point3d D = e.p - e.q;
      const double d = vec3_dot(D, D);
      // local_ is the best of this candidate alone and places the fall-back windows; best_ spans
      // all candidates.
      if (d < local_.d) local_ = {t, s, d};
      if (d < best_.d) {
        best_ = {t, s, d};
        if (d < hit_) return true;
      }
      const double g1 = vec3_dot(e.p1, D), g2 = -vec3_dot(e.q1, D);
      const double moved = dist2(e.p, prev_p) + dist2(e.q, prev_q);
      prev_p = e.p, prev_q = e.q;
      // Counts passes in a row, from the fourth on, in which both points hardly moved; the
      // earliest stop is therefore the seventh pass.
      stall = it >= 3 && moved < 1e-14 ? stall + 1 : 0;
      if (stall >= 4) break;
      const double m = measure(e.p, e.p1, e.q, e.q1);
      last_measure_ = m;
      // Leaving here keeps last_measure_ below conv_, which makes fall_back skip this candidate.
      if (m < conv_) break;
      const double h11 = vec3_dot(e.p2, D) + vec3_dot(e.p1, e.p1), h22 = vec3_dot(e.q1, e.q1) - vec3_dot(e.q2, D);
      const double h12 = -vec3_dot(e.p1, e.q1), det = h11 * h22 - h12 * h12;
      if (std::fabs(det) <= 1e-13) break;
      // Cramer's rule for the 2 by 2 system with the second derivatives of half the squared
      // distance on the left and the negated gradient (g1, g2) on the right. The determinant test
      // above keeps the division from blowing up.
      double dt = (h12 * g2 - h22 * g1) / det, ds = (h12 * g1 - h11 * g2) / det;
      // An exactly zero component is replaced by a nudge, so that parameter is tried elsewhere
      // too: h11 = 4, h22 = 1, h12 = 0, g1 = 2, g2 = 0 give dt = -0.5 and ds = 0, which becomes
      // 0.1.
      if (dt == 0) dt = 0.1;
      if (ds == 0) ds = 0.1;
      line_search(m, dt, ds, &t, &s);
    }
    return false;
  }

  // Halving from the Newton step until the gradient measure does not grow.
  void line_search(double m, double dt, double ds, double* t, double* s) const {
    double f = 1, tt = *t, st = *s;
    for (int k = 0; k < 12; ++k) {
      tt = a_.range.clip(*t + f * dt), st = b_.range.clip(*s + f * ds);
      Point3d p, p1, q, q1;
      curve_eval_d1(a_.c, tt, &p.x, &p1.x);
      curve_eval_d1(b_.c, st, &q.x, &q1.x);
      f *= 0.5;
      // If no trial passes, the twelfth, at 1/2048 of the step, is taken all the same.
      if (measure(p, p1, q, q1) <= m) break;
    }
    *t = tt, *s = st;
  }

  // The span joints round the local best of candidate i against the other
  // curve, when Newton did not converge; true when that hits.
  bool fall_back(int i) {
    if (last_measure_ <= conv_) return false;
    for (int k = 0; k < searched_; ++k) {
      const Range& wa = windows_[2 * k];
      const Range& wb = windows_[2 * k + 1];
      // Both parameters must lie in the same earlier pair of windows; the joints there have
      // already been searched.
      if (wa.holds(local_.t) && wb.holds(local_.s)) return false;
    }
    const Range wa = joint_window(local_.t, a_.range), wb = joint_window(local_.s, b_.range);
    // Starting from the overall best means a joint counts only when it beats every earlier result,
    // not just this candidate's.
    Pair fb{0, 0, best_.d};
    bool improved = false;
    auto joints = [&](const Curve& from, const Range& wf, const Curve& to, const Range& wt, bool a_side) {
      for (double j = wf.lo; j <= wf.hi; j += 1) {
        Point3d p;
        curve_eval(from.c, j, &p.x);
        double d = kNoneYet, x = 0;
        NearestPointOnSpline(&p.x, to.c, wt.lo, wt.hi, &d, &x);
        // The pair is stored with A's parameter first whichever curve the joint is on. The comma
        // puts both assignments under the if.
        if (d + kImprovement < fb.d) fb = a_side ? Pair{j, x, d} : Pair{x, j, d}, improved = true;
      }
    };
    joints(a_, wa, b_, wb, true);
    joints(b_, wb, a_, wa, false);
    // Recorded even without an improvement. This happens at most once per candidate, which is why
    // windows_ needs only two entries for each.
    windows_[2 * searched_] = wa, windows_[2 * searched_ + 1] = wb, ++searched_;
    if (!improved) return false;
    best_ = fb;
    return fb.d < hit_;
  }

  // The span joints round t: one span either side, fewer at the range ends.
  static Range joint_window(double t, const Range& r) {
    // For t = 2.4 in the range 0 to 5 the joints are 1, 2, 3 and 4; for t = 0.3 the lower end
    // would be -1, so it becomes 0 and the joints are 0, 1 and 2.
    double lo = std::floor(t) - 1, hi = std::ceil(t) + 1;
    if (lo < r.lo) lo = std::floor(t);
    if (hi > r.hi) hi = std::ceil(t);
    return {lo, hi};
  }

  // Members are initialised in this order: the curves and wanted_ must stay ahead of the arrays,
  // whose sizes are computed from them.
  Curve a_, b_;
  int wanted_;
  double hit_ = 0, conv_ = 0;
  WorkArray<double> grid_;
  WorkArray<Point3d> points_a_, points_b_;
  WorkArray<Pair> candidates_;
  WorkArray<double> bands_;   // per candidate: its t, then its s
  WorkArray<Range> windows_;  // per searched candidate: window on A, then on B
  int found_ = 0, searched_ = 0;
  Pair best_{0, 0, kNoneYet}, local_{0, 0, kNoneYet};
  double last_measure_ = kNoneYet;
};

}  // namespace

extern "C" {

int CurveClosestApproach(const CurveRecord* A, double a0, double a1, const CurveRecord* B, double b0, double b1,
                         double* distance, double* tA, double* tB, int candidates) {
  const RaisedTolerance tolerance;
  const Range ra = sorted_clipped(a0, a1, A), rb = sorted_clipped(b0, b1, B);
  ClosestApproach search(A, ra, B, rb, candidates);
  if (!A || !B || !search.has_memory()) {
    *distance = kNoneYet;
    *tA = ra.lo;
    *tB = rb.lo;
    return 0;
  }
  search.run();
  const Pair best = search.best();
  *distance = std::sqrt(best.d);
  *tA = best.t;
  *tB = best.s;
  return 1;
}

// A result of 1 says that a closest pair was computed, not that the curves meet; the caller has to
// judge the distance.
int IntersectCurves(const CurveRecord* A, double a0, double a1, const CurveRecord* B, double b0, double b1,
                    double* distance, double* tA, double* tB) {
  return CurveClosestApproach(A, a0, a1, B, b0, b1, distance, tA, tB, kMaxCandidates);
}

}  // extern "C"

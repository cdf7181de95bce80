// The nearest point of a spline to a point: exact per span through the
// roots of the distance derivative, and the sampling search that stands in
// where the root isolation fails.
#include "model/spline_nearest.h"

#include <algorithm>
#include <cmath>

#include "model/curve_eval.h"
#include "model/eval_services.h"
#include "model/poly_roots.h"
#include "model/vec3.h"
#include "work_array.h"
#include "closest_point_common.h"

using namespace zor::model;

namespace zor::model {

int closest_point_sample_limit() {
  const int n = spline_display_points();
  return n > 50 ? n : 50;
}

namespace {

constexpr double kOnCurve = 1.1920928955078125e-7;

// The curve's point in space (mapped onto its carrier surface, if any).
Point3d point_at(const CurveRecord* c, double t) {
  Point3d q;
  curve_eval(c, t, &q.x);
  return q;
}

// ---- The sampling search ----

struct Sample {
  double t, d;
};

struct SamplingThresholds {
  double iteration_hit, sample_hit, movement;
};

SamplingThresholds sampling_thresholds() {
  const double tol = global_tolerance();
  SamplingThresholds th;
  th.sample_hit = tol * tol * 0.5;
  th.iteration_hit = th.sample_hit < 1e-10 ? 5e-11 : th.sample_hit;
  th.movement = th.iteration_hit * 0.01;
  return th;
}

// The smallest sample outside every band (bounds inclusive); -1 when none.
int next_candidate(const WorkArray<Sample>& samples, int m, const double* band_lo, const double* band_hi,
                   int bands) {
  int best = -1;
  double best_d = kNoneYet;
  for (int i = 0; i < m; ++i) {
    bool excluded = false;
    for (int b = 0; b < bands && !excluded; ++b) excluded = samples[i].t >= band_lo[b] && samples[i].t <= band_hi[b];
    if (!excluded && samples[i].d + kImprovement < best_d) best = i, best_d = samples[i].d;
  }
  return best;
}

// The best result so far of one sampling search.
struct Nearest {
  double t, d;
};

// One damped Newton descent from a candidate; true when it hit the point.
bool descend(const double P[3], const CurveRecord* c, double lo, double hi, double start, const SamplingThresholds& th,
             Nearest* best) {
  const Point3d p = P3(P), e0 = point_at(c, lo), e1 = point_at(c, hi);
  double t = std::clamp(start, lo, hi);
  Point3d prev{1e6, -1e6, 1e6};
  int stall = 0, start_count = 0, end_count = 0;
  double prev_a = -1, prev_b = -1;
  for (int it = 0; it < 40; ++it) {
    Point3d q, q1;
    curve_eval_d1(c, t, &q.x, &q1.x);
    const Point3d dv = q - p;
    const double d = vec3_dot(dv, dv);
    if (d < best->d) {
      *best = {t, d};
      if (d < th.iteration_hit) return true;
    }
    const double f1 = vec3_dot(q1, dv);
    const double moved = dist2(q, prev);
    prev = q;
    if (it >= 3) {
      if (moved < th.movement) {
        if (++stall >= 2) return false;
      } else {
        stall = 0;
      }
    }
    double a = vec3_dot(q1, q1);
    if (a < 1e-13) a = 1;
    if (f1 * f1 / a < 1e-10) return false;
    double g = 0, room = t - lo;
    if (std::fabs(f1) >= 1e-13) {
      g = -d / f1;
      if (std::fabs(g) < 1) g = g < 0 ? -1 : 1;
      room = g <= 0 ? t - lo : hi - t;
    }
    room = std::min(room, 0.2);
    double f = 1;
    if (std::fabs(g) > 1e-13 && std::fabs(g) > room) f = std::fabs(room / g) * 0.5;
    double trial = t;
    Point3d qt;
    for (int k = 0; k < 12; ++k) {
      trial = std::clamp(t + f * g, lo, hi);
      Point3d d1;
      curve_eval_d1(c, trial, &qt.x, &d1.x);
      f *= 0.25;
      if (dist2(qt, p) <= d) break;
    }
    // A descent that settles on a window end takes the end itself.
    const double da = dist2(qt, e0), db = dist2(qt, e1);
    start_count = da < th.iteration_hit && da < prev_a ? start_count + 1 : 0;
    if (start_count >= 2) {
      if (const double de = dist2(e0, p); de < best->d) *best = {lo, de};
      return false;
    }
    end_count = db < th.iteration_hit && db < prev_b ? end_count + 1 : 0;
    if (end_count >= 2) {
      if (const double de = dist2(e1, p); de < best->d) *best = {hi, de};
      return false;
    }
    prev_a = da, prev_b = db;
    t = trial;
  }
  return false;
}

// A lower bound of the squared distance from q to every point a span's
// search can return: a Bezier span lies in the hull of its control points,
// so in their box. The box is widened, and the bound lowered, far beyond
// the rounding of the span's evaluation, so that a span the bound passes
// over truly cannot come nearer. 0 (no bound) where a coordinate is not finite.
double span_distance_floor(const Point3d P[4], const Point3d& q) {
  double lo[3] = {P[0].x, P[0].y, P[0].z}, hi[3] = {P[0].x, P[0].y, P[0].z}, scale = 0, all = q.x + q.y + q.z;
  for (int i = 1; i < 4; ++i) {
    const double v[3] = {P[i].x, P[i].y, P[i].z};
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
  }
  for (int a = 0; a < 3; ++a) {
    all += lo[a] + hi[a];
    scale = std::max({scale, -lo[a], hi[a]});
  }
  for (int i = 0; i < 4; ++i) all += P[i].x + P[i].y + P[i].z;
  if (!std::isfinite(all * 0.0)) return 0;
  const double slack = 1e-12 * scale, x[3] = {q.x, q.y, q.z};
  double s = 0;
  for (int a = 0; a < 3; ++a) {
    const double gap = std::max({lo[a] - slack - x[a], x[a] - hi[a] - slack, 0.0});
    s += gap * gap;
  }
  return s * (1 - 1e-9);
}

}  // namespace

int spline_sample_params(double lo, double hi, double* out, double* step) {
  const int limit = closest_point_sample_limit();
  double h = 0.3;
  int m = static_cast<int>(std::floor((hi - lo) * 3.3333333333333335)) + 1;
  if (m > limit) m = limit, h = (hi - lo) / limit;
  for (int i = 0; i < m; ++i) out[i] = lo + i * h;
  out[0] += 0.03;
  out[m - 1] -= 0.03;
  if (step) *step = h;
  return m;
}

}  // namespace zor::model

extern "C" {

int NearestPointOnSplineBySampling(const double P[3], const CurveRecord* c, double w0, double w1, double* dSq,
                                   double* t) {
  double lo, hi;
  sort_and_clip(w0, w1, c, &lo, &hi);
  const SamplingThresholds th = sampling_thresholds();
  WorkArray<Sample> samples(static_cast<std::size_t>(closest_point_sample_limit()));
  WorkArray<double> params(samples.size()), band_lo(3), band_hi(3);
  WorkArray<Sample> candidates(3);
  if (!samples || !params || !band_lo || !band_hi || !candidates) {
    *dSq = kNoneYet;
    *t = lo;
    return 0;
  }
  const Point3d p = P3(P);
  double step = 0.3;
  const int m = spline_sample_params(lo, hi, params.data(), &step);
  double sample_min = kNoneYet;
  int first = 0;
  for (int i = 0; i < m; ++i) {
    const double d = dist2(point_at(c, params[i]), p);
    samples[i] = {params[i], d};
    if (d + kImprovement < sample_min) {
      if (d < th.sample_hit) {
        *dSq = d;
        *t = params[i];
        return 1;
      }
      sample_min = d, first = i;
    }
  }
  int count = 1;
  candidates[0] = samples[first];
  const double w = std::max(step - 0.05, 0.1);
  int bands = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const Sample last = candidates[count - 1];
    band_lo[bands] = last.t - w, band_hi[bands] = last.t + w, ++bands;
    const int next = next_candidate(samples, m, band_lo.data(), band_hi.data(), bands);
    if (next >= 0) candidates[count++] = samples[next];
  }
  Nearest best{candidates[0].t, candidates[0].d};
  for (int i = 0; i < count; ++i) {
    if (descend(P, c, lo, hi, candidates[i].t, th, &best)) break;
  }
  *dSq = best.d;
  *t = best.t;
  return 1;
}

void NearestPointOnSpline(const double P[3], const CurveRecord* c, double t0, double t1, double* dSq, double* t) {
  if (!c || c->count < 1 || !c->points) {
    *dSq = kNoneYet;
    *t = 0;
    return;
  }
  const Point3d q = P3(P);
  const int k = span_count(c);
  if (k < 1) {
    *dSq = dist2(c->points[0], q);
    *t = 0;
    return;
  }
  double ts = 0, te = k;
  if (t0 != t1) sort_and_clip(t0, t1, c, &ts, &te);
  int js = static_cast<int>(std::floor(ts)), je = static_cast<int>(std::floor(te));
  double fs = ts - js, fe = te - je;
  if (js >= k) js = k - 1, fs = 1;
  if (fe == 0 && je > 0) --je, fe = 1;
  Point3d b;
  bezier_point(fs, c->points + 3 * js, &b.x);
  double best = dist2(b, q), best_t = ts;
  const auto search_span = [&](int j, double* span_d, double* span_s) {
    const double a = j == js ? fs : 0.0, e = j == je ? fe : 1.0;
    const Point3d* P0 = c->points + 3 * j;
    const Point3d c0 = P0[0] - q, c1 = 3.0 * (P0[1] - P0[0]);
    const Point3d c2 = 3.0 * (P0[2] - P0[1]) - c1, c3 = (P0[3] - P0[0]) - 3.0 * (P0[2] - P0[1]);
    double poly[6] = {3 * vec3_dot(c3, c3),
                      5 * vec3_dot(c3, c2),
                      4 * vec3_dot(c3, c1) + 2 * vec3_dot(c2, c2),
                      3 * (vec3_dot(c3, c0) + vec3_dot(c2, c1)),
                      2 * vec3_dot(c2, c0) + vec3_dot(c1, c1),
                      vec3_dot(c1, c0)};
    double roots[5];
    const int n = PolyRootsInInterval(poly, 5, a, e, roots);
    *span_d = kNoneYet, *span_s = a;
    if (n == -100) {
      NearestPointOnSplineBySampling(P, c, j + a, j + e, span_d, span_s);
      *span_s -= j;
    } else {
      auto consider = [&](double s) {
        Point3d x;
        bezier_point(s, P0, &x.x);
        if (const double d = dist2(x, q); d < *span_d) *span_d = d, *span_s = s;
      };
      consider(a);
      consider(e);
      for (int i = 0; i < n; ++i) consider(roots[i]);
    }
  };
  // The spans are searched in order (the first one to reach the smallest
  // distance, or to touch the point, gives the answer), but most of them
  // are passed over by their boxes. The span with the nearest box is
  // searched first; a later span whose box lies beyond the best distance so
  // far, or beyond that first span's distance and off the point, cannot
  // give the answer. A curve lying on a surface may stand in its sampling
  // search, which works in space, for a span: its boxes bound nothing.
  const bool boxed = !c->carrier && je > js && best >= kOnCurve;
  // The bounds of a curve of up to kKeptFloors spans are kept between the
  // two passes, without asking for memory.
  constexpr int kKeptFloors = 256;
  double kept[kKeptFloors];
  const bool keep = je - js < kKeptFloors;
  int first = -1;
  double first_d = kNoneYet, first_s = 0;
  if (boxed) {
    double nearest = kNoneYet;
    for (int j = js; j <= je; ++j) {
      const double f = span_distance_floor(c->points + 3 * j, q);
      if (keep) kept[j - js] = f;
      if (f < nearest) nearest = f, first = j;
    }
    if (first >= 0) search_span(first, &first_d, &first_s);
  }
  for (int j = js; j <= je && best >= kOnCurve; ++j) {
    double span_d = kNoneYet, span_s = 0;
    if (j == first) {
      span_d = first_d, span_s = first_s;
    } else {
      if (boxed) {
        const double floor = keep ? kept[j - js] : span_distance_floor(c->points + 3 * j, q);
        if (floor >= best || (floor > first_d && floor >= kOnCurve)) continue;
      }
      search_span(j, &span_d, &span_s);
    }
    if (span_d < best) best = span_d, best_t = j + span_s;
  }
  *dSq = best;
  *t = best_t;
}

}  // extern "C"

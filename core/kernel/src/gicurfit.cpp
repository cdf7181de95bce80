/*
 * Approximates curves, or rows of points, by composite cubic Bezier curves. A set of curves is
 * first sampled into polylines with common parameters, which prepare_set flattens into the rows of
 * RunData. fit_runs then covers the rows with runs of vertices, looking for long ones by
 * bisection, and each cut is shared by the whole set, so the outputs get matching pieces.
 * fit_segment_run tests one run on the curves through fit_bezier_segment, which does the actual
 * fitting. Point rows enter directly at fit_runs.
 */
#include "kernel/gicurfit.h"

#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "kernel/giassert.h"
#include "kernel/xform3.h"
#include "kernel/segment_fit_steps.h"
#include "base/command_queries.h"

namespace {
constexpr const char* gi_assert_unit = "GICURFIT";
// The two shares multiply: a tol of 0.01 gives 0.005 for the Bezier fit and 0.0025 for the
// sampling.
constexpr double kFitTolShare = 0.5;
constexpr double kSampleTolShare = 0.5;

FailedCurveMemory& run_fit_memory() {
  // One object lives for the whole program and is handed to every run test, so it carries over
  // from one fit to the next.
  static FailedCurveMemory memory;
  return memory;
}

Vector3 polyline_vertex(const giCompLine& p, int k) {
  // Vertex 0 is the start of segment 0; vertex k > 0 the end of segment k - 1.
  if (k == 0) return p.line(0)->point(0);
  return p.line(k - 1)->point(1);
}

double polyline_param(const giCompLine& p, int k) {
  if (k == 0) return p.piece(0)->t0();
  return p.piece(k - 1)->t1();
}

// Each polyline gets the point of its own curve at t, which keeps the vertex counts equal. A
// failure partway leaves some polylines with an extra vertex, so callers must give up the fit.
int insert_in_all(const giCurve* const* curves, int n, giCompLine* polylines, double t) {
  for (int i = 0; i < n; ++i)
    if (!polylines[i].insert_vertex(curves[i]->value(t), t)) return 0;
  return 1;
}

// Refines polyline i until every vertex passes the vertex test; vertices
// go into all polylines so that they keep common parameters.
int refine_polyline(const giCurve* const* curves, int n, int i, double tol, giCompLine* polylines) {
  giCompLine& p = polylines[i];
  if (p.num_segs() < 2) return 1;
  const double L = p.length(tol);
  // a, b, c form a window of three neighbouring vertices; j is the index of b and k = j + 1 that
  // of c inside the loop.
  Vector3 a = polyline_vertex(p, 0), b = polyline_vertex(p, 1), c = polyline_vertex(p, 2);
  double ta = polyline_param(p, 0), tb = polyline_param(p, 1), tc = polyline_param(p, 2);
  int j = 1, k = 2;
  while (j < p.num_segs()) {
    int r = check_polyline_vertex(a, ta, b, tb, c, tc, tol, L);
    if (r == kVertexSubdivide) {
      // The longer chord is halved. If that is the right one, the new vertex takes index k and
      // becomes c; if the left, it takes index j and becomes b, while the old b becomes c. The
      // indexes stay right either way and the smaller window is tested again.
      if ((c - b).length() > (b - a).length()) {
        double tm = (tb + tc) * 0.5;
        if (!insert_in_all(curves, n, polylines, tm)) return 0;
        c = curves[i]->value(tm);
        tc = tm;
      } else {
        c = b;
        tc = tb;
        double tm = (ta + tb) * 0.5;
        if (!insert_in_all(curves, n, polylines, tm)) return 0;
        b = curves[i]->value(tm);
        tb = tm;
      }
      continue;
    }
    // Kept, or a coincident pair: the window moves on either way, so every
    // later vertex of this curve is still tested and none is left coarser
    // than the tolerance.
    a = b, ta = tb;
    b = c, tb = tc;
    // At the last vertex c cannot move any further; j then reaches num_segs and the loop ends.
    if (k < p.num_segs()) {
      ++k;
      c = polyline_vertex(p, k);
      tc = polyline_param(p, k);
    }
    ++j;
  }
  return 1;
}

double max_error(const Vector3* P, int count, const double* u, const giBezSeg& S) {
  double err = 0.0;
  // The distance is taken at the parameter assigned to each point, so it can exceed the true
  // distance to the segment but never fall below it.
  for (int i = 0; i < count; ++i) err = std::max(err, (S.value(u[i]) - P[i]).length());
  return err;
}

}  // namespace

// Judges the middle vertex B of three neighbours on a polyline of total length L, asking for a
// subdivision when the path bends too much there.
int check_polyline_vertex(const Vector3& A, double ta, const Vector3& B, double tb,
                          const Vector3& C, double tc, double tol, double L) {
  GI_CHECK(!A.is_invalid() && !B.is_invalid() && !C.is_invalid(), "invalid vector");
  GI_CHECK(ta < tb && tb < tc, "invalid t");
  GI_CHECK(tol > 0.0, "invalid tol");
  if (A.is_invalid() || B.is_invalid() || C.is_invalid()) return kVertexKeep;
  double dab = (B - A).length(), dbc = (C - B).length(), dac = (C - A).length();
  // Three practically coincident points are kept; halving their chords would bring nothing and
  // might never end.
  if (dab < 1e-8 && dbc < 1e-8) return kVertexKeep;
  if (dab >= 1e-8 && dbc < 1e-8 && dab > tol) return kVertexRightCoincides;
  if (dab < 1e-8 && dbc > tol) return kVertexLeftCoincides;
  double s = dab + dbc;
  GI_CHECK(s != 0.0 && s <= L * (1.0 + 1e-12), "invalid appr_len");
  // Limits the extra length of the path over B to its share of tol. With tol = 0.01 and L = 10 the
  // share is 0.001: for s = 2, dac = 1.999 passes, while dac = 1.99 has an excess of 0.01 over the
  // allowed 0.00199.
  if (L > 0.0 && (tol / L) * dac < s - dac) return kVertexSubdivide;
  // A vertex may also stray too far sideways although the length hardly grows, which happens with
  // long chords.
  if (dac > 0.0 && DistPointLine(A, C - A, B) > tol) return kVertexSubdivide;
  return kVertexKeep;
}

// Gives all n curves polylines with the same parameters. Each starts as one segment from start to
// end, is divided at common parameters and then refined. The polylines passed in are emptied
// first, and 0 is returned as soon as one step fails.
int fit_curves_with_polylines(const giCurve* const* curves, int n, double start, double end,
                              double tol, giCompLine* polylines) {
  GI_CHECK(curves != nullptr && polylines != nullptr, "invalid argument | zero ptr");
  GI_CHECK(n >= 1, "num_crv not positive");
  GI_CHECK(start < end, "invalid argument | invalid start/end");
  GI_CHECK(tol > 1e-8, "invalid argument | tol too small");
  if (!curves || !polylines || n < 1 || !(start < end) || !(tol > 0.0)) return 0;
  for (int i = 0; i < n; ++i) {
    const giCurve* c = curves[i];
    GI_CHECK(c != nullptr && c->is_valid(), "invalid argument | invalid curve");
    if (!c || !c->is_valid()) return 0;
    GI_CHECK(c->u_start() <= start, "invalid argument | invalid start");
    GI_CHECK(c->u_end() >= end, "invalid argument | invalid end");
    polylines[i].clear();
    if (!polylines[i].append(giLineSeg(c->value(start), c->value(end)), start, end)) return 0;
  }
  // Four segments per smooth piece of the first curve.
  for (double t = start; t < end;) {
    double tn = curves[0]->piece_end(t);
    // A break counts only if it lies strictly between t and end. Otherwise the rest is taken as
    // one stretch, which also guarantees that the loop ends.
    if (tn < end && tn > t) {
      if (!insert_in_all(curves, n, polylines, tn)) return 0;
    } else {
      tn = end;
    }
    // For a stretch from 0 to 1 this adds vertices at 0.25, 0.5 and 0.75.
    for (int j = 1; j <= 3; ++j)
      if (!insert_in_all(curves, n, polylines, ((4 - j) * t + j * tn) * 0.25)) return 0;
    t = tn;
  }
  for (int i = 0; i < n; ++i)
    if (!refine_polyline(curves, n, i, tol, polylines)) return 0;
  return 1;
}

int fit_curve_with_polyline(const giCurve* curve, double start, double end, double tol,
                            giCompLine& polyline) {
  GI_CHECK(curve != nullptr && curve->is_valid(), "invalid argument | invalid curve");
  if (!curve || !curve->is_valid()) return 0;
  GI_CHECK(start >= curve->u_start() && start < end, "invalid argument | invalid start");
  GI_CHECK(end <= curve->u_end(), "invalid argument | invalid end");
  GI_CHECK(tol > 1e-8, "invalid argument | tol too small");
  return fit_curves_with_polylines(&curve, 1, start, end, tol, &polyline);
}

// Fits one cubic to the points with fixed ends and end directions, so just the lengths of the two
// inner legs are free. Both tangents point forward. The return value is the largest error at the
// points, and a result above tol is still written to S, so callers must compare. If given, chords
// holds count - 1 lengths and work has room for count values.
double fit_bezier_segment(const Vector3* P, int count, const Vector3& T0, const Vector3& T1,
                          double tol, giBezSeg& S, const double* chords, double* work,
                          bool widen_three) {
  GI_CHECK(P != nullptr, "zero ptr");
  GI_CHECK(count >= 2, "one point is not enough");
  if (!P || count < 2) return 0.0;
  GI_CHECK(T0.length() > 1e-8, "degenerate tangent");
  GI_CHECK(T1.length() > 1e-8, "degenerate tangent");
  Vector3 t0 = T0, t1 = T1;
  if (t0.length() > 0.0) t0.normalize();
  if (t1.length() > 0.0) t1.normalize();
  S.set_hull(0, P[0]);
  S.set_hull(3, P[count - 1]);
  if (count == 2) {
    double d = (P[1] - P[0]).length();
    // Two points say nothing about the shape in between, so each leg gets a third of the chord.
    S.set_hull(1, P[0] + scale3(d / 3.0, t0));
    S.set_hull(2, P[1] - scale3(d / 3.0, t1));
    return 0.0;
  }
  // Three points are fitted as the five made with their two midpoints.
  Vector3 five[5];
  if (count == 3 && widen_three) {
    five[0] = P[0];
    five[1] = scale3(0.5, P[0] + P[1]);
    five[2] = P[1];
    five[3] = scale3(0.5, P[1] + P[2]);
    five[4] = P[2];
    P = five;
    count = 5;
    // The caller's chords and work are laid out for three points and do not suit five, so the
    // lengths are recomputed and a local buffer is used.
    chords = nullptr;
    work = nullptr;
  }
  std::vector<double> own;
  double* u = work;
  if (!u) {
    own.resize(count);
    u = own.data();
  }
  u[0] = 0.0;
  // Parameters follow the chord lengths: chords of 1 and 3 give 0, 1, 4, and after the division by
  // L 0, 0.25, 1.
  for (int i = 1; i < count; ++i) u[i] = u[i - 1] + (chords ? chords[i - 1] : (P[i] - P[i - 1]).length());
  double L = u[count - 1];
  // All points lie within a hundredth of tol, so nothing is worth solving, and dividing by such a
  // small L is avoided.
  if (L <= 0.01 * tol) {
    S.set_hull(1, P[0] + scale3(L / 3.0, t0));
    S.set_hull(2, P[count - 1] - scale3(L / 3.0, t1));
    return 0.0;
  }
  GI_CHECK(L != 0.0, "algorithm failure | zero division");
  for (int i = 1; i < count; ++i) u[i] /= L;
  GI_CHECK(u[count - 1] == 1.0, "algorithm failure | invalid end parameter");
  u[count - 1] = 1.0;
  double err = 0.0;
  // Alternates two steps: solve the leg lengths for fixed parameters, then adjust the parameters
  // to the new segment. It stops within tolerance, when a round gains less than a hundredth of
  // tol, or after ten rounds.
  for (int iter = 0; iter < 10; ++iter) {
    double det = solve_hull_legs(P, count, u, t0, t1, S);
    GI_CHECK(det != 0.0, "zero division");
    err = max_error(P, count, u, S);
    if (err <= tol) return err;
    double new_err = reparametrise(P, count, u, S);
    GI_CHECK(new_err <= err, "algorithm failure | defect");
    if (err - new_err < 0.01 * tol) return new_err;
  }
  return err;
}

// Tests whether vertices s to e, both included, can be covered by one segment on every one of the
// n curves. Segments are written to segs even when the answer is 0, so its contents count only
// after a success.
int fit_segment_run(const Vector3* points, int n, int m, int s, int e,
                    const Vector3* T0s, const Vector3* T1s, double tol, giBezSeg* segs,
                    const double* chords, double* work) {
  GI_CHECK(points && T0s && T1s && segs && chords && work, "invalid argument | zero ptr");
  GI_CHECK(n >= 1 && m >= 2, "invalid argument | too few curves/points");
  GI_CHECK(tol > 0.0, "invalid argument | invalid tol");
  GI_CHECK(n >= 1, "invalid argument | too few curves");
  GI_CHECK(0 <= s && s < e, "invalid argument | invalid start_index");
  GI_CHECK(e < m, "invalid argument | invalid end_index");
  if (!points || !T0s || !T1s || !segs || !chords || !work || n < 1 || !(0 <= s && s < e && e < m))
    return 0;
  auto fits = [&](int i) {
    // Points are stored m to a curve but chords m - 1, hence the different strides. The one work
    // buffer serves all curves, so these fits must not overlap in time.
    double err = fit_bezier_segment(points + i * m + s, e - s + 1, T0s[i], T1s[i], tol, segs[i],
                                    chords + i * (m - 1) + s, work);
    // A small error is not enough: the hull must pass is_hull_forward as well.
    return err <= tol && segs[i].is_hull_forward();
  };
  return fit_every_curve(run_fit_memory(), n, fits) ? 1 : 0;
}

namespace {

// The data of one set fit: vertex rows, chords, common parameters and
// tangents, and the two segment arrays of the run search.
struct RunData {
  int n = 0, m = 0;
  std::vector<Vector3> points;   // curve i's vertex j at i*m + j
  std::vector<double> chords;    // curve i's chord j at i*(m-1) + j
  std::vector<double> params;    // m common parameters
  // Ordered by vertex first, unlike points, so that &tangents[k * n] is directly the array of one
  // tangent per curve that fit_segment_run expects.
  std::vector<Vector3> tangents; // curve i at params[k]: k*n + i
  // A successful trial is swapped into accepted, so a later failed trial cannot overwrite the best
  // run so far.
  std::vector<giBezSeg> trial, accepted;
  std::vector<double> work;

  // Needs n, m and points to be set. The lengths are computed once because the run search uses
  // them over and over.
  void fill_chords() {
    chords.assign(static_cast<size_t>(n) * (m - 1), 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j + 1 < m; ++j)
        chords[i * (m - 1) + j] = (points[i * m + j + 1] - points[i * m + j]).length();
  }
};

// Cuts the vertex rows into runs and hands each run's segments to emit.
// Returns -2 when Esc stopped it, else 1.
template <class Emit>
int fit_runs(RunData& d, double tol, bool poll_esc, Emit emit, giFitProgress progress = nullptr) {
  const int n = d.n, m = d.m;
  d.trial.assign(n, giBezSeg());
  d.accepted.assign(n, giBezSeg());
  d.work.assign(m, 0.0);
  int s = 0;
  while (s < m - 1) {
    int r = m - s;
    GI_CHECK(r >= 3, "too few points");
    // r counts the vertices left, including s. Four are taken in one run, because a run of three
    // would leave only two for the next.
    int lo = r == 4 ? 4 : 3, hi = r, upper = r;
    bool found = false;
    // Bisects for a long run: lo is the longest size accepted, upper the shortest that failed, hi
    // the next trial. With r = 20 and a limit of 16 the trials are 20, 11, 15, 17 and 16. This
    // assumes that shorter runs fit whenever longer ones do; otherwise the run found is still
    // valid but may not be the longest.
    while (hi > lo) {
      if (poll_esc && zor_esc_hit()) return kFitCancelled;
      if (fit_segment_run(d.points.data(), n, m, s, s + hi - 1, &d.tangents[s * n],
                          &d.tangents[(s + hi - 1) * n], tol, d.trial.data(), d.chords.data(),
                          d.work.data())) {
        found = true;
        lo = hi;
        std::swap(d.trial, d.accepted);
      } else {
        upper = hi;
      }
      hi = (upper + lo) / 2;
    }
    // Consecutive runs share a vertex, so the next one has r - lo + 1 vertices. With r = 20 and lo
    // = 19 that would be two, so the run is cut to 18 and the next gets three.
    if (!(found && (r - lo <= 0 || r - lo >= 2))) {
      // Nothing fitted (a run of 3 or 4 vertices is taken whatever its
      // error), or the run found would leave two vertices for the next.
      int c = found ? r - 2 : std::min(lo, r);
      GI_CHECK(3 <= c && c <= lo, "invalid c");
      if (c < 2) c = 2;
      lo = c;
      // Fitted again because accepted does not hold segments for this length. The error is
      // ignored, so the loop always moves on.
      for (int i = 0; i < n; ++i)
        fit_bezier_segment(&d.points[i * m + s], c, d.tangents[s * n + i],
                           d.tangents[(s + c - 1) * n + i], tol, d.accepted[i],
                           &d.chords[i * (m - 1) + s], d.work.data());
    }
    // Runs emitted earlier stay in the outputs if a later one fails or Esc is hit.
    if (!emit(s, s + lo - 1)) return kFitFailed;
    // The end vertex of this run is the start of the next, which makes the pieces join.
    s += lo - 1;
    if (progress) progress(double(s) / (m - 1));
  }
  return kFitDone;
}

int check_set_args(const void* curves, int n, double tol, const void* outputs) {
  GI_CHECK(curves != nullptr && outputs != nullptr, "invalid argument | zero ptr");
  GI_CHECK(n >= 1, "invalid argument | too few curves");
  GI_CHECK(tol > 0.0, "invalid argument | invalid tol");
  return curves && outputs && n >= 1 && tol > 0.0;
}

// Steps shared by the set fits: checks of every curve and output, and the
// common polylines turned into vertex rows. 0 when the fit cannot go on.
int prepare_set(const giCurve* const* curves, int n, double start, double end, double tol,
                giCompBez* const* outputs, bool compare_params, RunData& d) {
  for (int i = 0; i < n; ++i) {
    GI_CHECK(outputs[i] != nullptr, "invalid argument | zero ptr");
    if (!outputs[i]) return 0;
    // An output may already hold pieces; the fit is then appended and has to start at its end
    // parameter.
    if (!outputs[i]->is_empty()) GI_CHECK(outputs[i]->u_end() == start, "parametric discontinuity");
    // The new pieces take the parameter ranges of the source curves, which need not have length 1.
    outputs[i]->release_default_param();
    GI_CHECK(curves[i] != nullptr, "invalid argument | zero ptr");
    if (!curves[i]) return 0;
    GI_CHECK(curves[i]->u_start() <= start, "invalid argument | start param too small");
    GI_CHECK(curves[i]->u_end() >= end, "invalid argument | end param too large");
  }
  std::vector<giCompLine> polylines(n);
  if (!fit_curves_with_polylines(curves, n, start, end, tol, polylines.data())) return 0;
  int m = polylines[0].num_segs() + 1;
  // Even one smooth stretch is cut into four segments, which makes five vertices.
  GI_CHECK(m >= 5, "defect");
  if (m < 3) return 0;
  d.n = n;
  d.m = m;
  // Widening before the multiplication keeps a large set from overflowing int.
  d.points.resize(static_cast<size_t>(n) * m);
  d.params.resize(m);
  for (int k = 0; k < m; ++k) d.params[k] = polyline_param(polylines[0], k);
  for (int i = 0; i < n; ++i) {
    const giCompLine& p = polylines[i];
    // Rows of another length cannot be fitted together; stop rather than
    // read past the shorter polyline.
    GI_CHECK(p.num_segs() == m - 1, "defect");
    if (p.num_segs() != m - 1) return 0;
    for (int k = 0; k < m; ++k) {
      d.points[i * m + k] = polyline_vertex(p, k);
      if (compare_params && k > 0) {
        const CompCurveSeg* seg = p.piece(k - 1);
        GI_CHECK(seg->t0() == d.params[k - 1] && seg->t1() == d.params[k], "param mismatch");
      }
    }
  }
  d.fill_chords();
  return 1;
}

}  // namespace

// Fits all curves together and appends to each output, with breaks at the same parameters. Returns
// kFitDone, kFitFailed, or kFitCancelled after Esc.
int giFitCurveSet(const giCurve* const* curves, int n, double start, double end, double tol,
                  giCompBez* const* outputs, giFitProgress progress) {
  if (!check_set_args(curves, n, tol, outputs)) return kFitFailed;
  if (progress) progress(0.0);
  // The segments are fitted to the polyline vertices only, and between
  // vertices a cubic can stray from the curve: fitting to half the
  // tolerance on vertices sampled at a quarter of it keeps the result
  // within tol of the curves everywhere, not only at the vertices.
  tol *= kFitTolShare;
  RunData d;
  if (!prepare_set(curves, n, start, end, tol * kSampleTolShare, outputs, true, d)) return kFitFailed;
  d.tangents.resize(static_cast<size_t>(d.m) * n);
  for (int k = 0; k < d.m; ++k)
    for (int i = 0; i < n; ++i) {
      Vector3 t = curves[i]->tangent(d.params[k]);
      GI_CHECK(!t.is_invalid(), "invalid tan");
      // Without a valid tangent the x direction stands in, so one point lacking a direction does
      // not stop the whole set.
      d.tangents[k * n + i] = t.is_invalid() ? Vector3(1, 0, 0) : t;
    }
  return fit_runs(
      d, tol, true,
      [&](int s, int e) {
        for (int i = 0; i < n; ++i)
          if (!outputs[i]->append(d.accepted[i], d.params[s], d.params[e])) return 0;
        return 1;
      },
      progress);
}

// Covers each curve with exactly one segment, however large the error; tol controls the sampling
// and when the iteration stops. Unlike giFitCurveSet it fails on an invalid end tangent, and
// outputs filled before a failure keep their new piece.
int giFitCurveSetSingleSegment(const giCurve* const* curves, int n, double start, double end,
                               double tol, giCompBez* const* outputs) {
  if (!check_set_args(curves, n, tol, outputs)) return kFitFailed;
  RunData d;
  if (!prepare_set(curves, n, start, end, tol, outputs, false, d)) return kFitFailed;
  for (int i = 0; i < n; ++i) {
    Vector3 t0 = curves[i]->tangent(start), t1 = curves[i]->tangent(end);
    GI_CHECK(!t0.is_invalid() && !t1.is_invalid(), "invalid tan");
    if (t0.is_invalid() || t1.is_invalid()) return kFitFailed;
    giBezSeg seg;
    double err = fit_bezier_segment(&d.points[i * d.m], d.m, t0, t1, tol, seg,
                                    &d.chords[i * (d.m - 1)], nullptr);
    // Beyond ten times tol the error is reported, yet it does not change the result.
    GI_CHECK(err <= 10.0 * tol, "not in tol");
    if (!outputs[i]->append(seg, start, end)) return kFitFailed;
  }
  return kFitDone;
}

// Fits rows of m given points with given tangents, without sampling any curve. At least three
// points a row are needed, because fit_runs works with runs of three or more.
int giFitPointRows(const Vector3* const* rows, const Vector3* const* tangent_rows, int n, int m,
                   double tol, giCompBez* const* outputs) {
  GI_CHECK(rows && tangent_rows && outputs, "invalid argument | zero ptr");
  GI_CHECK(n > 0, "invalid argument | too few curves");
  GI_CHECK(tol > 0.0, "invalid argument | invalid tol");
  GI_CHECK(m >= 5, "invalid argument | defect");
  if (!rows || !tangent_rows || !outputs || n <= 0 || !(tol > 0.0) || m < 3) return kFitFailed;
  for (int i = 0; i < n; ++i) {
    GI_CHECK(rows[i] && tangent_rows[i] && outputs[i], "invalid argument | zero ptr");
    if (!rows[i] || !tangent_rows[i] || !outputs[i]) return kFitFailed;
  }
  RunData d;
  d.n = n;
  d.m = m;
  d.points.resize(static_cast<size_t>(n) * m);
  d.tangents.resize(static_cast<size_t>(n) * m);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < m; ++k) {
      d.points[i * m + k] = rows[i][k];
      const Vector3& t = tangent_rows[i][k];
      GI_CHECK(!t.is_invalid(), "invalid tan");
      // The input is ordered by row, while RunData wants the tangents by vertex, so the indexes
      // change places here.
      d.tangents[k * n + i] = t;
    }
  d.fill_chords();
  // Point rows have no parameters of their own, so each piece is simply appended with its
  // segment's own range. Esc is not polled and no progress is reported.
  return fit_runs(d, tol, false, [&](int, int) {
    for (int i = 0; i < n; ++i)
      if (!outputs[i]->append(d.accepted[i])) return 0;
    return 1;
  });
}

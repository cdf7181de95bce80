/*
 * Covers a polyline, or the pieces of a composite curve, with cubic segments that each span as
 * long a run as the search finds within tol. From each start the whole remainder is tried first,
 * then the end is bisected, the last accepted fit is appended and the search goes on from its end.
 * Polylines are fitted on their own points, composites on four samples per piece through
 * merge_loop. Trials end in fit_range, which reads points_, chords_ and count_, so size_buffer or
 * borrow must set these beforehand.
 */
#include "kernel/bez_fit.h"

#include <utility>

#include "kernel/giassert.h"
#include "kernel/gicurfit.h"
#include "kernel/segment_fit_steps.h"

namespace {
constexpr const char* gi_assert_unit = "BEZ_FIT";

// Kept apart from the curve-set fitting's memory: the two order different
// sets of curves.
FailedCurveMemory& merge_run_memory() {
  static FailedCurveMemory memory;
  return memory;
}

// Global parameter where piece k of a composite starts (k = pieces: its end).
double piece_param(const giCompBez& c, int k) {
  return k < c.num_segs() ? c.piece(k)->t0() : c.u_end();
}
}  // namespace

// Sets sizes only; the caller fills the values. The pointers are taken after the resizes, which
// may move the storage. The test on count keeps an empty buffer from asking for -1 chords.
void BezFitter::size_buffer(int count) {
  own_points_.resize(count);
  own_chords_.resize(count > 0 ? count - 1 : 0);
  points_ = own_points_.data();
  chords_ = own_chords_.data();
  count_ = count;
}

// Nothing is copied, so the arrays must stay alive and in place while fits read them.
void BezFitter::borrow(const Vector3* points, const double* chords, int count) {
  points_ = points;
  chords_ = chords;
  count_ = count;
}

// Both indices are inclusive: start 4 and end 8 pass five points, with the chords from chords_[4]
// on. Callers compare the returned error with their tolerance.
double BezFitter::fit_range(giBezSeg& out, int start, int end, Vector3 t0, Vector3 t1, double tol) {
  GI_CHECK(0 <= start && start < end, "invalid start");
  GI_CHECK(end < count_, "invalid end");
  GI_CHECK(points_ != nullptr && chords_ != nullptr, "memory not allocated");
  GI_CHECK(end - start + 1 >= 2, "invalid polyline");
  if (!(0 <= start && start < end && end < count_) || !points_ || !chords_) return 0.0;
  // A range of no length takes the short-range shortcut of the segment fit
  // (legs a third of its length) rather than dividing by zero.
  return fit_bezier_segment(points_ + start, end - start + 1, t0, t1, tol, out, chords_ + start, nullptr,
                            false);
}

void BezFitter::fit_polyline(giCompBez& out, bexPolylineAccess& poly, double tol) {
  GI_CHECK(tol > 0.0, "invalid tol");
  const int n = poly.count();
  GI_CHECK(n >= 2, "too few points");
  out.clear();
  if (!(tol > 0.0) || n < 2) return;
  size_buffer(n);
  for (int i = 0; i < n; ++i) own_points_[i] = poly.point(i);
  for (int i = 0; i + 1 < n; ++i) own_chords_[i] = (own_points_[i + 1] - own_points_[i]).length();
  giBezSeg trial, accepted;
  for (int s = 0; s < n - 1;) {
    Vector3 t0 = poly.tangent(s, 0);
    // lo is the end of the fit held in accepted, and hi is an end that failed. If the remainder
    // fits, lo meets hi and the bisection is skipped.
    int lo = s + 1, hi = n - 1;
    if (fit_range(trial, s, n - 1, t0, poly.tangent(n - 1, 0), tol) <= tol) {
      accepted = trial;
      lo = n - 1;
    } else {
      // The single chord is fitted straight into accepted, so there is a segment to append even if
      // each longer trial fails.
      double err = fit_range(accepted, s, s + 1, t0, poly.tangent(s + 1, 0), tol);
      GI_CHECK(err < tol, "algorithm failure | defect");
    }
    // With s = 0 and n = 9, a failed whole run leaves lo = 1 and hi = 8. If 4 fits, 6 fails and 5
    // fits, the segment ends at point 5. Bisection supposes that shorter runs fit more easily, so
    // a longer run that would fit can be passed over.
    while (hi - lo > 1) {
      int mid = (hi + lo) / 2;
      if (fit_range(trial, s, mid, t0, poly.tangent(mid, 0), tol) <= tol) {
        accepted = trial;
        lo = mid;
      } else {
        hi = mid;
      }
      GI_CHECK(hi > lo, "algorithm failure | defect");
    }
    out.append(accepted);
    // lo is at least s + 1, so the loop advances, and the next segment starts at the point where
    // this one ended.
    s = lo;
  }
}

// The callbacks share one accepted result: fit(s, e) must store it only on success, keep(s) stores
// piece s unchanged, and emit appends whichever came last. Piece ranges run from s up to but not
// including e.
template <class Fit, class Keep, class Emit>
void BezFitter::merge_loop(int pieces, Fit fit, Keep keep, Emit emit) {
  for (int s = 0; s < pieces;) {
    int lo = s + 1, hi = pieces;
    // A last piece standing alone is not refitted but kept as it is. The bisection also starts at
    // two pieces, since mid is above lo.
    if (s + 1 < pieces && fit(s, pieces)) {
      lo = pieces;
    } else {
      keep(s);
    }
    while (hi - lo > 1) {
      int mid = (hi + lo) / 2;
      if (fit(s, mid)) lo = mid; else hi = mid;
      GI_CHECK(hi > lo, "algorithm failure | defect");
    }
    emit();
    s = lo;
  }
}

// Piece p starts at sample 4 * p, and its end is the first sample of the next piece, so k pieces
// need one extra point at the end. Two pieces give nine points and eight chords, with piece 1 on
// samples 4 to 8.
void BezFitter::sample_curve(const giCompBez& in, std::vector<Vector3>& pts, std::vector<double>& chords) const {
  const int k = in.num_segs();
  pts.resize(4 * k + 1);
  for (int p = 0; p < k; ++p) {
    double a = piece_param(in, p), b = piece_param(in, p + 1);
    for (int q = 0; q < 4; ++q) pts[4 * p + q] = in.value(a + (b - a) * 0.25 * q);
  }
  pts[4 * k] = in.value(in.u_end());
  chords.resize(4 * k);
  for (int j = 0; j < 4 * k; ++j) chords[j] = (pts[j + 1] - pts[j]).length();
}

void BezFitter::merge_pieces(giCompBez& out, const giCompBez& in, double tol) {
  GI_CHECK(tol > 0.0, "invalid tol");
  GI_CHECK(!in.is_empty(), "too few points");
  // The output is emptied before the input is read, so out and in must be different curves.
  out.clear();
  if (!(tol > 0.0) || in.is_empty()) return;
  const int k = in.num_segs();
  size_buffer(4 * k + 1);
  sample_curve(in, own_points_, own_chords_);
  points_ = own_points_.data();
  chords_ = own_chords_.data();
  giBezSeg trial, accepted;
  // Piece borders s and e become samples 4 * s and 4 * e. The input's tangent at a border serves
  // both the run ending there and the run starting there.
  auto fit = [&](int s, int e) {
    if (fit_range(trial, 4 * s, 4 * e, in.tangent(piece_param(in, s)), in.tangent(piece_param(in, e)), tol) > tol)
      return false;
    accepted = trial;
    return true;
  };
  auto keep = [&](int s) { accepted = *in.bez(s); };
  merge_loop(k, fit, keep, [&] { out.append(accepted); });
}

void BezFitter::merge_pieces_set(giCompBez* outs, const giCompBez* ins, int n, double tol) {
  GI_CHECK(tol > 0.0, "invalid tol");
  GI_CHECK(ins != nullptr && outs != nullptr && n >= 1 && !ins[0].is_empty(), "too few points");
  if (!(tol > 0.0) || !ins || !outs || n < 1 || ins[0].is_empty()) return;
  const int k = ins[0].num_segs();
  bool same = true;
  for (int i = 0; i < n; ++i) {
    outs[i].clear();
    if (ins[i].num_segs() != k) {
      GI_FAIL("different number of segs");
      same = false;
    }
  }
  // Curves of other piece counts cannot share the segmentation; merging
  // them would read pieces that are not there.
  if (!same) return;
  // With its own buffers empty, the fitter returns to a count of 0 whenever fit_run_set gives back
  // the borrowed arrays.
  own_points_.clear();
  own_chords_.clear();
  count_ = 0;
  std::vector<std::vector<Vector3>> samples(n);
  std::vector<std::vector<double>> chords(n);
  std::vector<const Vector3*> sample_ptrs(n);
  std::vector<const double*> chord_ptrs(n);
  for (int i = 0; i < n; ++i) {
    sample_curve(ins[i], samples[i], chords[i]);
    sample_ptrs[i] = samples[i].data();
    chord_ptrs[i] = chords[i].data();
  }
  std::vector<giBezSeg> trial(n), accepted(n);
  std::vector<Vector3> t0(n), t1(n);
  auto fit = [&](int s, int e) {
    for (int i = 0; i < n; ++i) {
      t0[i] = ins[i].tangent(piece_param(ins[i], s));
      t1[i] = ins[i].tangent(piece_param(ins[i], e));
    }
    if (!fit_run_set(trial.data(), s, e, sample_ptrs.data(), chord_ptrs.data(), t0.data(), t1.data(), n, tol))
      return false;
    // The swap hands over the whole set without copying segments. It also exchanges the storage,
    // which is why trial.data() is taken anew at each call.
    std::swap(trial, accepted);
    return true;
  };
  auto keep = [&](int s) {
    for (int i = 0; i < n; ++i) accepted[i] = *ins[i].bez(s);
  };
  merge_loop(k, fit, keep, [&] {
    for (int i = 0; i < n; ++i) outs[i].append(accepted[i]);
  });
  size_buffer(0);
}

// start and end count pieces, not samples. A run passes only if each curve fits it, which gives
// the set one common segmentation; on 0, segs may be partly overwritten.
int BezFitter::fit_run_set(giBezSeg* segs, int start, int end, const Vector3* const* samples,
                           const double* const* chords, const Vector3* t0s, const Vector3* t1s, int n,
                           double tol) {
  GI_CHECK(tol > 0.0, "invalid tol");
  GI_CHECK(n > 0, "too few curves");
  GI_CHECK(0 <= start && start < end, "invalid indices");
  GI_CHECK(segs && samples && chords && t0s && t1s, "invalid pointers");
  if (!(tol > 0.0) || n <= 0 || !(0 <= start && start < end) || !segs || !samples || !chords || !t0s || !t1s)
    return 0;
  auto fits = [&](int i) {
    // The count stops at the run's last sample: end = 2 gives 9 points, so index 8 just passes the
    // range test in fit_range.
    borrow(samples[i], chords[i], 4 * end + 1);
    return fit_range(segs[i], 4 * start, 4 * end, t0s[i], t1s[i], tol) <= tol;
  };
  int result = fit_every_curve(merge_run_memory(), n, fits) ? 1 : 0;
  // The borrowed arrays stay with the caller.
  borrow(own_points_.data(), own_chords_.data(), static_cast<int>(own_points_.size()));
  return result;
}

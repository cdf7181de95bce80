/*
 * Recuts a set of curves in place so that they end up with the same number of pieces. Each round
 * measures what is left of every curve, finds the smallest share that a current piece takes of its
 * rest, and cuts a piece of about that share from each curve. Once one curve reaches its end, the
 * rests of all curves are closed in the same round. Planning fills the member arrays first, and
 * the curves are replaced afterwards.
 */
#include "kernel/reg_curv.h"

#include <algorithm>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "REG_CURV";
}

// Lengths are measured to a tenth of the tolerance, so measuring errors stay small against the
// limits tested with tol_.
CurveRegularizer::CurveRegularizer(int count, double tol) : count_(count), tol_(tol), len_tol_(tol * 0.1) {
  GI_CHECK(count >= 1, "invalid argument | too few curves");
  GI_CHECK(tol > 0.0, "invalid argument | tolerance<=0.");
  if (count_ < 0) count_ = 0;
  index_.assign(count_, 0);
  next_param_.assign(count_, 0.0);
  rest_len_.assign(count_, 0.0);
  ratio_.assign(count_, 0.0);
  segs_.assign(count_, giBezSeg());
}

bool CurveRegularizer::plan_step(giCompBez* curves, double r_min) {
  bool reached_end = false;
  for (int i = 0; i < count_; ++i) {
    giCompBez& c = curves[i];
    const int n = c.num_segs();
    const int idx = index_[i];
    const double step_len = r_min * rest_len_[i];
    double next;
    // Exact comparison works because r_min is a copy of one of the ratios. With rests 10 and 20
    // and current pieces 4 and 10, the ratios are 0.4 and 0.5: the first curve gives its whole
    // piece, the second is cut at length 8.
    if (ratio_[i] == r_min) {
      next = idx + 1;
    } else if (idx == n - 1) {
      next = c.len2param(idx, step_len, len_tol_);
    } else if (step_len < tol_ || ratio_[i] < 1.05 * r_min) {
      // A step shorter than the tolerance (this curve's own step length)
      // or a piece barely longer than the step is taken whole.
      next = idx + 1;
    } else {
      next = c.len2param(idx, step_len, len_tol_);
    }
    GI_CHECK(next - idx <= 1.0, "step too long");
    GI_CHECK(next > 0.0, "len2param failed");
    if (next >= n) {
      next = n;
      reached_end = true;
    }
    GI_CHECK(idx < next, "zero interval");
    GI_CHECK(next - idx <= 1.0, " step too long 2");
    // Keeps the interval from being empty or reaching past the current piece, which sub_segment is
    // taken from.
    next = std::clamp(next, idx + 1e-12, idx + 1.0);
    next_param_[i] = next;
    c.bez(idx)->sub_segment(segs_[i], 0.0, std::min(1.0, next - idx));
  }
  return reached_end;
}

// Overrides the plan for every curve, so that none has a rest when another has reached its end.
void CurveRegularizer::finish(giCompBez* curves) {
  for (int i = 0; i < count_; ++i) {
    giCompBez& c = curves[i];
    const int n = c.num_segs();
    const int idx = index_[i];
    next_param_[i] = n;
    // The current piece keeps its shape, and only its end point moves to the end of the curve when
    // further pieces follow.
    segs_[i] = *c.bez(idx);
    if (n - idx > 1) {
      // The remaining pieces become one: the length that goes with them
      // must stay within a few tolerances.
      GI_CHECK(c.arc_length(idx, n, len_tol_) <= 3.0 * tol_, " step too long");
      segs_[i].set_hull(3, c.bez(n - 1)->hull(3));
    }
  }
}

void CurveRegularizer::regularize(giCompBez* curves) {
  if (!curves || count_ < 1 || !(tol_ > 0.0)) return;
  for (int i = 0; i < count_; ++i) {
    index_[i] = 0;
    GI_CHECK(curves[i].is_valid(), "invalid curve");
    GI_CHECK(curves[i].is_consistent(1), "invalid curve");
    if (!curves[i].is_valid()) return;
    // Done before measuring, as a tiny piece would force a tiny share on the other curves.
    curves[i].remove_short_pieces(tol_);
  }
  for (bool done = false; !done;) {
    for (int i = 0; i < count_; ++i) {
      giCompBez& c = curves[i];
      rest_len_[i] = c.arc_length(index_[i], c.num_segs(), len_tol_);
      GI_CHECK(rest_len_[i] != 0.0, "zero length unacceptable");
    }
    double r_min = 1.0;
    for (int i = 0; i < count_; ++i) {
      double piece_len = curves[i].seg(index_[i])->length(len_tol_);
      ratio_[i] = rest_len_[i] > 0.0 ? piece_len / rest_len_[i] : 1.0;
      GI_CHECK(ratio_[i] > 1e-5, "zero length segment");
      GI_CHECK(ratio_[i] <= 1.0, "segment too big");
      r_min = std::min(r_min, ratio_[i]);
    }
    GI_CHECK(r_min > 0.0, "zero length segment");
    done = plan_step(curves, r_min);
    if (done) finish(curves);
    for (int i = 0; i < count_; ++i) {
      // The replaced range becomes a single piece, so each round adds exactly one finished piece
      // per curve and the counts agree at the end.
      curves[i].replace(segs_[i], index_[i], next_param_[i]);
      ++index_[i];
    }
  }
  for (int i = 1; i < count_; ++i)
    GI_CHECK(curves[i].num_segs() == curves[0].num_segs(), "number of segments differs");
}

/*
 * Maps a step's own 0 .. 1 onto a stretch of the shared progress bar, fixed from the bar's
 * position when the step starts, and keeps the two fitting scalers in one static object made on
 * first use.
 */
#include "modelling/percent_progress.h"

#include "kernel/giassert.h"
#include "model/model_services.h"

void PercentProgress::open(int message) { zor::model::init_progress(message); }

void PercentProgress::close() { zor::model::close_progress(); }

void PercentProgress::start(double width) {
  GI_CHECK(width >= 0 && width <= 1, "invalid range");
  active = 1;
  base = zor::model::progress_position();
  span = width;
}

// With a parent span of 0.5, a fraction of 0.2 and the bar at 0.3, set(0.5) shows 0.35 and
// finish() 0.4.
void PercentProgress::start_sub(const PercentProgress& parent, double fraction) {
  GI_CHECK(fraction >= 0 && fraction <= 1, "invalid range");
  start(fraction * parent.span);
}

void PercentProgress::set(double fraction) {
  GI_CHECK(fraction >= 0 && fraction <= 1, "invalid range");
  if (active == 1) zor::model::progress(base + fraction * span);
}

int PercentProgress::finish() {
  if (!active) return 0;
  return zor::model::progress(base + span);
}

namespace {
struct FitProgress {
  PercentProgress surface, curve;
  ~FitProgress() {
    surface.finish();
    curve.finish();
  }
};
FitProgress& fit_progress() {
  static FitProgress p;
  return p;
}
}  // namespace

PercentProgress& surface_fit_progress() { return fit_progress().surface; }
PercentProgress& curve_fit_progress() { return fit_progress().curve; }

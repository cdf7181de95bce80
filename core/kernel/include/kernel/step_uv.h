#pragma once
// The sideways step between passes of the surface milling along UV lines:
// along a straight segment in the parameter rectangle of a model surface,
// how far the parameters must move to the left of the segment for the
// surface points to lie one pass step apart in space. Each sample's step is
// found by a growing bracket and the kernel's bracketed Newton root finder.
//
// Checks report through the kernel assertion (unit "STEP_UV") and the
// computation goes on.
#include "kernel/surface_record.h"

extern "C" {

// The distance in space between adjacent passes: set by the surface-UV
// strategy before it plans (per thread), read by the step.
void SetUVPassStep(double step);
double UVPassStep();

// The sideways parameter distance at n samples spread evenly from
// (u_from, v_from) to (u_to, v_to), ends included, into out[0 .. n-1].
// Returns 0 with out written; 1 for a segment shorter than 2.2e-16; 2 for
// n < 2; 3 when the pass step is not positive (nothing could bracket it).
// out is written only on 0. Where the pass step lies beyond the
// rectangle's edge a sample gets the distance to its clamped point.
short StepUV(const SurfaceData* surface, double u_from, double v_from, double u_to, double v_to, double* out,
             short n);

// The sideways parameter distance s at (u, v) for the unit segment
// direction (a, b); the sideways direction is (-b, a). 0 when the pass step
// is not positive (reported "defect").
double StepAcrossUV(const SurfaceData* surface, double u, double v, double a, double b);

// The residual of StepAcrossUV at s, the surface distance from (u, v) to
// the point s sideways minus the pass step, and its slope (the sideways
// speed of the surface at (u, v)).
struct StepAcrossContext {
  const SurfaceData* surface;
  double u, v, a, b;
};
void StepAcrossResidual(double s, const StepAcrossContext* c, double* f, double* df);

}  // extern "C"

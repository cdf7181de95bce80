// The sideways parameter step between UV passes: a growing bracket, then
// the bracketed Newton root finder on the surface distance.
#include "kernel/step_uv.h"

#include <algorithm>
#include <cmath>

#include "kernel/giassert.h"
#include "kernel/ginewton.h"

namespace {

constexpr const char* gi_assert_unit = "STEP_UV";
constexpr double kDegenerate = 2.220446049250313e-16;
// A direction component below this is treated as zero.
constexpr double kSnap = 1e-5;
constexpr double kLargestTolerance = 0.05;
constexpr double kToleranceShare = 0.1;

// Target distance between passes, kept per thread; it must be set before the step functions are
// called.
thread_local double t_pass_step = 0;

struct UV {
  double u, v;
};

UV clamped(const SurfaceData* s, double u, double v) {
  return {std::clamp(u, 0.0, gi::record_u_end(s)), std::clamp(v, 0.0, gi::record_v_end(s))};
}

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

bool in_range(double x, double end) { return x >= 0 && x <= end; }

// The start of a sideways search, evaluated once for every residual taken
// from it: its point and the first derivatives that give the slope.
struct StepBase {
  // Stored as a pointer, so the context has to outlive this struct.
  const StepAcrossContext* c;
  UV p0;
  double P0[3], Su[3], Sv[3];
};

StepBase step_base(const StepAcrossContext* c) {
  StepBase b{c, clamped(c->surface, c->u, c->v), {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  gi::record_eval(c->surface, b.p0.u, b.p0.v, b.P0, b.Su, b.Sv);
  return b;
}

// Residual for a sideways move of s at right angles to the direction (a, b): the distance covered
// on the surface minus the pass step. It is negative while the move is too short.
void residual_from(double s, const StepBase& base, double* f, double* df) {
  const StepAcrossContext* c = base.c;
  const UV p1 = clamped(c->surface, c->u - s * c->b, c->v + s * c->a);
  const double ue = gi::record_u_end(c->surface), ve = gi::record_v_end(c->surface);
  GI_CHECK(in_range(c->u, ue), "invalid argument | invalid u0");
  GI_CHECK(in_range(c->v, ve), "invalid argument | invalid v0");
  GI_CHECK(in_range(p1.u, ue), "invalid argument | invalid u1");
  GI_CHECK(in_range(p1.v, ve), "invalid argument | invalid v1");
  const UV p0 = base.p0;
  double Pm[3] = {0, 0, 0}, P1[3] = {0, 0, 0};
  // The middle point detects folds: with a chord of 3 and two legs of 4, the legs sum to 8, more
  // than twice the chord, so 8 is used.
  gi::record_eval(c->surface, (p0.u + p1.u) / 2, (p0.v + p1.v) / 2, Pm);
  gi::record_eval(c->surface, p1.u, p1.v, P1);
  const double A = distance(P1, base.P0), B = distance(P1, Pm), C = distance(Pm, base.P0);
  // Where the surface folds back between the points the two legs through
  // the middle measure it better than the chord.
  const double D = B + C > 2 * A ? B + C : A;
  *f = D - t_pass_step;
  // The slope is the speed of the surface point at the start of the move. It does not depend on s,
  // so it only approximates the true derivative further out.
  const double* Su = base.Su;
  const double* Sv = base.Sv;
  const double w[3] = {c->a * Sv[0] - c->b * Su[0], c->a * Sv[1] - c->b * Su[1], c->a * Sv[2] - c->b * Su[2]};
  *df = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

void residual_for_root_finder(double s, void* data, double* f, double* df) {
  residual_from(s, *static_cast<const StepBase*>(data), f, df);
}

}  // namespace

extern "C" {

void SetUVPassStep(double step) { t_pass_step = step; }
double UVPassStep() { return t_pass_step; }

void StepAcrossResidual(double s, const StepAcrossContext* c, double* f, double* df) {
  // Evaluates the start afresh on each call, while StepAcrossUV does so once for its whole search.
  residual_from(s, step_base(c), f, df);
}

// Finds the sideways parameter move whose surface distance equals the pass step. It widens a
// bracket until the residual changes sign, then lets the root finder work inside it.
double StepAcrossUV(const SurfaceData* surface, double u, double v, double a, double b) {
  const double ue = gi::record_u_end(surface), ve = gi::record_v_end(surface);
  GI_CHECK(in_range(u, ue), "invalid argument | invalid u");
  GI_CHECK(in_range(v, ve), "invalid argument | invalid v");
  // A tenth of the pass step, but at most 0.05: a step of 0.2 gives 0.02 and a step of 2 gives
  // 0.05.
  const double tol = std::min(kLargestTolerance, kToleranceShare * t_pass_step);
  const StepAcrossContext c{surface, u, v, a, b};
  StepBase base = step_base(&c);
  double f = 0, df = 0;
  residual_from(0, base, &f, &df);
  GI_CHECK(f < 0, "defect");
  // Without a positive pass step no bracket holds a root.
  if (t_pass_step <= 0) return 0;
  // The increment grows by one each time, so the bracket end runs through 1, 3, 6, 10.
  double s = 1.0, g = 1.0;
  residual_from(s, base, &f, &df);
  while (f < 0) {
    const double uu = u - s * b, vv = v + s * a;
    // Beyond the edge the evaluated point is clamped and the distance may stop growing, so the
    // loop must leave here. The value returned is the bracket end, not a root.
    if (uu < -tol || vv < -tol || uu - ue > tol || vv - ve > tol) return s;  // the step lies beyond the edge
    g += 1;
    s += g;
    residual_from(s, base, &f, &df);
  }
  const giNewton finder(residual_for_root_finder, &base, 0.0, tol, giNewtonAbsBelow, giNewtonAbsBelow);
  double root = 0;
  finder.solve(0, s, &root);
  return root;
}

// Writes to out the sideways step lengths at n evenly spaced points of the line between the two
// ends. Returns 0 on success, 1 if the ends coincide, 2 if n is below 2 and 3 without a positive
// pass step; out is untouched in these last three cases.
short StepUV(const SurfaceData* surface, double u_from, double v_from, double u_to, double v_to, double* out,
             short n) {
  const double du = u_to - u_from, dv = v_to - v_from, length = std::sqrt(du * du + dv * dv);
  if (length < kDegenerate) return 1;
  double a = du / length, b = dv / length;
  // Snapping makes the sideways move run exactly along one parameter, so the other does not drift.
  if (std::fabs(a) < kSnap) a = 0, b = 1;
  if (std::fabs(b) < kSnap) a = 1, b = 0;
  if (n < 2) return 2;
  if (t_pass_step <= 0) return 3;
  for (int i = 0; i < n; ++i) {
    // Both ends are included, hence the division by n - 1: with n = 5 and i = 1 the point is three
    // quarters of the start plus one quarter of the end.
    const UV p = clamped(surface, ((n - 1 - i) * u_from + i * u_to) / (n - 1), ((n - 1 - i) * v_from + i * v_to) / (n - 1));
    const double s = StepAcrossUV(surface, p.u, p.v, a, b);
    // The end is clamped to the surface, so near an edge the recorded length can be shorter than
    // s.
    const UV q = clamped(surface, p.u - s * b, p.v + s * a);
    out[i] = std::hypot(q.u - p.u, q.v - p.v);
  }
  return 0;
}

}  // extern "C"

/*
 * Finds the next or previous border of a surface parameter, where one piece of the surface ends
 * and another begins. The exported calls go to one function that checks the range and picks a rule
 * by the kind of surface: knots for a spline, curve spans for the u direction of ruled and
 * revolved surfaces, and whole numbers otherwise. Its result is clamped to the parameter range. A
 * second set of calls uses whole numbers whatever the kind. Spline parameters are mapped between
 * the knot interval and 0 to 1 on the way, and the border functions are registered with the kernel
 * during static initialisation.
 */
#include "modelling/nextdisc.h"

#include <algorithm>
#include <cmath>

#include "kernel/giassert.h"
#include "kernel/nurbsurf.h"
#include "kernel/surface_record.h"

namespace {

constexpr const char* gi_assert_unit = "NEXTDISC";

// The next whole number strictly above x, capped: 2 gives 3 and 2.5 also gives 3.
double next_integer(double x, double upper) { return std::min(std::floor(x) + 1, upper); }
double prev_integer(double x) {
  const double f = std::floor(x);
  // From 2.5 this goes down to 2, and from exactly 2 to 1, but not below 0.
  return x - f > 0 ? f : std::max(x - 1, 0.0);
}

// Control point count of a spline record's curve (3·spans + 1).
int spline_points(const CurveRecord* c) { return c ? c->count : 1; }

// One direction of a NURBS surface: its basis and its knot-domain range.
struct SplineAxis {
  const BsplBasis* basis;
  double lo, hi;
  double to_unit(double x) const {
    // An empty interval would divide by zero; it is reported and mapped to 0.
    if (hi - lo == 0) {
      GI_FAIL("zero division");
      return 0;
    }
    return std::clamp((x - lo) / (hi - lo), 0.0, 1.0);
  }
  // The bounds are ordered first, because std::clamp needs the lower one first and the interval
  // may run downwards.
  double from_unit(double s) const { return std::clamp(lo + s * (hi - lo), std::min(lo, hi), std::max(lo, hi)); }
};

// Without a spline surface the basis is null but the interval is still filled in. Mapping
// parameters therefore works without a basis, while spline_border has to check for one.
SplineAxis axis_of(const SurfaceData* s, bool in_u) {
  const SplinePart& sp = s->h.spline;
  const BsplSurface* b = sp.surface;
  if (in_u) return {b ? &b->basis_u() : nullptr, sp.u_interval[0], sp.u_interval[1]};
  return {b ? &b->basis_v() : nullptr, sp.v_interval[0], sp.v_interval[1]};
}

// Maps x to the knot interval, asks the basis for the neighbouring knot and maps that back. With
// an interval of 0 to 4, x = 0.1 is 0.4 there, and a next knot of 1 comes back as 0.25.
double spline_border(const SurfaceData* s, double x, bool in_u, bool next) {
  const SplineAxis a = axis_of(s, in_u);
  if (!a.basis || !a.basis->is_valid()) {
    GI_FAIL("zero ptr");
    return x;
  }
  const double* U = a.basis->knots();
  const double e = a.to_unit(U[a.basis->last_index() + 1]);
  const double st = a.to_unit(U[0]);
  double kn;
  if (next) {
    // At or past the end there is no further knot, so the end itself is returned; callers must
    // accept a border equal to x.
    if (x >= e) return e;
    if (x < st) return st;
    double k = a.basis->next_knot(a.from_unit(x));
    kn = a.to_unit(k);
    // Rounding can map the knot back onto x: take the one after it.
    if (kn < x || (kn == x && kn != e)) kn = a.to_unit(a.basis->next_knot(k));
    GI_CHECK(kn >= st && kn <= e, "bug");
    GI_CHECK(kn > x || kn == e, "bug");
  } else {
    if (x > e) return e;
    if (x <= st) return st;
    double k = a.basis->prev_knot(a.from_unit(x));
    kn = a.to_unit(k);
    // The same rounding guard as above, for the downward direction.
    if (kn > x || (kn == x && kn != st)) kn = a.to_unit(a.basis->prev_knot(k));
    GI_CHECK(kn >= st && kn <= e, "bug");
    GI_CHECK(kn < x || kn == st, "bug");
  }
  return kn;
}

// A ruled surface has borders from both its curves, so the nearer one counts. With 7 and 10 points
// there are 2 and 3 spans; from u = 0.4 the next border is min(1/2, 2/3) = 0.5 and the previous
// max(0, 1/3) = 1/3.
double ruled_border(const SurfaceData* s, double u, bool next) {
  double best = next ? s->u_range : 0.0;
  for (const CurveRecord* c : {s->h.ruled.first, s->h.ruled.second}) {
    // A null curve counts as one point, which would make 0 spans; the minimum of 1 keeps the
    // divisions valid.
    const int n = std::max(1, (spline_points(c) - 1) / 3);
    const double k = std::floor(n * u);
    if (next) {
      double d = (k + 1) / n;
      // Rounding may put the border at or below u, so the one after it is used.
      if (d <= u) d = (k + 2) / n;
      best = std::min(best, d);
    } else {
      double p = k / n;
      // A u that sits on a border has to move to the one before. At u = 0 this turns negative and
      // the starting value 0 wins.
      if (p >= u) p = (k - 1) / n;
      best = std::max(best, p);
    }
  }
  return best;
}

double revolution_border(const SurfaceData* s, double u, bool next) {
  const double n = (spline_points(s->h.revolution.curve) - 1) * (1.0 / 3.0);
  // Without a curve the span count is 0, and whole numbers are used instead of dividing by it.
  if (n <= 0) return next ? next_integer(u, s->u_range) : prev_integer(u);
  const double y = n * u, f = std::floor(y);
  // With 10 points n is 3, so u = 0.5 gives y = 1.5, the next border 2/3 and the previous 1/3.
  if (next) return std::min((f + 1) / n, s->u_range);
  return y - f > 0 ? f / n : std::max((y - 1) / n, 0.0);
}

// The rule of the surface's kind for one direction.
double border(const SurfaceData* s, double x, bool in_u, bool next) {
  if (!s) {
    GI_FAIL("zero ptr");
    return x;
  }
  const double upper = in_u ? s->u_range : s->v_range;
  if (!(x >= 0 && x <= upper)) GI_FAIL(in_u ? "invalid u" : "invalid v");
  double r;
  if (s->kind == kSurfSpline)
    r = spline_border(s, x, in_u, next);
  else if (in_u && s->kind == kSurfRuled)
    r = ruled_border(s, x, next);
  else if (in_u && s->kind == kSurfRevolution)
    r = revolution_border(s, x, next);
  else
    r = next ? next_integer(x, upper) : prev_integer(x);
  // Keeps the result inside the parameter range, whichever rule produced it.
  return std::clamp(r, 0.0, upper);
}

double integer_rule(const SurfaceData* s, double x, bool in_u, bool next) {
  if (!s) {
    GI_FAIL("zero ptr");
    return x;
  }
  const double upper = in_u ? s->u_range : s->v_range;
  if (!(x >= 0 && x <= upper)) GI_FAIL(in_u ? "invalid u" : "invalid v");
  return std::clamp(next ? next_integer(x, upper) : prev_integer(x), 0.0, upper);
}

}  // namespace

extern "C" {

double NextDiscontinuityU(const SurfaceData* s, double u) { return border(s, u, true, true); }
double PrevDiscontinuityU(const SurfaceData* s, double u) { return border(s, u, true, false); }
double NextDiscontinuityV(const SurfaceData* s, double v) { return border(s, v, false, true); }
double PrevDiscontinuityV(const SurfaceData* s, double v) { return border(s, v, false, false); }

// Converts in place. It reads the spline part of the record, so the surface has to be of the
// spline kind.
void NurbsParamToUnit(const SurfaceData* s, double* u, double* v) {
  *u = axis_of(s, true).to_unit(*u);
  *v = axis_of(s, false).to_unit(*v);
}

void NurbsParamFromUnit(const SurfaceData* s, double* u, double* v) {
  *u = axis_of(s, true).from_unit(*u);
  *v = axis_of(s, false).from_unit(*v);
}

double NextIntegerU(const SurfaceData* s, double u) { return integer_rule(s, u, true, true); }
double PrevIntegerU(const SurfaceData* s, double u) { return integer_rule(s, u, true, false); }
double NextIntegerV(const SurfaceData* s, double v) { return integer_rule(s, v, false, true); }
double PrevIntegerV(const SurfaceData* s, double v) { return integer_rule(s, v, false, false); }

}  // extern "C"

namespace {
// The kernel's point projection stops its steps at these borders.
const bool g_registered = (gi::register_surface_record_calls({nullptr, nullptr, nullptr, NextDiscontinuityU,
                                                              PrevDiscontinuityU, NextDiscontinuityV,
                                                              PrevDiscontinuityV, nullptr}),
                           true);
}  // namespace

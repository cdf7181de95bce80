/*
 * Evaluates the side profile of the current cutter and splits moves where they cross its corner
 * arc. The profile and the stepper both live in the 2D context, so SetCutterProfile has to run
 * before the queries. The radius, height and depth functions share one division into tip flat,
 * corner arc and flank. The stepper remembers the last point it gave out, so its results depend on
 * the order of calls.
 */
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/context2d.h"

#include <algorithm>
#include <cmath>

#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

constexpr double kE = 1.1920928955078125e-07;
constexpr double kDeg = 0.017453292519943;
constexpr double kHalfPi = 1.5707963267948966;

struct Stepper {
  double x = 0, y = 0, r = 0;
  int start = 1;
};
Stepper& S() {
  return session_context2d().parts.get<Stepper>();
}

double tol() { return get_Zor_epsilon_2d(); }

// a the tip flat's radius, A the taper in radians, f = R cos A, k the
// height where the corner meets the flank.
struct Derived {
  double a, A, f, k;
};
Derived derived() {
  const CutterGeometry& g = cutter_geometry();
  const double a = g.d / 2, A = g.konus * kDeg, f = g.R * std::cos(A);
  return Derived{a, A, f, g.R - std::sqrt(std::max(0.0, g.R * g.R - f * f))};
}

}  // namespace

CutterGeometry& cutter_geometry() {
  return session_context2d().parts.get<CutterGeometry>();
}

void SetCutterProfile(double D, double R, double konus, double d, double L) {
  cutter_geometry() = CutterGeometry{D, R, konus, d, L};
}

int CutterIsFlat() {
  const CutterGeometry& g = cutter_geometry();
  return std::fabs(g.konus) < kE && g.R < kE ? 1 : 0;
}

// With d = 2, R = 1 and no taper, h = 0.2 gives 1 + sqrt(1 - 0.64) = 1.6;
// HeightAtCutterRadius(1.6) leads back to 0.2.
double CutterRadiusAtHeight(double h) {
  const CutterGeometry& g = cutter_geometry();
  const Derived v = derived();
  if (h < 0) return 0.0;
  if (h < v.k && std::fabs(g.R) > tol()) return v.a + std::sqrt(std::max(0.0, g.R * g.R - (g.R - h) * (g.R - h)));
  if (std::fabs(g.konus) < kE) return v.a + g.R;
  return v.a + v.f + std::tan(v.A) * (h - v.k);
}

double HeightAtCutterRadius(double r) {
  const CutterGeometry& g = cutter_geometry();
  const Derived v = derived();
  const double q = r - v.a;
  if (q < v.f && std::fabs(g.R) > tol()) return g.R - std::sqrt(std::max(0.0, g.R * g.R - q * q));
  if (std::fabs(g.konus) >= kE) return (q - v.f) / std::tan(v.A) + v.k;
  return std::max(v.k, g.L);
}

// Depths are zero or negative, except for the tiny positive kE well inside the tip flat. With d =
// 2, R = 1 and no taper, r = 1.6 gives -(1 - 0.8) = -0.2.
double CutterDepthAtDistance(double r) {
  const CutterGeometry& g = cutter_geometry();
  const Derived v = derived();
  const bool plain = CutterIsFlat() != 0;
  const double t = tol();
  double a = v.a;
  if (r < a - t) return kE;
  if (r < a - kE && !plain) return 0.0;
  if (std::fabs(r - a) < t) return plain ? -g.L : 0.0;
  double base = 0;
  if (std::fabs(g.R) > kE) {
    const double h = a + g.R * std::cos(v.A);
    if (r < h) {
      const double s = g.R * g.R - (r - a) * (r - a);
      return s > 0 ? -(g.R - std::sqrt(s)) : 0.0;
    }
    // From here on a and base describe the top of the arc, so the flank is measured from there
    // instead of from the tip.
    a = h;
    base = -g.R * (1 - std::sin(v.A));
  }
  if (std::fabs(g.konus) > kE) return base - (r - a) / std::tan(v.A);
  return -g.L;
}

void ResetProfileStepper() { S() = Stepper{}; }

void SetProfileStepper(double x, double y, double r, int start) { S() = Stepper{x, y, r, start}; }
void SetProfileStepperStart(int start) { S().start = start; }
int ProfileStepperStart() { return S().start; }
void GetProfileStepper(double* x, double* y, double* r) { *x = S().x, *y = S().y, *r = S().r; }

// Call it repeatedly with the same target until it returns 0. Each returned point becomes the new
// last point, so the next search covers only the rest of the move.
int NextProfileBreakPoint(double x, double y, double r, double* ox, double* oy, double* orr) {
  const CutterGeometry& g = cutter_geometry();
  const Derived v = derived();
  const double t = tol();
  Stepper& p = S();
  auto target = [&] {
    *ox = x, *oy = y, *orr = r;
    p.x = x, p.y = y, p.r = r;
    return 0;
  };
  if (p.start) {
    p.start = 0;
    return target();
  }
  if (r > g.D / 2 + t && g.D > t) return target();
  const double c = v.a + v.f;
  // Both ends on the tip flat, or both beyond the arc, leave no arc to divide.
  if (std::max(p.r, r) < v.a + t || std::min(p.r, r) > c) return target();
  // A chord over the angle s strays from the arc by t/2 at most. R = 1 and t = 0.01 give 2
  // acos(0.995), about 0.2 radians.
  const double s = g.R > t ? 2 * std::acos(1 - t / (2 * g.R)) : 0;
  // Angles run from 0 at the tip flat to T at the flank, where R sin T equals v.f.
  const double T = kHalfPi - v.A;
  auto q_of = [&](double th) { return v.a + g.R * std::sin(th); };
  double found = -1;
  if (r + t < p.r) {
    double th = T, q = c;
    for (;;) {
      // The margin of 0.0001 keeps a break point from coinciding with either end of the move.
      if (r + 0.0001 < q && q < p.r - 0.0001) {
        found = q;
        break;
      }
      th = std::max(0.0, th - s * std::sin(th));
      if (th <= kE || std::fabs(s) < kE) break;
      q = q_of(th);
    }
  } else if (r - t > p.r) {
    double th = 0, q = v.a;
    for (;;) {
      if (p.r + 0.0001 < q && q < r - 0.0001) {
        found = q;
        break;
      }
      // Takes the sine at th + s, because at th = 0 the plain sine would be zero and the search
      // would never leave the start.
      th = std::min(T, th + s * std::sin(th + s));
      if (th >= T - kE || std::fabs(s) < kE) break;
      q = q_of(th);
      if (q > c) break;
    }
  }
  if (found < 0) return target();
  // Interpolates by distance: from p.r = 1 to r = 3, a break at 1.5 gives k = 0.25.
  const double k = (found - p.r) / (r - p.r);
  *ox = p.x + (x - p.x) * k, *oy = p.y + (y - p.y) * k, *orr = found;
  p.x = *ox, p.y = *oy, p.r = found;
  return 1;
}

}  // namespace zor2d

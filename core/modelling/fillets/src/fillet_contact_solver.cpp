// The fillet engine's contact solver: damped Newton on C1(u1, v1) =
// C2(u2, v2), where Ck = Sk + r nk is the centre of a ball of radius r
// touching surface k, with one parameter of surface 2 held.
#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "model/surface_eval.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "modelling/fillet_state.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

// Moves the parameters of two surfaces until the squared gap between C1 and C2 is at most 1e-8.
// The solvers share the one state behind fillet_state(): evaluate_pair fills in points, normals,
// centres and derivatives, a Newton loop turns them into a step, and the next round evaluates at
// the new parameters. SolveFilletContact holds one parameter and may fall back on a changed
// radius, solved by SolveFilletContactMinNorm, and then on a second phase. With two radii every
// evaluation also recomputes the radius. Both solvers return 0 for a contact, 1 for none, -1 for
// Esc and -2 for a contact outside a trim.
constexpr double kProbe = 1e-9;
constexpr double kInvProbe = 999999999.9999999;

double triple(Point3d a, Point3d b, Point3d c) { return vec3_dot(vec3_cross(a, b), c); }

Point3d unit_normal(int side, const double Su[3], const double Sv[3]) {
  Point3d n = vec3_cross(P3(Su), P3(Sv));
  vec3_normalize(&n);
  return side == -1 ? vec3_scale(n, -1) : n;
}

// Surface k at (u, v): contact point, oriented normal, centre and the
// centre's difference-quotient derivatives.
void evaluate(FilletState& f, int k) {
  const FilletSurface& s = f.s[k];
  const double u = k ? f.u2 : f.u1, v = k ? f.v2 : f.v1;
  auto centre = [&](double pu, double pv, Point3d* P, Point3d* n) {
    double p[3], su[3], sv[3];
    GeomQuery(s.surface, pu, pv, p, su, sv, nullptr, nullptr, nullptr);
    *P = P3(p);
    *n = unit_normal(s.side, su, sv);
    return *P + f.r * *n;
  };
  Point3d P, n, Pp, np;
  const Point3d base = centre(u, v, &P, &n);
  double up = u + kProbe, su = 1;
  // Past the upper end the probe goes backwards, and su turns the difference round so that Cu
  // still is the derivative towards larger u.
  if (up > s.umax) up = u - kProbe, su = -1;
  const Point3d Cu = (su * kInvProbe) * (centre(up, v, &Pp, &np) - base);
  double vp = v + kProbe, sv = 1;
  if (vp > s.vmax) vp = v - kProbe, sv = -1;
  // The state keeps this probe's centre and normal, which lie 1e-9 in v from the contact point
  // stored beside them.
  const Point3d Cv_centre = centre(u, vp, &Pp, &np);
  const Point3d Cv = (sv * kInvProbe) * (Cv_centre - base);
  (k ? f.P2 : f.P1) = P;
  (k ? f.n2 : f.n1) = np;
  (k ? f.C2 : f.C1) = Cv_centre;
  (k ? f.C2u : f.C1u) = Cu;
  (k ? f.C2v : f.C1v) = Cv;
}

double* param(FilletState& f, int i) {
  // The order u1, v1, u2, v2 is shared with param_max and the step arrays: i % 2 gives the
  // direction, i / 2 the surface.
  double* p[4] = {&f.u1, &f.v1, &f.u2, &f.v2};
  return p[i];
}
double param_max(const FilletState& f, int i) {
  const double m[4] = {f.s[0].umax, f.s[0].vmax, f.s[1].umax, f.s[1].vmax};
  return m[i];
}

void clamp_all(FilletState& f) {
  for (int i = 0; i < 4; ++i) *param(f, i) = std::clamp(*param(f, i), 0.0, param_max(f, i));
}

// Adds the step, clamps and keeps every parameter in the cell it started
// in (its border, or e below the lower border); with zero_at_max the e of
// a direction becomes 0 when a parameter of it was clamped to its max.
void step_with_patch_rule(FilletState& f, const double step[4], double e, bool zero_at_max) {
  double before[4], p[4];
  bool at_max[4];
  for (int i = 0; i < 4; ++i) {
    before[i] = *param(f, i);
    p[i] = before[i] + step[i];
    at_max[i] = p[i] > param_max(f, i);
    p[i] = std::clamp(p[i], 0.0, param_max(f, i));
  }
  for (int i = 0; i < 4; ++i) {
    // The u parameters of both surfaces share one e, and so do the v parameters: if u1 ran past
    // its max, u2 too stops exactly on its lower cell border.
    const bool clamped = zero_at_max && (at_max[i % 2] || at_max[2 + i % 2]);
    p[i] = PatchLimit(before[i], p[i], clamped ? 0 : e);
  }
  for (int i = 0; i < 4; ++i) *param(f, i) = p[i];
}

void evaluate_pair(FilletState& f) {
  evaluate(f, 0);
  evaluate(f, 1);
  // This must come last, since it replaces C1 by the midpoint of both centres and the derivatives
  // by plain surface tangents. The gap is then measured from the midpoint, so it is a quarter of
  // the squared distance between the centres.
  if (f.two_radius) UpdateTwoRadiusRadius();
}

double gap(const FilletState& f) {
  const Point3d D = f.C1 - f.C2;
  return vec3_dot(D, D);
}

int trim_result(FilletState& f, bool strict, bool flags) {
  auto inside = [&](int k, double u, double v) {
    return strict ? IsUVInsideTrim(u, v, f.s[k].surface) : IsUVInsideTrimTol(u, v, f.s[k].surface);
  };
  const int o1 = !inside(0, f.u1, f.v1), o2 = !inside(1, f.u2, f.v2);
  if (flags) f.outside1 = o1, f.outside2 = o2;
  return o1 || o2 ? -2 : 0;
}

// One Newton phase with u2 or v2 held. Returns -1 on Esc, else 0 with the
// final gap in *g.
int newton_phase(FilletState& f, bool second, double& L, int& halvings, double* g) {
  const int cap = second ? 101 : 1001;
  double prev = 0;
  for (int it = 0; it < cap; ++it) {
    const bool poll = second ? (it == 31 || it == 61 || it == 91) : (it >= 17 && (it - 17) % 15 == 0);
    if (poll && zor_esc_hit()) return -1;
    evaluate_pair(f);
    *g = gap(f);
    if (*g <= 1e-8) return 0;
    const Point3d a = f.C1u, b = f.C1v, c = vec3_scale(f.hold_v2 ? f.C2u : f.C2v, -1);
    // The gap has not shrunk, so L is halved and stays halved, also in the second phase, which
    // shares L and the count. With no halving left the first phase gives up and leaves its gap to
    // the caller, while the second steps on until its cap.
    if (it > 0 && prev <= *g * 1.00000001) {
      const bool can_halve = f.damping_mode == 1 && halvings < f.max_halvings;
      if (can_halve) {
        L /= 2;
        ++halvings;
      } else if (!second) {
        return 0;
      }
    }
    prev = *g;
    const double det = triple(a, b, c);
    // A singular system moves nowhere useful in either phase.
    if (std::fabs(det) < 1e-13) return 0;
    const Point3d rhs = vec3_scale(f.C1 - f.C2, -1);
    // Cramer's rule for a x0 + b x1 + c x2 = C2 - C1; c carries a minus because surface 2's centre
    // is on the other side of the equation.
    double x[3] = {triple(rhs, b, c) / det, triple(a, rhs, c) / det, triple(a, b, rhs) / det};
    for (int i = 0; i < 3; ++i) x[i] *= L;
    // The second phase moves u1 and v1 by at least 1e-5 before limits apply, so it cannot stall on
    // vanishing steps.
    if (second) {
      for (int i = 0; i < 2; ++i)
        if (std::fabs(x[i]) <= 1e-5) x[i] = x[i] < 0 ? -1e-5 : 1e-5;
    }
    const double step[4] = {x[0], x[1], f.hold_v2 ? x[2] : 0, f.hold_v2 ? 0 : x[2]};
    step_with_patch_rule(f, step, second ? 1e-5 : 1e-13, true);
    f.u1 = std::clamp(f.u1, 0.0, f.s[0].umax);
    f.v1 = std::clamp(f.v1, 0.0, f.s[0].vmax);
    // The free parameter of surface 2 may have a narrower window than the surface; std::max keeps
    // the bounds ordered, as std::clamp requires.
    f.u2 = std::clamp(f.u2, f.u2_low, std::max(f.u2_low, f.u2_high));
    f.v2 = std::clamp(f.v2, f.v2_low, std::max(f.v2_low, f.v2_high));
  }
  return 0;
}

void set_radius(FilletState& f, double r) {
  f.R1 = f.r = r;
  f.r_diameter = 2 * r;
}

// Retries with a slightly larger and smaller ball near a range end; true
// when a contact was found and moved back to the true radius.
bool radius_retry(FilletState& f, const double start[4], double R1o) {
  bool near_end = false;
  for (int i = 0; i < 4; ++i)
    near_end = near_end || std::fabs(start[i]) < 0.05 || std::fabs(start[i] - param_max(f, i)) < 0.05;
  if (!near_end) return false;
  // A radius_step of 0.1 tries R + 0.02, R - 0.02, R + 0.1 and R - 0.1; one of 0.01 tries only R +
  // 0.01 and R - 0.01.
  const double deltas[2] = {f.radius_step < 0.02 ? f.radius_step : 0.02, f.radius_step};
  const int count = f.radius_step < 0.02 ? 1 : 2;
  bool found = false;
  for (int k = 0; k < count && !found; ++k) {
    for (int sign : {1, -1}) {
      set_radius(f, R1o + sign * deltas[k]);
      for (int i = 0; i < 4; ++i) *param(f, i) = start[i];
      // Only 0 counts, so a contact outside either trim is passed over like a failed solve.
      if (SolveFilletContactMinNorm() != 0) continue;
      const Point3d V1 = f.P1 - f.C1, V2 = f.P2 - f.C1;
      const double t = vec3_angle(V1, V2) / 2;
      Point3d W = V1 + V2;
      vec3_normalize(&W);
      // Moving the centre by delta / cos(t) along the bisector changes its distance to both
      // tangent planes by delta. With delta 0.02 and a half angle of 60 degrees it moves 0.04
      // towards the contacts. Near 90 degrees the quotient blows up, so the contact is then kept
      // as solved.
      if (std::fabs(std::cos(t)) >= 0.1) {
        f.C1 += (sign * deltas[k] / std::cos(t)) * W;
        Point3d u1 = V1, u2 = V2;
        vec3_normalize(&u1);
        vec3_normalize(&u2);
        f.P1 = f.C1 + R1o * u1;
        f.P2 = f.C1 + R1o * u2;
      }
      f.perturbed = 1;
      found = true;
      break;
    }
  }
  // The trial radius must not outlive the search, whether or not it found a contact.
  set_radius(f, R1o);
  return found;
}

}  // namespace

double PatchLimit(double before, double after, double e) {
  const double cell = std::floor(before);
  // From 2.3, a target of 3.7 gives 3 and one of 1.4 gives 2 - e. A positive e puts the parameter
  // into the lower cell, so the next step can go on downwards; upwards, 3 already belongs to the
  // next cell.
  if (std::floor(after) == cell) return after;
  return after > before ? cell + 1 : cell - e;
}

FilletState& fillet_state() {
  static FilletState state;
  return state;
}

int SolveFilletContact() {
  FilletState& f = fillet_state();
  const double R1o = f.R1;
  clamp_all(f);
  const double start[4] = {f.u1, f.v1, f.u2, f.v2};
  double L = 1, g = 0;
  int halvings = 0;
  if (newton_phase(f, false, L, halvings, &g) == -1) return -1;
  // The retry sets a fixed radius, which the two-radius law would overwrite at each evaluation.
  if (g > 1e-8 && f.radius_retry && !f.two_radius) {
    for (int i = 0; i < 4; ++i) *param(f, i) = start[i];
    // Zero skips the second phase, which would start again from the true radius, and leads
    // straight to the trim test.
    if (radius_retry(f, start, R1o)) g = 0;
  }
  // The gap is squared, so 3.0 admits centres up to about 1.73 apart.
  if (f.second_phase && g > 1e-8 && g <= 3.0) {
    if (newton_phase(f, true, L, halvings, &g) == -1) return -1;
  }
  if (g > 1e-8) return 1;
  return trim_result(f, f.strict_trim != 0, true);
}

int SolveFilletContactMinNorm() {
  FilletState& f = fillet_state();
  clamp_all(f);
  double L = 1, prev = 0;
  int halvings = 0;
  for (int it = 0;; ++it) {
    if (it >= 32 && (it - 32) % 30 == 0 && zor_esc_hit()) return -1;
    evaluate_pair(f);
    const double g = gap(f);
    if (g <= 1e-8) return trim_result(f, true, false);
    // The loop has no cap but still ends: each round must cut the gap by about one percent or use
    // up one of the limited halvings.
    if (it > 0 && prev <= g * 1.01) {
      if (f.damping_mode != 1 || halvings >= f.max_halvings) return 1;
      L /= 2;
      ++halvings;
    }
    prev = g;
    const Point3d cols[4] = {f.C1u, f.C1v, vec3_scale(f.C2u, -1), vec3_scale(f.C2v, -1)};
    // Three equations in four unknowns have many solutions; solving (J J^T) y = rhs and stepping
    // by J^T y gives the shortest one. G is symmetric, so its columns serve as rows too.
    Point3d G[3] = {};  // columns of J J^T
    for (const Point3d& col : cols) {
      G[0] += col.x * col;
      G[1] += col.y * col;
      G[2] += col.z * col;
    }
    const double det = triple(G[0], G[1], G[2]);
    if (std::fabs(det) < 1e-13) return 1;
    const Point3d rhs = vec3_scale(f.C1 - f.C2, -L);
    const Point3d y{triple(rhs, G[1], G[2]) / det, triple(G[0], rhs, G[2]) / det, triple(G[0], G[1], rhs) / det};
    const double step[4] = {vec3_dot(cols[0], y), vec3_dot(cols[1], y), vec3_dot(cols[2], y), vec3_dot(cols[3], y)};
    step_with_patch_rule(f, step, 1e-13, false);
    clamp_all(f);
  }
}

int UpdateTwoRadiusRadius() {
  FilletState& f = fillet_state();
  double p[3], su[3], sv[3];
  GeomQuery(f.s[0].surface, f.u1, f.v1, p, su, sv, nullptr, nullptr, nullptr);
  f.P1 = P3(p), f.C1u = P3(su), f.C1v = P3(sv);
  f.n1 = unit_normal(f.s[0].side, su, sv);
  const Point3d C1 = f.P1 + f.r * f.n1;
  GeomQuery(f.s[1].surface, f.u2, f.v2, p, su, sv, nullptr, nullptr, nullptr);
  f.P2 = P3(p), f.C2u = P3(su), f.C2v = P3(sv);
  f.n2 = unit_normal(f.s[1].side, su, sv);
  f.C2 = f.P2 + f.r * f.n2;
  const Point3d M = 0.5 * (C1 + f.C2);
  f.C1 = M;
  // The weights cross over: at Q1 w1 is 0 and the radius is R1. With D = 0, R1 = 4, R2 = 8 and
  // distances 1 and 3 from Q1 and Q2, r = (8 * 1 + 4 * 3) / 4 = 5. The centres above used the
  // previous r, so radius and position settle together over the rounds.
  f.w1 = std::pow(len(M - f.Q1), f.D + 1);
  f.w2 = std::pow(len(M - f.Q2), f.D + 1);
  // Both weights zero: the midpoint lies on both reference points; the
  // mean of the radii is the law's value between them.
  f.r = f.w1 + f.w2 == 0 ? (f.R1 + f.R2) / 2 : (f.R2 * f.w1 + f.R1 * f.w2) / (f.w1 + f.w2);
  f.r_diameter = 2 * f.r;
  return 0;
}

void SecondSurfaceNormal() {
  FilletState& f = fillet_state();
  // Uses C2u and C2v as they stand, so they must have been filled for the current u2 and v2.
  Point3d n = vec3_cross(f.C2u, f.C2v);
  vec3_normalize(&n);
  f.n2 = f.s[1].side == -1 ? vec3_scale(n, -1) : n;
}

void SecondCentreDerivatives() {
  FilletState& f = fillet_state();
  const FilletSurface& s = f.s[1];
  auto centre = [&](double pu, double pv, Point3d* n) {
    double p[3], su[3], sv[3];
    GeomQuery(s.surface, pu, pv, p, su, sv, nullptr, nullptr, nullptr);
    *n = unit_normal(s.side, su, sv);
    return P3(p) + f.r * *n;
  };
  Point3d n;
  double up = f.u2 + kProbe, su = 1;
  if (up > s.umax) up = f.u2 - kProbe, su = -1;
  // C2 must hold the centre at (u2, v2) for the current r: the factor of about 1e9 turns an error
  // of 1e-9 in it into 1 in the derivative. It is replaced only after both differences are taken.
  f.C2u = (su * kInvProbe) * (centre(up, f.v2, &n) - f.C2);
  double vp = f.v2 + kProbe, sv = 1;
  if (vp > s.vmax) vp = f.v2 - kProbe, sv = -1;
  const Point3d Cv = centre(f.u2, vp, &n);
  f.C2v = (sv * kInvProbe) * (Cv - f.C2);
  f.C2 = Cv;
  f.n2 = n;
}

}  // namespace zor::modelling

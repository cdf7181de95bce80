// The ball rolled between a curve and a surface: its start search, the
// predictor and corrector of its march, and the two results (a boundary on
// the surface, or a fillet surface with its contact curve).
#include "modelling/curve_ball_boundary.h"

#include <cmath>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/gdi_layer.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "modelling/fillet_state.h"
#include "modelling/fillet_surface.h"
#include "modelling/modelling_input.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr int kTemplateRadius = 143;
constexpr int kPromptSurface = 8;
constexpr int kPromptCurve = 3;
constexpr int kPromptSide = 77;
constexpr int kAskStart = 81;
constexpr int kSearching = 161;
constexpr int kErrNoMemory = 201;
constexpr double kFloatEps = 1.1920928955078125e-7;  // 2^-23
constexpr double kDiff = 1e-5;
// Compared with the sum of the squared residuals, so each residual is at most 1e-4. The distance
// residual is a difference of squares; at R = 5 that leaves the distance itself within about 1e-5.
constexpr double kConverged = 1e-8;
// A safety net under the halving rule: a corrector that keeps improving
// by tiny amounts still ends.
constexpr int kMaxIterations = 200;

// What the command remembers from one run to the next.
struct Remembered {
  double R = 5.0;
  // The radius handed to the surface builder. It differs from R only when the entered radius is
  // nearly zero.
  double builder_R = 1.0;
};
Remembered& remembered() {
  static Remembered r;
  return r;
}

// Every parameter range here starts at 0, so only the upper end is passed.
double clamp(double x, double hi) { return x < 0 ? 0 : (x > hi ? hi : x); }

void eval_curve(CurveFilletState& s) {
  double p[3], d1[3], d2[3];
  curve_eval_d2(s.curve, s.t, p, d1, d2);
  s.Q = P3(p), s.Q1 = P3(d1), s.Q2 = P3(d2);
}

// The contact may not lie above the ball: a centre lower than the curve
// point measures from the curve point lowered to its height.
void lower_to_centre(CurveFilletState& s) {
  // Has to follow each eval_curve, which puts Q back on the curve. Once lowered, Q and C have the
  // same height and the distance is purely horizontal.
  if (s.C.z < s.Q.z) s.Q.z = s.C.z;
}

// The numbering 0 = u, 1 = v, 2 = t is shared by param_max, partials, the step array of the solver
// and the held field.
double* param(CurveFilletState& s, int i) { return i == 0 ? &s.u : (i == 1 ? &s.v : &s.t); }
double param_max(const CurveFilletState& s, int i) { return i == 0 ? s.umax : (i == 1 ? s.vmax : s.tmax); }

// Value and derivatives of F1 (distance to the curve) and F2 (foot point
// on the curve) along parameter i.
void partials(const CurveFilletState& s, int i, Point3d d, double* f1, double* f2) {
  // Here d is C - Q, F1 is d.d - R*R and F2 is d.Q1. Su and Sv must be the derivatives of the ball
  // centre, as EvalBallCentre(1, ...) leaves them, not the surface tangents. For t the sign turns
  // because Q is subtracted in d.
  if (i == 0) {
    *f1 = 2 * vec3_dot(d, s.Su), *f2 = vec3_dot(s.Su, s.Q1);
  } else if (i == 1) {
    *f1 = 2 * vec3_dot(d, s.Sv), *f2 = vec3_dot(s.Sv, s.Q1);
  } else {
    *f1 = -2 * vec3_dot(d, s.Q1), *f2 = vec3_dot(d, s.Q2) - vec3_dot(s.Q1, s.Q1);
  }
}

void delete_markers(Obj3D* a, Obj3D* b) {
  Obj3D_Delete(a);
  Obj3D_Delete(b);
}

// One start candidate: 1 accepted, 0 go on, -1 stop the search.
int try_start(CurveFilletState& s, double u, double v, double t, short held, double progress) {
  s.u = u, s.v = v, s.t = t;
  s.held = held;
  zor_message(kSearching, static_cast<int>(progress * 100));
  const int r = SolveCurveBallContact();
  if (r == -1) return -1;
  // A candidate that does not converge is passed over without asking the user; only Esc ends the
  // search at this point.
  if (r != 0) return 0;
  const double p[3] = {s.P.x, s.P.y, s.P.z}, q[3] = {s.Q.x, s.Q.y, s.Q.z};
  Obj3D* mp = create_marker_point(p);
  Obj3D* mq = create_marker_point(q);
  const int answer = zor_get_alternative_u(kAskStart);
  // Removed before the answer is looked at, so no outcome leaves markers behind.
  delete_markers(mp, mq);
  if (answer == 1) return 1;
  if (answer < 0) return -1;
  return 0;
}

// Keeps the three chains in step: 0 takes the contact on the surface, 1 the ball centre, 2 the
// curve point. If an add fails, the chains before it are already one point longer and point_count
// stays as it was.
bool append(CurveFilletState& s) {
  const Point3d pts[3] = {s.P, s.C, s.Q};
  for (int k = 0; k < 3; ++k)
    if (Obj3D_ChainAddPoint(s.chains[k], pts[k].x, pts[k].y, pts[k].z) != 1) {
      error_message(kErrNoMemory);
      return false;
    }
  ++s.point_count;
  return true;
}

void draw_step(CurveFilletState& s) {
  double x[2] = {s.drawn.x, s.P.x}, y[2] = {s.drawn.y, s.P.y}, z[2] = {s.drawn.z, s.P.z};
  gks_draw_points3d(x, y, z, 2);
  s.drawn = s.P;
}

// A zero or slanted direction is not vertical; the z part of the unit vector has to be within
// 2^-23 of 1 in size.
bool vertical(const Point3d& d) {
  const Point3d unit = vec3_unit(d.x, d.y, d.z);
  return 1 - std::fabs(unit.z) < kFloatEps;
}

bool inside(CurveFilletState& s) {
  // The limits are strict: a point exactly on an edge counts as outside, and this is what ends the
  // march there.
  if (!(s.u > 0 && s.u < s.umax && s.v > 0 && s.v < s.vmax)) return false;
  double p[3], d[3];
  curve_eval_d1(s.curve, s.t, p, d);
  // On a vertical stretch the curve parameter may rest at either end while the contact moves on
  // over the surface, so t alone does not end the march.
  const bool upright = vertical(P3(d));
  return (s.t > 0 || upright) && (s.t < s.tmax || upright);
}

void free_chains(CurveFilletState& s) {
  for (Obj3D*& c : s.chains) {
    // Cleared because CurveBallResult calls this again at its end, after the fillet branch has
    // already freed the chains.
    Obj3D_Delete(c);
    c = nullptr;
  }
}

}  // namespace

// The one state that search, solver, predictor and trace work on. They pass their results through
// it, so two runs cannot overlap.
CurveFilletState& curve_fillet_state() {
  static CurveFilletState state;
  return state;
}

// Sets P, n and C for the given parameters. Without derivatives Su and Sv stay the surface
// tangents, which the predictor needs; with them they are overwritten by the derivatives of the
// centre, which the solver needs.
void EvalBallCentre(int derivatives, double u, double v) {
  CurveFilletState& s = curve_fillet_state();
  double P[3], Su[3], Sv[3];
  GeomQuery(s.surface, u, v, P, Su, Sv, nullptr, nullptr, nullptr);
  s.P = P3(P), s.Su = P3(Su), s.Sv = P3(Sv);
  s.n = vec3_cross(s.Su, s.Sv);
  vec3_normalize(&s.n);
  s.n = s.n * static_cast<double>(s.side);
  s.C = s.P + s.R * s.n;
  // With a zero diameter the centre is the contact itself, so the surface tangents already are its
  // derivatives.
  if (!derivatives || s.diameter == 0) return;
  // The centre's derivatives by one-sided differences, backwards at the
  // upper end of the range.
  auto centre_at = [&](double a, double b) {
    // Works on locals, so the probing does not disturb P, n and C in the state.
    double p[3], du[3], dv[3];
    GeomQuery(s.surface, a, b, p, du, dv, nullptr, nullptr, nullptr);
    Point3d n = vec3_cross(P3(du), P3(dv));
    vec3_normalize(&n);
    return P3(p) + (s.R * s.side) * n;
  };
  // At u = umax the probe goes to umax - 1e-5. The division by the negative hu below keeps the
  // sign of the derivative right.
  const double hu = u + kDiff > s.umax ? -kDiff : kDiff;
  const double hv = v + kDiff > s.vmax ? -kDiff : kDiff;
  const Point3d C = s.C;
  s.Su = (centre_at(u + hu, v) - C) * (1 / hu);
  s.Sv = (centre_at(u, v + hv) - C) * (1 / hv);
}

// Newton's method on two of the three parameters until the ball touches both surface and curve.
// Returns 0 when converged, 1 when not and -1 on Esc. The state is changed in every case, so a
// caller that wants to retry must save the parameters first.
int SolveCurveBallContact() {
  CurveFilletState& s = curve_fillet_state();
  s.u = clamp(s.u, s.umax), s.v = clamp(s.v, s.vmax), s.t = clamp(s.t, s.tmax);
  if (esc_pressed()) return -1;
  double factor = 1, previous = 0, g = 0;
  int halvings = 0;
  // The free parameters: held 0 frees v and t, 1 u and t, 2 u and v.
  const int a = s.held == 0 ? 1 : 0;
  const int b = s.held == 2 ? 1 : 2;
  for (int it = 0; it < kMaxIterations; ++it) {
    EvalBallCentre(1, s.u, s.v);
    eval_curve(s);
    lower_to_centre(s);
    const Point3d d = s.C - s.Q;
    const double F1 = vec3_dot(d, d) - s.R * s.R;
    // At a corner the curve has no single tangent, so the foot point condition is dropped and only
    // the distance counts.
    const double F2 = s.corner ? 0 : vec3_dot(d, s.Q1);
    g = F1 * F1 + F2 * F2;
    if (g <= kConverged) return 0;
    // The error must really fall, by more than rounding noise. If it does not, the step factor is
    // halved and stays halved for the rest of this call; the step already taken is not undone.
    if (it > 0 && !(g * 1.00000001 < previous)) {
      if (!s.halving || ++halvings > s.halving_limit) break;
      factor *= 0.5;
    }
    previous = g;
    double step[3] = {0, 0, 0};
    double a1, a2, b1, b2;
    partials(s, a, d, &a1, &a2);
    partials(s, b, d, &b1, &b2);
    if (!s.corner) {
      const double det = a1 * b2 - b1 * a2;
      // The two conditions no longer determine both parameters. Leaving the loop here reports
      // failure, and the trace then tries another held parameter.
      if (std::fabs(det) < 1e-13) break;
      // Cramer's rule for a1 x + b1 y = -F1 and a2 x + b2 y = -F2.
      step[a] = (-F1 * b2 + F2 * b1) / det;
      step[b] = (-a1 * F2 + a2 * F1) / det;
    } else {
      // At a corner of the curve t stays on the vertex and only the
      // distance is solved, by one surface parameter: u, or v when u is
      // held.
      const int k = s.held == 0 ? 1 : 0;
      double k1, k2;
      partials(s, k, d, &k1, &k2);
      if (std::fabs(k1) < 1e-13) break;
      step[k] = -F1 / k1;
    }
    for (int i = 0; i < 3; ++i) {
      // The held parameter keeps a zero step, so its value stays exactly where the caller put it.
      if (step[i] == 0) continue;
      double* p = param(s, i);
      const double before = *p;
      double after = clamp(before + factor * step[i], param_max(s, i));
      *p = PatchLimit(before, after, 1e-6);
    }
    s.u = clamp(s.u, s.umax), s.v = clamp(s.v, s.vmax);
    if (esc_pressed()) return -1;
  }
  return g <= kConverged ? 0 : 1;
}

// Computes the next parameters from the current ones without moving the state there. Returns 0 and
// leaves the outputs alone when the march has to stop or Esc is pressed. It also sets the corner
// flag and the held_switch that the next correction uses.
int PredictCurveBallStep(double* u, double* v, double* t) {
  CurveFilletState& s = curve_fillet_state();
  EvalBallCentre(0, s.u, s.v);
  eval_curve(s);
  lower_to_centre(s);
  // The march direction is perpendicular to the normal, so it lies in the tangent plane, and to
  // the line from the curve point to the centre. Its length vanishes as these two line up, and
  // then there is no direction to follow.
  const Point3d w = vec3_cross(s.C - s.Q, s.n);
  const double wl = len(w);
  if (wl < 0.03) s.stop = 1;
  const double tol = global_tolerance();
  // The contact has practically reached the curve, so the march ends here.
  if (len(s.P - s.Q) < tol) s.stop = 1;
  if (s.stop || esc_pressed()) return 0;
  s.T = w * (s.direction / wl);
  // Su a + Sv b = T in two of the three components.
  double a = 0, b = 0;
  const double comps[3][2][2] = {{{s.Su.x, s.Sv.x}, {s.Su.y, s.Sv.y}},
                                  {{s.Su.x, s.Sv.x}, {s.Su.z, s.Sv.z}},
                                  {{s.Su.y, s.Sv.y}, {s.Su.z, s.Sv.z}}};
  const double rhs[3][2] = {{s.T.x, s.T.y}, {s.T.x, s.T.z}, {s.T.y, s.T.z}};
  // T lies in the tangent plane, so any component pair that is not singular gives the same a and
  // b; the first usable one is taken. If none is usable, a and b stay 0 and u and v do not move.
  for (int k = 0; k < 3; ++k) {
    const double det = comps[k][0][0] * comps[k][1][1] - comps[k][0][1] * comps[k][1][0];
    if (std::fabs(det) < 1e-10) continue;
    a = (rhs[k][0] * comps[k][1][1] - comps[k][0][1] * rhs[k][1]) / det;
    b = (comps[k][0][0] * rhs[k][1] - rhs[k][0] * comps[k][1][0]) / det;
    break;
  }
  // The step length in space, tied to the tolerance: 0.01 gives a step of 0.5.
  const double h = 50 * tol;
  double nu = s.u + h * a, nv = s.v + h * b;
  // The curve parameter moves by the share of the step that runs along
  // the curve.
  const double ql = len(s.Q1);
  const Point3d qu = ql > 0 ? s.Q1 * (1 / ql) : Point3d{0, 0, 0};
  const double c = vec3_dot(s.T, qu);
  const double sgn = std::fabs(c) <= kFloatEps ? 1 : (c > 0 ? 1 : -1);
  const Point3d th = vec3_unit(s.T.x, s.T.y, 0), qh = vec3_unit(s.Q1.x, s.Q1.y, 0);
  const double f = vec3_dot(th, qh);
  double g = s.C.z > s.Q.z ? 1 : c;
  // Dividing by the length of Q1 turns a length into a parameter change. For a horizontal curve
  // running along the march f is 1, so with a Q1 of length 10 and h = 0.5 the parameter t moves by
  // 0.025.
  if (std::fabs(g) > kFloatEps && ql > 0) g = f * f / (ql * g);
  double nt = clamp(s.t + std::fabs(g) * sgn * h / 2, s.tmax);
  double p[3], d_new[3];
  curve_eval_d1(s.curve, nt, p, d_new);
  // A turn of the tangent by more than 0.5 radians, about 29 degrees, within one step is taken as
  // a corner. The solver then leaves t alone and solves the distance only.
  if (vec3_angle(P3(d_new), s.Q1) > 0.5) {
    s.corner = 1;
    nt = std::floor(nt);
  } else {
    s.corner = 0;
  }
  // Holds the surface parameter that moves more in this step: 1 holds v, 0 holds u. Holding the
  // slower one could let the correction slide back along the path.
  s.held_switch = vec3_dot(s.Su, s.Su) * std::fabs(a) <= vec3_dot(s.Sv, s.Sv) * std::fabs(b) ? 1 : 0;
  auto snap = [](double x, double hi) {
    // A value within 1e-5 of an end goes exactly onto it, so inside() reports the end instead of
    // allowing one more tiny step.
    if (std::fabs(x) < 1e-5) return 0.0;
    if (std::fabs(x - hi) < 1e-5) return hi;
    return x;
  };
  *u = snap(nu, s.umax), *v = snap(nv, s.vmax), *t = snap(nt, s.tmax);
  return 1;
}

// Tries start candidates in phases, from curve ends and surface edges to the inner grid, until the
// user accepts a solved one. On success the state holds that contact, ready for TraceCurveBall.
int FindCurveBallStart() {
  CurveFilletState& s = curve_fillet_state();
  const double g = 0.1;  // the sample fraction of the main settings
  const double U = s.umax, V = s.vmax, Tm = s.tmax;
  const double ten[10][2] = {{U / 2 - 0.2, V / 2 - 0.2}, {U / 2 + 0.2, V / 2 + 0.2}, {U - 0.1, V - 0.1},
                             {0.1, V - 0.1},             {U - 0.1, 0.1},             {0.1, 0.1},
                             {U / 2 - 0.1, 0.1},         {0.1, V / 2 - 0.1},         {U / 2 - 0.1, V - 0.1},
                             {U - 0.1, V / 2 - 0.1}};
  // Shared by all the phases: each innermost loop runs only while r is 0, so an accepted start or
  // a stop skips everything that follows.
  int r = 0;
  // Phase 1: t held at both ends.
  for (double t : {0.0, Tm})
    for (int k = 0; k < 10 && !r; ++k) r = try_start(s, ten[k][0], ten[k][1], t, 2, 0.0);
  // Phases 2 and 3: one surface parameter held on its edges.
  const double ts[3] = {0, Tm / 2, Tm};
  // The samples lie at 5, 15, up to 95 percent of the edge. The 1e-5 in the loop limits absorbs
  // the rounding of the repeated additions.
  for (double v : {0.0, V})
    for (double u = g * U / 2; u <= U + 1e-5 && !r; u += g * U)
      for (int k = 0; k < 3 && !r; ++k) r = try_start(s, u, v, ts[k], 1, 0.1);
  for (double u : {0.0, U})
    for (double v = g * V / 2; v <= V + 1e-5 && !r; v += g * V)
      for (int k = 0; k < 3 && !r; ++k) r = try_start(s, u, v, ts[k], 0, 0.2);
  // Phase 4: t held inside the curve.
  for (double t = 0.1 * Tm; t < 0.9 * Tm + 1e-5 && !r; t += 0.1 * Tm)
    for (int k = 0; k < 10 && !r; ++k) r = try_start(s, ten[k][0], ten[k][1], t, 2, 0.3);
  // Phases 5 and 6: the inner grid.
  for (double v = g * V; v <= (1 - g) * V + 1e-5 && !r; v += g * V)
    for (double u = g * U / 2; u <= U + 1e-5 && !r; u += g * U)
      for (double t = 0; t <= Tm + 1e-5 && !r; t += 0.1 * Tm) r = try_start(s, u, v, t, 1, 0.4 + 0.3 * v / V);
  for (double u = g * U; u <= (1 - g) * U + 1e-5 && !r; u += g * U)
    for (double v = g * V / 2; v <= V + 1e-5 && !r; v += g * V)
      for (double t = 0; t <= Tm + 1e-5 && !r; t += 0.1 * Tm) r = try_start(s, u, v, t, 0, 0.7 + 0.3 * u / U);
  zor_message(0);
  // A stop by the user and a search without result look the same to the caller.
  return r == 1 ? 1 : 0;
}

// Marches by predicting and correcting from the solved start in the state. Returns 0 on Esc, on a
// failed add or when the predictor stops, 1 for a closed path and otherwise the number of points.
// The chains stay in the state, also after a failure, and the caller has to free them.
int TraceCurveBall() {
  CurveFilletState& s = curve_fillet_state();
  for (Obj3D*& c : s.chains)
    if (!(c = Obj3D_CreateChain())) {
      error_message(kErrNoMemory);
      return 0;
    }
  s.point_count = 0;
  if (!append(s)) return 0;
  gs_set_color(NextPolylineColor());
  s.drawn = s.P;
  // Kept for two later uses: turning the march round at the start and recognising a closed path.
  const double start[3] = {s.u, s.v, s.t};
  const Point3d startP = s.P, startC = s.C;
  double nu, nv, nt;
  if (!PredictCurveBallStep(&nu, &nv, &nt)) return 0;
  s.u = nu, s.v = nv, s.t = nt;
  double farthest = 0;
  for (;;) {
    if (!inside(s)) {
      if (s.point_count == 1) {
        // Left across an edge the start lies on: march the other way.
        const bool back = (s.u >= s.umax && start[0] >= s.umax) || (s.u <= 0 && start[0] <= 0) ||
                          (s.v >= s.vmax && start[1] >= s.vmax) || (s.v <= 0 && start[1] <= 0) ||
                          (s.t >= s.tmax && start[2] >= s.tmax) || (s.t <= 0 && start[2] <= 0);
        // The direction is turned only from 1 to -1, so a start that cannot be left either way
        // does not flip for ever.
        if (back && s.direction == 1) {
          s.direction = -1;
          // The predictor works from the state, which by now holds the step over the edge, so the
          // start has to be put back first.
          s.u = start[0], s.v = start[1], s.t = start[2];
          if (!PredictCurveBallStep(&nu, &nv, &nt)) return 0;
          s.u = nu, s.v = nv, s.t = nt;
          continue;
        }
      }
      // The end: the parameter that left its range goes onto its end and
      // is held for one last correction.
      if (s.t <= 0 || s.t >= s.tmax) s.t = clamp(s.t, s.tmax), s.held = 2;
      // When several parameters leave at once, the later lines win: v is held before u, and u
      // before t.
      if (s.u <= 0 || s.u >= s.umax) s.u = clamp(s.u, s.umax), s.held = 0;
      if (s.v <= 0 || s.v >= s.vmax) s.v = clamp(s.v, s.vmax), s.held = 1;
      const int r = SolveCurveBallContact();
      if (r == -1) return 0;
      // If the last correction does not converge, the path simply ends at the point recorded
      // before it.
      if (r == 0) {
        if (!append(s)) return 0;
        draw_step(s);
      }
      return s.point_count;
    }
    // A failed correction leaves its parameters changed, so each attempt starts again from the
    // prediction.
    const double kept[3] = {s.u, s.v, s.t};
    const short tries[3] = {s.held_switch, static_cast<short>(s.held_switch ? 0 : 1), 2};
    int r = 1;
    // First the choice of the predictor is held, then the other surface parameter, then t. Success
    // and Esc both end the attempts.
    for (short h : tries) {
      s.u = kept[0], s.v = kept[1], s.t = kept[2];
      s.held = h;
      r = SolveCurveBallContact();
      if (r != 1) break;
    }
    if (r == -1) return 0;
    if (r == 1) {
      // No point is recorded; the next prediction starts from the parameters the last attempt
      // left.
      if (!PredictCurveBallStep(&nu, &nv, &nt)) return 0;
      s.u = nu, s.v = nv, s.t = nt;
      continue;
    }
    const double dist = len(s.P - startP);
    // The path closes only while coming back: the distance to the start must be below the largest
    // so far, with more than three points recorded. Without this the first steps, still within
    // 0.02 of the start, could pass as closed.
    if (s.point_count > 3 && dist < farthest && std::fabs(s.u - start[0]) < 0.02 &&
        std::fabs(s.v - start[1]) < 0.02) {
      // The last contact and centre take the start's exact values, so that both chains end where
      // they began.
      s.P = startP, s.C = startC;
      s.closed = 1;
    }
    if (dist > farthest) farthest = dist;
    if (!append(s)) return 0;
    draw_step(s);
    if (s.closed) return 1;
    if (!PredictCurveBallStep(&nu, &nv, &nt)) return 0;
    s.u = nu, s.v = nv, s.t = nt;
  }
}

double CurveBallBuilderRadius() { return remembered().builder_R; }

// Expects R and diameter in the state and the rest freshly reset. Mode 1 builds the fillet surface
// with its contact curve, any other mode the contact line as a polyline. Returns 1 only when a
// result was committed.
int CurveBallResult(int mode, Obj3D* surface, int side, Obj3D* curve) {
  CurveFilletState& s = curve_fillet_state();
  const SurfaceData* sd = SurfaceOf(surface);
  if (!sd || !curve) return 0;
  s.surface = sd;
  s.umax = sd->u_range, s.vmax = sd->v_range;
  s.side = side;
  // A line, polyline or point chain is rolled along as its exact spline.
  Obj3D* spline = curve;
  // The converted spline belongs to this function. The state points to its data during the whole
  // trace, so it is deleted only at the end.
  if ((curve->type & kTypeBits) != kTypeSpline) {
    spline = Obj3D_PolylineToSpline(curve);
    if (!spline) return 0;
  }
  s.curve = CurveOf(spline);
  // The curve parameter runs through one unit per span, so the span count is its upper end; a
  // curve without spans skips the search.
  s.tmax = span_count(s.curve);
  int result = 0;
  if (s.tmax > 0 && FindCurveBallStart() && TraceCurveBall()) {
    if (mode == 1) {
      Obj3D *along_surface = nullptr, *along_curve = nullptr;
      int status = 0;
      // The chains go in as contact, curve point, centre, which is not their order in the state.
      Obj3D* fillet = FilletSurfaceFromCurves(s.chains[0], s.chains[2], s.chains[1], &along_surface, &along_curve,
                                              &status, remembered().builder_R, 1, 1);
      free_chains(s);
      Obj3D_Delete(along_curve);
      if (!fillet) {
        // Without a fillet the contact curve is not committed, so it must be deleted here.
        Obj3D_Delete(along_surface);
      } else {
        Undo_NewStep();
        Undo_CommitEntity(fillet, 0);
        if (along_surface) Undo_CommitEntity(along_surface, 0);
        Undo_DropEmptyStep();
        result = 1;
      }
    } else {
      Obj3D* line = nullptr;
      if (global_tolerance() > 0.0001) {
        // The finer tolerance lasts only for this block, so the extent and the commit below run
        // with the user's own.
        ToleranceScope fine(0.0001);
        line = Obj3D_TessellateCurve(s.chains[0]);
      } else {
        line = Obj3D_ChainToPolyline(s.chains[0]);
      }
      if (line) {
        Obj3D_UpdateExtent(line);
        Undo_CommitEntity(line, 1);
        result = 1;
      }
    }
  }
  free_chains(s);
  if (spline != curve) Obj3D_Delete(spline);
  return result;
}

}  // namespace zor::modelling

using namespace zor::modelling;

extern "C" int BoundaryFromCurveOnSurface(int mode) {
  CurveFilletState& s = curve_fillet_state();
  // Clears what an earlier run left behind, such as a reversed direction or the stop and closed
  // marks, which would otherwise end or turn the new march.
  s = CurveFilletState{};
  Remembered& kept = remembered();
  double R = kept.R;
  if (edit_double(kTemplateRadius, &R) != 1) return 0;
  kept.R = R;
  kept.builder_R = R;
  // An entry of 0.005 rolls a ball of radius 0 and gives the builder 0.2, while the remembered
  // default stays 0.005.
  if (std::fabs(R) < 0.01) {
    kept.builder_R = 0.2;
    R = 0;
  }
  s.R = R, s.diameter = 2 * R;
  PickResult sp;
  if (pick_entity(kPromptSurface, kTypeSurface, &sp) != kStatusPoint || !SurfaceOf(sp.entity)) return 0;
  double P[3], Su[3], Sv[3];
  GeomQuery(SurfaceOf(sp.entity), sp.u, sp.v, P, Su, Sv, nullptr, nullptr, nullptr);
  const Point3d N = vec3_cross(P3(Su), P3(Sv));
  // EvalBallCentre multiplies this same cross product by the side, so the order of plus and minus
  // decides on which side the ball rolls.
  const double plus[3] = {N.x, N.y, N.z}, minus[3] = {-N.x, -N.y, -N.z};
  const int side = ConfirmDirection(P, plus, minus, kPromptSide);
  if (side == 0) return 0;
  PickResult cp;
  if (pick_entity(kPromptCurve, kTypeSpline | kTypeLine | kTypePolyline | kTypeChain, &cp) != kStatusPoint)
    return 0;
  return CurveBallResult(mode, sp.entity, side, cp.entity);
}

namespace {
// The initialiser runs when the program loads, and the comma expression only serves to give the
// constant a value.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("BoundaryFromCurveOnSurface", reinterpret_cast<void*>(&BoundaryFromCurveOnSurface)), true);
}  // namespace

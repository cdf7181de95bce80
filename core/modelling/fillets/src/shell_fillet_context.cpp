// The shell fillet's context, its tool-centre evaluation and the two
// Newton solvers that bring the tool centres of both surfaces together.
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/command_queries.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "modelling/fillet_state.h"
#include "modelling/shell_fillet.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr double kProbe = 1e-9;
constexpr double kEpsilon = 2.220446049250313e-16;
// Newton converges in a few dozen steps; the cap only ends runaway loops.
constexpr int kMaxIterations = 1000;

// An upper limit below zero is raised to 0, because std::clamp requires its lower bound not to
// exceed the upper one.
double clampd(double x, double hi) { return std::clamp(x, 0.0, std::max(hi, 0.0)); }

// The determinant of the matrix with columns a, b and c; both solvers use it for Cramer's rule.
double triple(Point3d a, Point3d b, Point3d c) { return vec3_dot(vec3_cross(a, b), c); }

// Surface point, tool centre and its derivatives at the slot's parameters.
void evaluate_slot(const ShellFilletContext& c, ShellSlot& s) {
  EvalSlot(s);
  ToolCentre(c, s);
  ToolCentreDerivs(c, s);
}

// A point outside either trim gives -2 whatever the incoming status, so -2 does not tell whether
// the solver converged.
int trim_test(const ShellFilletContext& c, int status) {
  ToleranceScope tol(1e-5);
  if (!IsUVInsideTrim(c.slot[0].u, c.slot[0].v, c.slot[0].surface) ||
      !IsUVInsideTrim(c.slot[1].u, c.slot[1].v, c.slot[1].surface))
    return -2;
  return status;
}

void clamp_slots(ShellFilletContext& c) {
  for (ShellSlot& s : c.slot) s.u = clampd(s.u, s.umax), s.v = clampd(s.v, s.vmax);
}

// Moves the four parameters by the step, keeping each within one patch.
void apply_step(ShellFilletContext& c, const double step[4], double e_free) {
  ShellSlot& a = c.slot[0];
  ShellSlot& b = c.slot[1];
  const double before[4] = {a.u, a.v, b.u, b.v};
  double p[4] = {a.u + step[0], a.v + step[1], b.u + step[2], b.v + step[3]};
  const double max[4] = {a.umax, a.vmax, b.umax, b.vmax};
  bool at_max[4];
  for (int i = 0; i < 4; ++i) {
    // Overshoot is noted before the clamp hides it. With a negative e_free, a u past its maximum
    // on either surface sets the margin to 0 for both u parameters, and likewise for v; otherwise
    // kEpsilon is used.
    at_max[i] = p[i] > max[i];
    p[i] = clampd(p[i], max[i]);
  }
  const bool u_clamped = at_max[0] || at_max[2];
  const bool v_clamped = at_max[1] || at_max[3];
  for (int i = 0; i < 4; ++i) {
    const bool is_u = i % 2 == 0;
    const double e = e_free < 0 ? ((is_u ? u_clamped : v_clamped) ? 0 : kEpsilon) : e_free;
    p[i] = PatchLimit(before[i], p[i], e);
  }
  a.u = clampd(p[0], a.umax);
  a.v = clampd(p[1], a.vmax);
  // The second slot is not clamped again here. Each solver does that after the call, one to its
  // window and the other to the full domain.
  b.u = p[2];
  b.v = p[3];
}

}  // namespace

ShellFilletContext& shell_fillet_context() {
  static ShellFilletContext context;
  return context;
}

// Moves from the surface point by R along the unit normal on the chosen side, then by D/2 - R
// along the normal's horizontal part. With R = 2, D = 10 and a normal along x, the centre lies 2 +
// 3 = 5 from P. When D = 2R the second move vanishes.
Point3d ToolCentreAt(int side, double R, double D, Point3d P, Point3d Su, Point3d Sv, Point3d* N) {
  Point3d n = vec3_cross(Su, Sv);
  vec3_normalize(&n);
  n = vec3_scale(n, side);
  *N = n;
  Point3d C = P + R * n;
  // The flat of the cutter's end: its axis stands D/2 - R off the torus
  // centre, horizontally along the normal.
  const Point3d H = vec3_unit(n.x, n.y, 0);
  C.x += (D / 2 - R) * H.x;
  C.y += (D / 2 - R) * H.y;
  return C;
}

void EvalSlot(ShellSlot& s) {
  double P[3], Su[3], Sv[3];
  GeomQuery(s.surface, s.u, s.v, P, Su, Sv, nullptr, nullptr, nullptr);
  s.P = P3(P);
  s.Su = P3(Su);
  s.Sv = P3(Sv);
}

void ToolCentre(const ShellFilletContext& c, ShellSlot& s) { s.C = ToolCentreAt(s.side, c.R, c.D, s.P, s.Su, s.Sv, &s.N); }

// Takes one-sided differences against s.C, so ToolCentre must have run for the same parameters.
// Where the probe would pass the maximum it steps backwards, and the negative factor keeps the
// sign of the derivative.
void ToolCentreDerivs(const ShellFilletContext& c, ShellSlot& s) {
  auto centre_at = [&](double u, double v) {
    double P[3], Su[3], Sv[3];
    GeomQuery(s.surface, u, v, P, Su, Sv, nullptr, nullptr, nullptr);
    Point3d n;
    return ToolCentreAt(s.side, c.R, c.D, P3(P), P3(Su), P3(Sv), &n);
  };
  double up = s.u + kProbe, su = 1;
  if (up > s.umax) up = s.u - kProbe, su = -1;
  s.Cu = (su / kProbe) * (centre_at(up, s.v) - s.C);
  double vp = s.v + kProbe, sv = 1;
  if (vp > s.vmax) vp = s.v - kProbe, sv = -1;
  s.Cv = (sv / kProbe) * (centre_at(s.u, vp) - s.C);
}

void EvalContactPair(ShellFilletContext& c) {
  for (ShellSlot& s : c.slot) {
    EvalSlot(s);
    Point3d n = vec3_cross(s.Su, s.Sv);
    vec3_normalize(&n);
    s.N = vec3_scale(n, s.side);
  }
  Point3d X = vec3_cross(c.slot[0].N, c.slot[1].N);
  // Both normals have unit length, so the cross product's length is the sine of their angle; 0.02
  // is a little over one degree.
  if (len(X) < 0.02) c.near_parallel = true;
  if (c.two_curve && len(c.slot[0].P - c.slot[1].P) < 2 * global_tolerance()) c.coincident = true;
  c.T = vec3_scale(vec3_unit(X.x, X.y, X.z), c.d);
}

// The window's upper limits follow the surface that is now second, while its lower limits stay.
// References to c.slot[0] and c.slot[1] taken earlier show the other surface afterwards.
void ExchangeSlots(ShellFilletContext& c) {
  std::swap(c.slot[0], c.slot[1]);
  c.win_uhi = c.slot[1].umax;
  c.win_vhi = c.slot[1].vmax;
  c.exchanged = !c.exchanged;
}

void RestoreSlotOrder(ShellFilletContext& c) {
  if (c.exchanged) ExchangeSlots(c);
}

// Newton iteration on the gap between the two tool centres. Three equations allow three unknowns,
// so both parameters of the first slot move and one of the second is held: v if hold_v2 is set,
// else u. Returns 0 once the gap is at most 0.001, 1 without convergence, -1 on Esc and -2 outside
// a trim.
int CorrectContactPoint(ShellFilletContext& c) {
  clamp_slots(c);
  ShellSlot& a = c.slot[0];
  ShellSlot& b = c.slot[1];
  if (zor_esc_hit()) return -1;
  double damp = 1, prev2 = 0;
  int stalls = 0, status = 1;
  for (int it = 0; it < kMaxIterations; ++it) {
    evaluate_slot(c, a);
    evaluate_slot(c, b);
    const Point3d r = a.C - b.C;
    const double r2 = vec3_dot(r, r);
    if (r2 <= 1e-6) {
      status = 0;
      break;
    }
    // The gap did not shrink. In mode 1 the step is halved and stays so; with a limit of 2 the
    // damping goes 1, 0.5, 0.25 and the third stall ends the loop.
    if (it > 0 && prev2 <= 1.00000001 * r2) {
      if (c.stagnation_mode != 1 || stalls >= c.stagnation_limit) break;
      damp /= 2;
      ++stalls;
    }
    const Point3d w = vec3_scale(c.hold_v2 ? b.Cu : b.Cv, -1);
    const double det = triple(a.Cu, a.Cv, w);
    if (std::fabs(det) < 1e-13) break;
    const Point3d rhs = vec3_scale(r, -1);
    const double x0 = triple(rhs, a.Cv, w) / det;
    const double x1 = triple(a.Cu, rhs, w) / det;
    const double x2 = triple(a.Cu, a.Cv, rhs) / det;
    const double step[4] = {damp * x0, damp * x1, c.hold_v2 ? damp * x2 : 0, c.hold_v2 ? 0 : damp * x2};
    apply_step(c, step, -1);
    // Keeps the second contact inside the caller's window, so an edge sample cannot slide into the
    // range of another one.
    b.u = std::clamp(b.u, c.win_ulo, std::max(c.win_ulo, c.win_uhi));
    b.v = std::clamp(b.v, c.win_vlo, std::max(c.win_vlo, c.win_vhi));
    prev2 = r2;
    if (zor_esc_hit()) return -1;
  }
  return trim_test(c, status);
}

// Solves for all four parameters from three equations by taking the shortest step that cancels the
// linearised gap. Unlike CorrectContactPoint it accepts a gap of 0.01 and returns 2 on Esc.
int SolveContactPair(ShellFilletContext& c) {
  clamp_slots(c);
  ShellSlot& a = c.slot[0];
  ShellSlot& b = c.slot[1];
  double damp = 1, prev2 = 0;
  int stalls = 0, status = 1;
  for (int it = 0; it < kMaxIterations; ++it) {
    if (it > 0 && it % 30 == 0 && zor_esc_hit()) return 2;
    evaluate_slot(c, a);
    evaluate_slot(c, b);
    const Point3d r = a.C - b.C;
    const double r2 = vec3_dot(r, r);
    if (r2 <= 1e-4) {
      status = 0;
      break;
    }
    // A drop of about one percent or less in the squared gap counts as a stall: from 1 to 0.995 is
    // one.
    if (it > 0 && prev2 <= 1.01 * r2) {
      if (c.stagnation_mode != 1 || stalls >= c.stagnation_limit) break;
      damp /= 2;
      ++stalls;
    }
    const Point3d cols[4] = {a.Cu, a.Cv, b.Cu, b.Cv};
    // A is the sum of the outer products of the four derivative columns. The minus sign of the
    // second surface cancels in these products and returns only in its two step components below.
    double A[3][3] = {};
    for (const Point3d& col : cols) {
      const double v[3] = {col.x, col.y, col.z};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) A[i][j] += v[i] * v[j];
    }
    const Point3d c0{A[0][0], A[1][0], A[2][0]}, c1{A[0][1], A[1][1], A[2][1]}, c2{A[0][2], A[1][2], A[2][2]};
    const double det = triple(c0, c1, c2);
    if (std::fabs(det) < 1e-13) break;
    const Point3d rhs = vec3_scale(r, -damp);
    const Point3d y{triple(rhs, c1, c2) / det, triple(c0, rhs, c2) / det, triple(c0, c1, rhs) / det};
    const double step[4] = {vec3_dot(a.Cu, y), vec3_dot(a.Cv, y), -vec3_dot(b.Cu, y), -vec3_dot(b.Cv, y)};
    apply_step(c, step, kEpsilon);
    b.u = clampd(b.u, b.umax);
    b.v = clampd(b.v, b.vmax);
    prev2 = r2;
  }
  return trim_test(c, status);
}

}  // namespace zor::modelling

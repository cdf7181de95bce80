// The shell fillet's contact curve tracer: a predictor step along the
// common tangent of both tool-centre surfaces, pulled back onto the curve
// by the corrector, until the curve leaves a domain or a trim, closes or
// degenerates.
#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/surface_param.h"
#include "model/views.h"
#include "model/vec3.h"
#include "modelling/shell_fillet.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

// A trace ends long before this; the bound only keeps a degenerate march
// from running until Esc.
constexpr int kMaxSteps = 200000;

// The values follow the slot order at the time they are taken, so a set saved before ExchangeSlots
// does not fit after it.
struct Params {
  double p[4];
};

Params params_of(const ShellFilletContext& c) { return {{c.slot[0].u, c.slot[0].v, c.slot[1].u, c.slot[1].v}}; }
void set_params(ShellFilletContext& c, const Params& q) {
  c.slot[0].u = q.p[0], c.slot[0].v = q.p[1], c.slot[1].u = q.p[2], c.slot[1].v = q.p[3];
}

// Solves Su a + Sv b = T on the first pair of coordinate rows that is not
// singular.
void parameter_direction(const ShellSlot& s, Point3d T, double* a, double* b) {
  // Three equations for two unknowns: a tangent common to both surfaces satisfies them all, so one
  // well-conditioned pair of rows is enough. With Su along x and Sv along z, the x-y pair has
  // determinant 0 and the x-z pair is used. The last pair is taken whatever its determinant, and
  // an exact zero gives a zero direction.
  const double su[3] = {s.Su.x, s.Su.y, s.Su.z}, sv[3] = {s.Sv.x, s.Sv.y, s.Sv.z}, t[3] = {T.x, T.y, T.z};
  const int rows[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int k = 0; k < 3; ++k) {
    const int i = rows[k][0], j = rows[k][1];
    const double det = su[i] * sv[j] - su[j] * sv[i];
    if (std::fabs(det) >= 1e-10 || k == 2) {
      *a = det == 0 ? 0 : (t[i] * sv[j] - t[j] * sv[i]) / det;
      *b = det == 0 ? 0 : (su[i] * t[j] - su[j] * t[i]) / det;
      return;
    }
  }
}

// The contact point on the trace's first surface (0) or the other (1).
ShellSlot& trace_slot(ShellFilletContext& c, int k) { return c.slot[(c.exchanged != c.trace_exchanged) ? 1 - k : k]; }

// drawn[k] remembers the last point of chain k, so each drawn point adds the segment from its
// predecessor. The start point is stored without drawing because it has none.
bool append_point(ShellFilletContext& c, int k, Point3d p, bool draw) {
  if (Obj3D_ChainAddPoint(c.chain[k], p.x, p.y, p.z) != 1) return false;
  if (draw) {
    double x[2] = {c.drawn[k].x, p.x}, y[2] = {c.drawn[k].y, p.y}, z[2] = {c.drawn[k].z, p.z};
    gks_draw_points3d(x, y, z, 2);
  }
  c.drawn[k] = p;
  return true;
}

void evaluate_centres(ShellFilletContext& c) {
  for (ShellSlot& s : c.slot) {
    ToolCentre(c, s);
    ToolCentreDerivs(c, s);
  }
}

bool at_border(const ShellFilletContext& c) {
  for (const ShellSlot& s : c.slot)
    if (s.u <= 0 || s.u >= s.umax || s.v <= 0 || s.v >= s.vmax) return true;
  return false;
}

// A trim exit: the border point appended when the bisection found it.
int finish_at_trim(ShellFilletContext& c) {
  // Esc discards the trace by returning 0. If the corrector fails during the bisection, the points
  // found so far are still returned.
  const int r = BisectTrimExit(c);
  if (r == -1) return 0;
  if (r == 0 && !AppendContactPoints(c)) return 0;
  return c.count;
}

// The corrector once more with the slots exchanged, after a border step
// whose corrector did not converge.
int retry_exchanged(ShellFilletContext& c, double du1, double dv1, double h) {
  // After the exchange du1 and dv1 belong to the second slot. The parameter that moves more is
  // held and the corrector solves for the other.
  c.hold_v2 = !(std::fabs(du1 * h) > std::fabs(dv1 * h));
  ExchangeSlots(c);
  ShellSlot& b = c.slot[1];
  const double u = std::clamp(b.u, 0.0, b.umax), v = std::clamp(b.v, 0.0, b.vmax);
  // A parameter on its border must be the held one, or the corrector would move it off again. The
  // v test comes second and so wins at a corner.
  if (u != b.u || u == 0 || u == b.umax) c.hold_v2 = false;
  b.u = u;
  if (v != b.v || v == 0 || v == b.vmax) c.hold_v2 = true;
  b.v = v;
  switch (CorrectContactPoint(c)) {
    case -1:
      return 0;
    case 0:
      return AppendContactPoints(c) ? c.count : 0;
    case -2:
      return finish_at_trim(c);
    default:
      return c.count;
  }
}

// A step that reached a border: -1 to go on tracing, else the result.
int border_step(ShellFilletContext& c, const double dir[4], double h) {
  bool bounced = false;
  // The count is still 1 on the first step. If the seed lies on a border and this step reaches
  // that same border, the trace set off out of the domain.
  if (c.count < 2) {
    for (const ShellSlot& s : c.slot) {
      if ((s.u >= s.umax && s.start_u >= s.umax) || (s.u <= 0 && s.start_u <= 0) ||
          (s.v >= s.vmax && s.start_v >= s.vmax) || (s.v <= 0 && s.start_v <= 0))
        bounced = true;
    }
  }
  if (bounced) {
    // Back out through the start border: the curve runs the other way.
    c.d = -c.d;
    Params q = params_of(c);
    // The step has already been added, so taking away 1.1 of it lands a tenth of a step on the
    // other side of the start: from u = 0 a step of -0.2 becomes +0.02.
    for (int i = 0; i < 4; ++i) q.p[i] -= dir[i] * h * 1.1;
    set_params(c, q);
  }
  ShellSlot& b = c.slot[1];
  const double u2 = std::clamp(b.u, 0.0, b.umax);
  if (u2 != b.u || u2 == 0 || u2 == b.umax) c.hold_v2 = false;
  b.u = u2;
  const double v2 = std::clamp(b.v, 0.0, b.vmax);
  if (v2 != b.v || v2 == 0 || v2 == b.vmax) c.hold_v2 = true;
  b.v = v2;
  ShellSlot& a = c.slot[0];
  a.u = std::clamp(a.u, 0.0, a.umax);
  a.v = std::clamp(a.v, 0.0, a.vmax);
  switch (CorrectContactPoint(c)) {
    case -1:
      return 0;
    case 0:
      if (!AppendContactPoints(c)) return 0;
      return bounced ? -1 : c.count;
    case -2:
      return finish_at_trim(c);
    default:
      // After a bounce the march goes on even without convergence, since the curve has only just
      // begun. Otherwise the border is the curve's end and the corrector gets one more try with
      // the surfaces exchanged.
      return bounced ? -1 : retry_exchanged(c, dir[0], dir[1], h);
  }
}

double param_distance(double u, double v, double u0, double v0) { return std::hypot(u - u0, v - v0); }

// A step inside both domains: -1 to go on tracing, else the result.
int interior_step(ShellFilletContext& c) {
  // Kept because the corrector changes the parameters even when it fails. In that case the march
  // resumes from the prediction and adds no point.
  const Params predicted = params_of(c);
  switch (CorrectContactPoint(c)) {
    case -1:
      return 0;
    case 0: {
      ShellSlot& first = trace_slot(c, 0);
      ShellSlot& other = trace_slot(c, 1);
      const double dist = len(first.P - c.start_P1);
      // The curve closes when it is nearer to its start than it has been before and the parameters
      // on either surface are within 0.02 of their start values. The count and the largest
      // distance so far keep the first steps, which are also close to the start, from passing as a
      // closure.
      if (c.count > 3 && dist < c.max_dist &&
          (param_distance(first.u, first.v, first.start_u, first.start_v) < 0.02 ||
           param_distance(other.u, other.v, other.start_u, other.start_v) < 0.02)) {
        // The start points replace the computed ones, so the last point appended equals the first
        // exactly.
        first.P = c.start_P1;
        other.P = c.start_P2;
        first.C = c.start_C1;
        c.closed = true;
      }
      if (dist > c.max_dist) c.max_dist = dist;
      if (!AppendContactPoints(c)) return 0;
      return c.closed ? c.count : -1;
    }
    case -2:
      return finish_at_trim(c);
    default:
      set_params(c, predicted);
      return -1;
  }
}

int start_trace(ShellFilletContext& c) {
  c.win_ulo = c.win_vlo = 0;
  c.win_uhi = c.slot[1].umax;
  c.win_vhi = c.slot[1].vmax;
  c.count = 0;
  c.closed = false;
  // Remembers the slot order at the start. trace_slot compares it with the current one, so chain 0
  // keeps receiving points of the same surface after an exchange.
  c.trace_exchanged = c.exchanged;
  EvalContactPair(c);
  evaluate_centres(c);
  for (ShellSlot& s : c.slot) s.start_u = s.u, s.start_v = s.v;
  c.start_P1 = c.slot[0].P;
  c.start_P2 = c.slot[1].P;
  c.start_C1 = c.slot[0].C;
  c.near_parallel = c.coincident = false;
  c.stagnation_mode = 1;
  c.stagnation_limit = 5;
  c.max_dist = 0;
  c.prev_T = {0, 0, 0};
  ++c.count;
  if (!append_point(c, 0, c.slot[0].P, false)) return 0;
  if (c.two_curve && !append_point(c, 1, c.slot[1].P, false)) return 0;
  return 1;
}

}  // namespace

int AppendContactPoints(ShellFilletContext& c) {
  ++c.count;
  if (!append_point(c, 0, trace_slot(c, 0).P, true)) return 0;
  if (c.two_curve && !append_point(c, 1, trace_slot(c, 1).P, true)) return 0;
  return 1;
}

// Chooses the step from how far the normal turns; k is 1 or 2. The first pass probes at 0.01 and
// the second at the step the first one found. The result lies between the minimum and maximum
// trace step, before any cut at a whole parameter value.
double TraceStepLength(const ShellFilletContext& c, int k, double du, double dv) {
  const ShellSlot& s = c.slot[k - 1];
  const double t = global_tolerance();
  const double hmin = MinTraceStep(), hmax = MaxTraceStep();
  double h = 0.01;
  for (int pass = 0; pass < 2; ++pass) {
    double pu = s.u + du * h, pv = s.v + dv * h;
    // A start on a border may point out of the domain, so the first step probes the opposite way
    // instead.
    if (c.count < 2 && (pu < 0 || pu > s.umax || pv < 0 || pv > s.vmax)) pu = s.u - du * h, pv = s.v - dv * h;
    pu = std::clamp(pu, 0.0, s.umax);
    pv = std::clamp(pv, 0.0, s.vmax);
    double P[3], Su[3], Sv[3];
    GeomQuery(s.surface, pu, pv, P, Su, Sv, nullptr, nullptr, nullptr);
    Point3d n = vec3_cross(P3(Su), P3(Sv));
    vec3_normalize(&n);
    const double a = vec3_angle(s.N, vec3_scale(n, s.side));
    if (std::fabs(a) < 0.01) {
      h = hmax;
      continue;
    }
    // Treats the probe as a chord of a circle with radius rho. hc limits the chord's height to
    // about the tolerance, ha the turn to 0.05 radians, and the smaller wins. For h = 0.01, a turn
    // of 0.1 and a tolerance of 0.001, rho is about 0.1, hc about 0.028 and ha 0.005.
    const double rho = h / std::sqrt(2 * (1 - std::cos(a)));
    const double hc = 2 * std::sqrt(2 * std::fabs(rho - t) * t);
    const double ha = 0.05 * h / std::fabs(a);
    h = std::fabs(hc) <= std::fabs(ha) ? hc : ha;
  }
  h = std::max(std::min(h, hmax), hmin);
  if (c.count <= 2) return h;
  // Shortens a step that crosses a whole parameter value so that it ends just past it. From p =
  // 1.7 with dp = 1 and h = 0.5 the step would reach 2.2; it becomes 0.3 + 0.0001.
  auto cut = [&](double p, double dp) {
    const double q = p + dp * h;
    if (std::floor(q) == std::floor(p)) return h;
    if (std::fabs(q - p) <= kZeroLength) return h + 0.0001;
    const double b = q > p ? std::floor(q) : std::floor(p);
    return std::fabs(b - p) * h / std::fabs(q - p) + 0.0001;
  };
  const double hu = cut(s.u, du), hv = cut(s.v, dv);
  return std::fabs(hu) <= std::fabs(hv) ? hu : hv;
}

int BisectTrimExit(ShellFilletContext& c) {
  Params inside{{c.slot[0].prev_u, c.slot[0].prev_v, c.slot[1].prev_u, c.slot[1].prev_v}};
  Params outside = params_of(c);
  Params mid{};
  auto midpoint = [&] {
    for (int i = 0; i < 4; ++i) mid.p[i] = (inside.p[i] + outside.p[i]) / 2;
    set_params(c, mid);
  };
  midpoint();
  for (int tries = 1;; ++tries) {
    const int r = CorrectContactPoint(c);
    if (r == -1 || zor_esc_hit()) return -1;
    if (r == -2)
      outside = params_of(c);
    else if (r == 0)
      inside = params_of(c);
    else
      return r;
    double d2 = 0;
    for (int i = 0; i < 4; ++i) d2 += (inside.p[i] - outside.p[i]) * (inside.p[i] - outside.p[i]);
    if (tries > 100 || d2 <= 1e-6) break;
    midpoint();
  }
  // Only the parameters are reset; the contact points that the caller appends are those of the
  // last corrector run.
  set_params(c, mid);
  return 0;
}

// Returns the number of points, or 0 on Esc or when a point cannot be added. The points themselves
// are left in c.chain.
int TraceContactCurve(ShellFilletContext& c) {
  if (!start_trace(c)) return 0;
  for (int step = 0; step < kMaxSteps; ++step) {
    EvalContactPair(c);
    if (c.coincident) return c.count;
    if (c.near_parallel) {
      // Nearly parallel normals give no dependable tangent, so the last direction is used again.
      // On the first step there is none, and the trace ends with its start point.
      if (c.prev_T.x == 0 && c.prev_T.y == 0 && c.prev_T.z == 0) return c.count;
      c.T = c.prev_T;
    }
    if (zor_esc_hit()) return 0;
    double dir[4];
    parameter_direction(c.slot[0], c.T, &dir[0], &dir[1]);
    parameter_direction(c.slot[1], c.T, &dir[2], &dir[3]);
    const double h1 = TraceStepLength(c, 1, dir[0], dir[1]);
    const double h2 = TraceStepLength(c, 2, dir[2], dir[3]);
    const double h = std::min(std::fabs(h1), std::fabs(h2));
    // BisectTrimExit uses these as its inner end, so they must be saved before the step is added.
    for (ShellSlot& s : c.slot) s.prev_u = s.u, s.prev_v = s.v;
    Params q = params_of(c);
    for (int i = 0; i < 4; ++i) q.p[i] += dir[i] * h;
    set_params(c, q);
    // Compares the second contact's movement along u and v as lengths on the surface, and holds
    // the parameter with the larger share.
    c.hold_v2 = std::fabs(dir[2]) * len(c.slot[1].Su) <= std::fabs(dir[3]) * len(c.slot[1].Sv);
    for (ShellSlot& s : c.slot) {
      for (auto [p, m] : {std::pair<double*, double>{&s.u, s.umax}, {&s.v, s.vmax}}) {
        // Values within 1e-6 of a border are set exactly onto it, so that the comparisons in
        // at_border and border_step recognise them.
        if (std::fabs(*p) < 1e-6) *p = 0;
        if (std::fabs(*p - m) < 1e-6) *p = m;
      }
    }
    const int r = at_border(c) ? border_step(c, dir, h) : interior_step(c);
    if (r >= 0) return r;
    if (zor_esc_hit()) return 0;
    c.prev_T = c.T;
  }
  return c.count;
}

}  // namespace zor::modelling

// Rolls the fillet ball from one start along one direction: every step is
// predicted along the tangent of the contact curves in both parameter
// planes, corrected by the contact solver and accepted only when the
// chords of both contact curves stay within the tolerance; failed steps
// are halved, and the march ends at an edge or trim boundary, back at its
// start, when the ball turns back or when it stops making progress.
#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "model/eval_services.h"
#include "model/gdi_layer.h"
#include "model/obj3d.h"
#include "model/surface_eval.h"
#include "model/trim_boundary.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/fillet_chains.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

// Checked once per iteration in prepare_iteration: a march that has recorded more points than this
// ends with -10, so a ball that neither closes nor leaves cannot fill the chains without end.
constexpr int kMaxPoints = 15000;

// The four parameters in the fixed order u1, v1, u2, v2. param, range_max, branch_start and
// last_inside use the same index order, so a loop over 0 to 3 can mix them freely.
struct Params {
  double p[4] = {0, 0, 0, 0};
};

Params current(const FilletState& f) { return {{f.u1, f.v1, f.u2, f.v2}}; }
void put(FilletState& f, const Params& q) { f.u1 = q.p[0], f.v1 = q.p[1], f.u2 = q.p[2], f.v2 = q.p[3]; }
double range_max(const FilletState& f, int i) {
  const double m[4] = {f.s[0].umax, f.s[0].vmax, f.s[1].umax, f.s[1].vmax};
  return m[i];
}
double* param(FilletState& f, int i) {
  double* p[4] = {&f.u1, &f.v1, &f.u2, &f.v2};
  return p[i];
}
double sq(Point3d a) { return vec3_dot(a, a); }
double sq_uv(double du, double dv) { return du * du + dv * dv; }

// Appends the start triple (and the first points of the kept parameter
// chains) once more: the chain has come back to where it began.
int close_at_start(FilletState& f, const Point3d start[3]) {
  f.P1 = start[0], f.P2 = start[1], f.C1 = start[2];
  ++f.point_count;
  f.closed = 1;
  for (int k = 0; k < 3; ++k)
    if (Obj3D_ChainAddPoint(f.chains[k], start[k].x, start[k].y, start[k].z) != 1) return -6;
  if (f.keep_param_chains)
    for (int k = 3; k < 5; ++k) {
      const PointChain* c = ChainOf(f.chains[k]);
      if (!c || !c->head) return -6;
      const Point3d p = c->head->point;
      if (Obj3D_ChainAddPoint(f.chains[k], p.x, p.y, p.z) != 1) return -6;
    }
  return 0;
}

// limit is a squared parameter distance and one surface near its start is enough: 2.5e-5 means
// 0.005, 0.0004 means 0.02.
bool near_branch_start(const FilletState& f, double limit) {
  const double* b = f.branch_start;
  return sq_uv(f.u1 - b[0], f.v1 - b[1]) < limit || sq_uv(f.u2 - b[2], f.v2 - b[3]) < limit;
}

// (du, dv) with du Su + dv Sv = d, by Cramer's rule in the first pair of
// components whose determinant is not negligible; false when none is.
bool parameter_direction(Point3d d, Point3d Su, Point3d Sv, double* du, double* dv) {
  const double a[3][3] = {{d.x, Su.x, Sv.x}, {d.y, Su.y, Sv.y}, {d.z, Su.z, Sv.z}};
  const int rows[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& r : rows) {
    const double* p = a[r[0]];
    const double* q = a[r[1]];
    const double det = p[1] * q[2] - p[2] * q[1];
    // With Su = (2, 0, 0), Sv = (0, 4, 0) and d = (1, 1, 0) the first pair has determinant 8 and
    // gives du = 4/8 = 0.5, dv = 2/8 = 0.25. The third component is not checked, so a d outside
    // the plane of Su and Sv is matched in two components only.
    if (std::fabs(det) < 1e-10) continue;
    *du = (p[0] * q[2] - p[2] * q[0]) / det;
    *dv = (p[1] * q[0] - p[0] * q[1]) / det;
    return true;
  }
  return false;
}

// Rounding can leave a value a hair off the border. Within 1e-6 it becomes exactly 0 or max, which
// the exact comparisons against the borders rely on.
double snap(double p, double max) {
  if (std::fabs(p) < 1e-6) return 0;
  if (std::fabs(p - max) < 1e-6) return max;
  return p;
}
bool strictly_inside(double u, double v, double umax, double vmax) {
  u = snap(u, umax), v = snap(v, vmax);
  return u > 0 && u < umax && v > 0 && v < vmax;
}

// The state of one march that outlives its iterations.
struct March {
  Point3d start[3];
  // base is the last converged position, from which every trial steps; recorded is the last pair
  // appended to the chains. They differ when a converged pair was skipped because a contact turned
  // back.
  Params base, recorded;
  Point3d ref[2], prev_step[2] = {{0, 0, 0}, {0, 0, 0}};
  double sum[2] = {0, 0};
  // M is the travel needed before the chain may close, c the squared chord tolerance.
  double M = 2, c = 0.0025;
  int stall = 0, same = 0, last_count = -1;
  bool boost = false;
  double floor = 0.05;
  int converged = 1;
  double du[4] = {0, 0, 0, 0};  // du1, dv1, du2, dv2 of the iteration
  bool have_direction = false;
};

// Saved result of one trial: parameters, points, solver result.
struct TrialState {
  Params q;
  Point3d P1, P2, C1;
  int r = 0;
};
TrialState keep(const FilletState& f, int r) { return {current(f), f.P1, f.P2, f.C1, r}; }
// The chains are not rolled back. That is enough because a trial appends to them only when it
// closes the chain, and that ends the march.
void restore(FilletState& f, const TrialState& s) {
  put(f, s.q);
  f.P1 = s.P1, f.P2 = s.P2, f.C1 = s.C1;
}

// Steps shorter than 1e-4 (squared 1e-8) have no reliable direction and never count as turning
// back; this also covers the zero prev_step at the start.
bool turns_back(const March& m, const FilletState& f, int k) {
  const Point3d s = (k ? f.P2 : f.P1) - m.ref[k];
  return sq(m.prev_step[k]) > 1e-8 && sq(s) > 1e-8 && vec3_dot(m.prev_step[k], s) < 0;
}

int start_march(FilletState& f, March& m) {
  const Params entry = current(f);
  gks_set_marker_shape(GetCategoryStyle(kCatPoint));
  gs_set_color(12);
  gs_set_line_type(GetCategoryStyle(kCatPolyline));
  f.u2_low = f.v2_low = 0;
  f.u2_high = f.s[1].umax, f.v2_high = f.s[1].vmax;
  f.point_count = 0;
  const double tol = global_tolerance();
  if (f.two_radius) {
    const double limit = std::min(10 * tol, 0.01);
    // The radius depends on the position, so it is updated until it settles, within ten tolerances
    // but at most 0.01; Esc or 1000 rounds end the loop as well.
    for (int i = 0; i < 1000 && !zor_esc_hit(); ++i) {
      const double before = f.r;
      UpdateTwoRadiusRadius();
      if (std::fabs(f.r - before) <= limit) break;
    }
  }
  EvalContactFrame();
  if (f.two_radius) UpdateTwoRadiusRadius();
  // No contact at the start is not an error: the march returns 0 with nothing recorded.
  if (SolveFilletContact() != 0) {
    if (f.two_radius) {
      put(f, entry);
      EvalContactFrame();
    }
    return 0;
  }
  // Set before the first record, which draws on from these points; otherwise a line would run from
  // the previous chain's end.
  f.drawn[0] = f.P1, f.drawn[1] = f.P2;
  if (!RecordContactStep()) return -6;
  for (int i = 0; i < 4; ++i) f.branch_start[i] = *param(f, i);
  m.start[0] = f.P1, m.start[1] = f.P2, m.start[2] = f.C1;
  m.M = std::max(0.2 * f.working_radius, 2.0);
  // A tolerance of 0.01 squares to 0.0001 and is raised to 0.0025, a deviation of 0.05; a
  // tolerance of 0.1 gives 0.01.
  m.c = std::clamp(tol * tol, 0.0025, 1.0);
  f.normals_parallel = f.points_merged = 0;
  f.edge_trials = f.first_point_edges = 0;
  f.largest_start_distance = 0;
  f.damping_mode = 1;
  f.max_halvings = 5;
  f.travelled = 0;
  m.base = m.recorded = current(f);
  m.ref[0] = f.P1, m.ref[1] = f.P2;
  f.branch_count = f.point_count;
  return 1;
}

// Steps 1 to 11 of an iteration: bookkeeping, the stop tests, the frame
// and the parameter directions. 1 to go on with the trials, else the
// march's result.
int prepare_iteration(FilletState& f, March& m, Params* delta) {
  RestoreFilletOrder();
  const Params now = current(f);
  bool moved = false;
  for (int i = 0; i < 4; ++i) {
    // This is the last step, which extrapolate repeats, so it has to be taken before base moves to
    // the current position below.
    delta->p[i] = now.p[i] - m.base.p[i];
    moved = moved || std::fabs(delta->p[i]) >= 0.0001;
  }
  if (!moved) {
    if (m.stall > 700) return f.point_count;
    ++m.stall;
    if (f.point_count > 2) {
      if (m.stall > 5) m.floor = 0.09, m.boost = true;
      // Beyond two points a standstill counts double, so stall runs 2, 4, 6 and the fourth
      // motionless iteration sees 7: boost then waives the chord test and the least step grows to
      // 0.09.
      ++m.stall;
    }
  } else {
    m.stall = 0, m.boost = false, m.floor = 0.05;
  }
  if (f.point_count > kMaxPoints) return -10;
  // Progress is also judged by the point count: the 42nd iteration in a row without a new point
  // ends the march. Together with kMaxPoints this guarantees that the loop in MarchContactChain
  // ends.
  if (f.point_count == m.last_count) {
    if (m.same > 40) return f.point_count;
    ++m.same;
  } else {
    m.same = 0;
  }
  if (m.converged) {
    m.base = now;
    for (int i = 0; i < 4; ++i) f.last_inside[i] = now.p[i];
  }
  // Sums squared step lengths for each contact and keeps the smaller sum, so both contacts must
  // have moved before closing is considered. Summing stops once M is passed.
  if (f.travelled < m.M + 1e-13) {
    m.sum[0] += sq(f.P1 - m.ref[0]);
    m.sum[1] += sq(f.P2 - m.ref[1]);
    f.travelled = std::min(m.sum[0], m.sum[1]);
  }
  const Point3d s[2] = {f.P1 - m.ref[0], f.P2 - m.ref[1]};
  bool accept[2] = {true, true};
  if (f.point_count > 2)
    for (int k = 0; k < 2; ++k)
      if (turns_back(m, f, k)) {
        // A reversal ends the march only when both steps exceed the chord tolerance. A smaller one
        // is taken as jitter: that contact keeps its old reference point and step direction.
        if (sq(s[0]) > m.c && sq(s[1]) > m.c) return f.point_count;
        accept[k] = false;
      }
  for (int k = 0; k < 2; ++k)
    if (accept[k]) m.prev_step[k] = s[k], m.ref[k] = k ? f.P2 : f.P1;
  m.last_count = f.point_count;
  if (zor_esc_hit()) return -1;
  // Parallel normals give no usable n1 x n2, so the direction from before the evaluation is kept
  // to roll across such a spot.
  const Point3d kept = f.march;
  EvalContactFrame();
  if (f.points_merged) return f.point_count;
  if (f.normals_parallel) {
    if (kept.x == 0 && kept.y == 0 && kept.z == 0) return f.point_count;
    f.march = kept;
  }
  double d[4];
  const bool ok1 = parameter_direction(f.march, f.C1u, f.C1v, &d[0], &d[1]);
  const bool ok2 = parameter_direction(f.march, f.C2u, f.C2v, &d[2], &d[3]);
  if (!ok1 || !ok2) {
    // No direction in a parameter plane (a degenerate frame): the last one
    // stands in, or the march ends where it is.
    if (!m.have_direction) return f.point_count;
  } else {
    for (int i = 0; i < 4; ++i) m.du[i] = d[i] * f.parameter_sign;
    m.have_direction = true;
  }
  // At the first point the sign of the tangent is still open. If the full, unscaled direction
  // leaves either patch it is reversed, and parameter_sign carries the choice into the later
  // iterations.
  if (f.point_count == 1) {
    const bool in1 = strictly_inside(f.u1 + m.du[0], f.v1 + m.du[1], f.s[0].umax, f.s[0].vmax);
    const bool in2 = strictly_inside(f.u2 + m.du[2], f.v2 + m.du[3], f.s[1].umax, f.s[1].vmax);
    if (!in1 || !in2) {
      f.parameter_sign = -f.parameter_sign;
      for (double& x : m.du) x = -x;
    }
  }
  f.du1 = m.du[0], f.dv1 = m.du[1], f.du2 = m.du[2], f.dv2 = m.du[3];
  // Holds the parameter of surface 2 that moves more, weighted by its squared derivative, and lets
  // the solver find the other. With derivative lengths 1 and 2, du2 = 0.3 and dv2 = 0.1 the test
  // is 0.4 >= 0.3, so v2 is held.
  f.hold_v2 = sq(f.C2v) * std::fabs(f.dv2) >= sq(f.C2u) * std::fabs(f.du2) ? 1 : 0;
  return 1;
}

double step_length(FilletState& f, const March& m) {
  double w = 1;
  const double a1 = ContactStepLength(1, &w);
  const double a2 = ContactStepLength(2, &w);
  const double q = std::fabs(a1) < std::fabs(a2) ? std::fabs(a1) : std::fabs(a2);
  const double S = std::sqrt(sq_uv(f.du1 * q, f.dv1 * q) + sq_uv(f.du2 * a2, f.dv2 * a2));
  double h = q * w;
  // Stretches a step that is too short in parameter space: h = 0.01 with S = 0.02, floor 0.05 and
  // w = 1 becomes 0.025. kZeroLength keeps the division defined when S is 0.
  if (S < m.floor) h = h * w * m.floor / std::max(S, kZeroLength);
  return h;
}

void set_trial(FilletState& f, const Params& from, double t) {
  f.u1 = from.p[0] + t * f.du1, f.v1 = from.p[1] + t * f.dv1;
  f.u2 = from.p[2] + t * f.du2, f.v2 = from.p[3] + t * f.dv2;
}

int try_step(FilletState& f, const March& m, double t, int* converged, int* edge) {
  *converged = 0;
  f.perturbed = 0;
  const int r = TryContactStep(t, m.start, converged, edge, m.M);
  // TryContactStep can return with the surfaces still exchanged, after its second solve failed, so
  // the order is put back before the parameters are read.
  RestoreFilletOrder();
  return r;
}

// Step 2 of the trial loop: on a first trial that failed, up to three
// extrapolations of the last step; a converged one is the fallback.
// Returns 0, or a result that ends the march.
int extrapolate(FilletState& f, March& m, const Params& delta, double k, double t, TrialState* fallback,
                bool* have_fallback, int* converged, int* edge, int r) {
  if (*converged) {
    // Only a plain result, the point count, qualifies as a fallback; negative codes do not.
    if (r > 1) *fallback = keep(f, r), *have_fallback = true;
    return 0;
  }
  if (f.point_count == 1) return 0;
  const TrialState first = keep(f, r);
  // With base u1 = 0.4 and a last step of 0.02 the tries start at 0.42, 0.44 and 0.5; the third
  // also adds the predicted step t.
  const double factor[3] = {k, 2 * k, 5 * k};
  int conv = 0, rr = r;
  for (int e = 0; e < 3 && !conv && f.point_count != 1; ++e) {
    Params q;
    for (int i = 0; i < 4; ++i) q.p[i] = m.base.p[i] + factor[e] * delta.p[i];
    put(f, q);
    if (e == 2) set_trial(f, q, t);
    rr = try_step(f, m, t, &conv, edge);
    if (rr == -1 || rr == -6) return rr;
    if (rr == -5) return f.point_count;
  }
  if (conv && rr > 1) *fallback = keep(f, rr), *have_fallback = true;
  restore(f, first);
  *converged = 0;
  return 0;
}

// Appends the converged trial unless a contact turns back; 1 recorded or
// skipped, 0 an append failed.
int record(FilletState& f, March& m, int converged) {
  if (!converged) return 1;
  // A skipped pair still counts as converged, so the next iteration moves base there and the march
  // goes on without a point in the chains.
  if (f.point_count >= 2 && (turns_back(m, f, 0) || turns_back(m, f, 1))) return 1;
  if (!RecordContactStep()) return 0;
  m.recorded = current(f);
  return 1;
}

// The trials of one iteration. 1 to go on with the next iteration, else
// the march's result.
int run_trials(FilletState& f, March& m, const Params& delta) {
  const double h = step_length(f, m);
  double k = 1;
  int edge = 0;
  TrialState fallback;
  bool have_fallback = false;
  for (int trial = 1; trial <= 9; ++trial) {
    const double t = k * h;
    set_trial(f, m.base, t);
    int conv = 0;
    int r = try_step(f, m, t, &conv, &edge);
    if (trial == 1) {
      const int stop = extrapolate(f, m, delta, k, t, &fallback, &have_fallback, &conv, &edge, r);
      if (stop) return stop;
    }
    m.converged = conv;
    if (r == -5) return f.point_count;
    if (r == -4) {
      // A stop without a converged pair is not final before the ninth trial: the step is halved
      // and tried again from base.
      if (!conv) put(f, m.recorded);
      // The march stopped at an edge or trim close to where it began. The wider limit of 0.0004
      // closes such a chain, where TryContactStep asks for 2.5e-5.
      if (f.travelled > m.M && f.point_count > 6 && sq(f.P1 - m.start[0]) < f.largest_start_distance &&
          near_branch_start(f, 0.0004)) {
        f.drawn[0] = m.start[0], f.drawn[1] = m.start[1];
        return close_at_start(f, m.start) ? -6 : f.point_count;
      }
    }
    if (r == -1) return -1;
    if (r == -6) return -6;
    if (!conv && trial != 9) {
      k /= 2;
      continue;
    }
    bool A;
    if (r > 0)
      A = m.boost || f.two_radius ||
          (ChordWithinTolerance(f.s[0], f.u1, f.v1, m.base.p[0], m.base.p[1], f.P1, m.c) &&
           ChordWithinTolerance(f.s[1], f.u2, f.v2, m.base.p[2], m.base.p[3], f.P2, m.c));
    else
      A = m.boost;
    bool take = A;
    if (trial == 9 && !A && have_fallback) {
      restore(f, fallback);
      take = true;
    } else if (trial == 8 && f.point_count != 1) {
      // After seven halvings, at 1/128 of the step, a converged trial is taken although its chords
      // deviate too much, except from the first point.
      take = true;
    }
    if (take || r == -4) {
      if (!record(f, m, m.converged)) return -6;
      return r == -4 ? f.point_count : 1;
    }
    k /= 2;
    // A converged first point that sits on a border: the next iteration starts from it, with
    // nothing recorded.
    if (r == -10 && trial == 7) return 1;
  }
  // Ten trials without an accepted step: the next iteration starts afresh
  // from the last converged position.
  if (!m.converged) put(f, m.base);
  return 1;
}

}  // namespace

// Returns the number of points when the march ended normally, 0 when the start had no contact, -1
// on Esc, -6 when a chain could not grow and -10 beyond kMaxPoints. The chains and the closed flag
// stay in the state record.
int MarchContactChain() {
  FilletState& f = fillet_state();
  March m;
  const int started = start_march(f, m);
  if (started != 1) return started;
  for (;;) {
    Params delta;
    const int go = prepare_iteration(f, m, &delta);
    if (go != 1) return go;
    const int r = run_trials(f, m, delta);
    if (r != 1) return r;
  }
}

int TryContactStep(double t, const Point3d start[3], int* converged, int* edge, double min_travel) {
  FilletState& f = fillet_state();
  *converged = 0;
  f.closed = 0;
  for (int i = 0; i < 4; ++i) *param(f, i) = snap(*param(f, i), range_max(f, i));
  if (f.two_radius) UpdateTwoRadiusRadius();
  // A set edge flag sends the trial through the edge step even when all four parameters lie
  // inside.
  bool inside = !*edge;
  for (int i = 0; i < 4 && inside; ++i) inside = *param(f, i) > 0 && *param(f, i) < range_max(f, i);
  if (inside) {
    const int r = SolveFilletContact();
    if (r == -1) return -1;
    if (r == -2) {
      if (ApproachTrimBoundary() == 0) *converged = 1;
      return -4;
    }
    // A failed solve returns the same value as a good step; only *converged tells them apart, so
    // the caller must read it.
    if (r == 1) return f.point_count;
    *converged = 1;
    const double d = sq(f.P1 - start[0]);
    // Closing needs more than six points, enough travel, a contact closer to the start than the
    // farthest one so far, and parameters within 0.005 of the start. Without the travel test the
    // first short steps could close the chain on themselves.
    if (f.point_count > 6 && d < f.largest_start_distance && f.travelled > min_travel && near_branch_start(f, 2.5e-5)) {
      const Point3d last[2] = {f.drawn[0], f.drawn[1]};
      if (close_at_start(f, start)) return -6;
      for (int k = 0; k < 2; ++k) {
        double x[2] = {last[k].x, start[k].x}, y[2] = {last[k].y, start[k].y}, z[2] = {last[k].z, start[k].z};
        gks_draw_points3d(x, y, z, 2);
        f.drawn[k] = start[k];
      }
      return -5;
    }
    f.largest_start_distance = std::max(f.largest_start_distance, d);
    return f.point_count;
  }
  // Edge step.
  const double dirs[4] = {f.du1, f.dv1, f.du2, f.dv2};
  // The march starts on a border and the first trial goes out through that same border, so the
  // direction is turned round. The edge flag then rules out the retry with exchanged surfaces
  // below.
  if (f.point_count < 2) {
    bool back = false;
    for (int i = 0; i < 4; ++i) {
      const double p = *param(f, i), mx = range_max(f, i), b = f.branch_start[i];
      back = back || (p >= mx && b == mx) || (p <= 0 && b == 0);
    }
    if (back) {
      f.direction = static_cast<short>(-f.direction);
      for (int i = 0; i < 4; ++i) *param(f, i) += f.direction * t * dirs[i];
      *edge = 1;
    }
  }
  // A parameter pushed to its border must stay there, so it becomes the held one and the solver
  // moves the other; in a corner v2 is held. The bounds are read at each call, so after an
  // exchange they are those of the surface then in second place.
  auto clamp_second = [&f]() {
    if (f.u2 <= 0 || f.u2 >= f.s[1].umax) f.u2 = std::clamp(f.u2, 0.0, f.s[1].umax), f.hold_v2 = 0;
    if (f.v2 <= 0 || f.v2 >= f.s[1].vmax) f.v2 = std::clamp(f.v2, 0.0, f.s[1].vmax), f.hold_v2 = 1;
  };
  clamp_second();
  f.u1 = std::clamp(f.u1, 0.0, f.s[0].umax);
  f.v1 = std::clamp(f.v1, 0.0, f.s[0].vmax);
  if (f.two_radius) UpdateTwoRadiusRadius();
  int r = SolveFilletContact();
  if (r == -1) return -1;
  if (r == 0) {
    *converged = 1;
  } else if (r == -2) {
    if (ApproachTrimBoundary() == 0) {
      *converged = 1;
      return -4;
    }
  } else if (r == 1 && !*edge) {
    // The solver can hold only a parameter of the second surface. Exchanging the two lets the
    // border parameter of the first one be held instead, and success must exchange them back
    // before the border tests.
    f.hold_v2 = std::fabs(f.dv1 * t) >= std::fabs(f.du1 * t) ? 1 : 0;
    ExchangeFilletSurfaces();
    clamp_second();
    if (f.two_radius) UpdateTwoRadiusRadius();
    r = SolveFilletContact();
    if (r == -1) return -1;
    if (r == 0) {
      ExchangeFilletSurfaces();
      *converged = 1;
    } else if (r == -2) {
      if (ApproachTrimBoundary() == 0) *converged = 1;
      ExchangeFilletSurfaces();
      return -4;
    }
  }
  *edge = 0;
  if (r == 0) *converged = 1;
  if (f.edge_trials++ > 1000) return -4;
  if (r != 0) return -10;
  auto on_bound = [](double p, double mx) { return std::fabs(p) < 0.0001 || std::fabs(p - mx) < 0.0001; };
  const bool B1 = on_bound(f.u1, f.s[0].umax) || on_bound(f.v1, f.s[0].vmax);
  const bool B2 = on_bound(f.u2, f.s[1].umax) || on_bound(f.v2, f.s[1].vmax);
  if (!B1 && !B2) return f.point_count;
  *converged = 1;
  if (f.point_count > 1) {
    // On a border the ball may still roll along the edge, so the march ends only when its tangent
    // leads across it. Surface 1 decides when both contacts lie on a border.
    if (B1) return LeavesThroughEdge(f.s[0].surface, f.u1, f.v1) ? -4 : f.point_count;
    return LeavesThroughEdge(f.s[1].surface, f.u2, f.v2) ? -4 : f.point_count;
  }
  // The first point often lies on a border by itself, so up to 30 such results ask for a shorter
  // step before the march is given up.
  return f.first_point_edges++ < 30 ? -10 : -4;
}

int LeavesThroughEdge(const SurfaceData* s, double u, double v) {
  const FilletState& f = fillet_state();
  const double tol = global_tolerance();
  const double e = std::max(tol * tol, 9e-8) * 0.999;
  double P[3], Su[3], Sv[3];
  GeomQuery(s, u, v, P, Su, Sv, nullptr, nullptr, nullptr);
  const Point3d T = vec3_cross(f.n1, f.n2), su = P3(Su), sv = P3(Sv);
  const double tt = sq(T);
  // a and b are squared cosines between the tangent and the u and v directions. For T = (1, 2, 0)
  // with Su along x and Sv along y they are 0.2 and 0.8: the curve runs mainly in v, so only a v
  // border can be crossed.
  const double a = tt * sq(su) > 0 ? vec3_dot(T, su) * vec3_dot(T, su) / (sq(su) * tt) : 0;
  const double b = tt * sq(sv) > 0 ? vec3_dot(T, sv) * vec3_dot(T, sv) / (sq(sv) * tt) : 0;
  if (a <= b) {
    if (!(std::fabs(v - s->v_range) < 0.0001 || std::fabs(v) < 0.0001)) return 0;
  } else if (!(std::fabs(u - s->u_range) < 0.0001 || std::fabs(u) < 0.0001)) {
    return 0;
  }
  double bu = u, bv = v, d2 = 0;
  // Being at the parameter border is not enough: the point must also lie within about the
  // tolerance of the surface's boundary, compared as squared distances.
  return SurfaceBoundaryNearest(s, P, &bu, &bv, &d2) >= 0 && d2 < e ? 1 : 0;
}

int ChordWithinTolerance(const FilletSurface& s, double uA, double vA, double uB, double vB, Point3d PA,
                         double limit) {
  const double um = (uA + uB) / 2, vm = (vA + vB) / 2;
  // A midpoint outside the patch cannot be evaluated there, so the step counts as too long.
  if (um < 0 || um > s.umax || vm < 0 || vm > s.vmax) return 0;
  double PB[3], Pm[3];
  GeomQuery(s.surface, uB, vB, PB, nullptr, nullptr, nullptr, nullptr, nullptr);
  GeomQuery(s.surface, um, vm, Pm, nullptr, nullptr, nullptr, nullptr, nullptr);
  const FilletState& f = fillet_state();
  // With radius_step at 0.05 this adds 0.0025, so a limit of 0.0025 doubles and the permitted
  // deviation grows from 0.05 to about 0.07.
  if (f.perturbed) limit += f.radius_step * f.radius_step;
  return sq(0.5 * (PA + P3(PB)) - P3(Pm)) < limit ? 1 : 0;
}

}  // namespace zor::modelling

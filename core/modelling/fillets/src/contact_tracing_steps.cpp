// The steps the contact chain marching takes around the contact solver:
// the frame at the current pair, the predictor step length, recording an
// accepted pair and the approach to a trim boundary.
#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/surface_eval.h"
#include "model/surface_param.h"
#include "model/trim_inside.h"
#include "model/views.h"
#include "model/vec3.h"
#include "modelling/fillet_state.h"
#include "modelling/shell_fillet.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

// The unit normal Su x Sv, flipped only when side is -1; any other side value keeps it as it is.
Point3d oriented_normal(int side, const double Su[3], const double Sv[3]) {
  Point3d n = vec3_cross(P3(Su), P3(Sv));
  vec3_normalize(&n);
  return side == -1 ? vec3_scale(n, -1) : n;
}

// Compares by magnitude but returns the signed value; on a tie a wins.
double smaller(double a, double b) { return std::fabs(b) < std::fabs(a) ? b : a; }

// The step cut so that the parameter p moving by dp per unit stops just
// beyond the border of its cell (s when it stays in the cell).
double patch_candidate(double p, double dp, double s) {
  // With p = 1.4, dp = 0.5 and s = 2, q is 2.4 and the border is 2, so the step becomes 0.6 * 2 /
  // 1.0 + 0.0001 = 1.2001. The added 0.0001 carries p over the border, so the next step starts in
  // the new cell instead of stalling on it.
  const double q = p + dp * s;
  if (std::floor(q) == std::floor(p)) return s;
  if (std::fabs(q - p) < kZeroLength) return s + 0.0001;
  const double b = q > p ? std::floor(q) : std::floor(p);
  return std::fabs(b - p) * s / std::fabs(q - p) + 0.0001;
}

// The slow-down candidate of radius j near its section.
double section_candidate(double w, double R, double m, double s, double otherwise) {
  const double h = std::max(m, R / 3), l = std::min(m, R / 3);
  if (w >= h) return otherwise;
  if (w < l || h - l < kZeroLength) return 0.05 * s;
  // A straight ramp from 0.05 s at w = l up to 0.5 s at w = h. With R = 6, m = 0.5 and s = 1 the
  // limits are h = 2 and l = 0.5, k is 0.3, and w = 1.25 gives 0.275.
  const double k = 0.45 * s / (h - l);
  return k * w + (0.5 * s - k * h);
}

// Sets the strict trim test and a lowered tolerance for one bisection and
// puts both back on every exit.
class StrictTrimScope {
 public:
  explicit StrictTrimScope(FilletState& f) : f_(f), tol_(0.7 * global_tolerance()) { f_.strict_trim = 1; }
  // The flag goes to 0, not to its earlier value, so one scope must not be opened inside another.
  ~StrictTrimScope() { f_.strict_trim = 0; }

 private:
  FilletState& f_;
  ToleranceScope tol_;
};

void put_params(FilletState& f, const double p[4]) { f.u1 = p[0], f.v1 = p[1], f.u2 = p[2], f.v2 = p[3]; }
void get_params(const FilletState& f, double p[4]) { p[0] = f.u1, p[1] = f.v1, p[2] = f.u2, p[3] = f.v2; }

Point3d surface_point(const FilletSurface& s, double u, double v) {
  double p[3];
  GeomQuery(s.surface, u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
  return P3(p);
}

}  // namespace

void EvalContactFrame() {
  FilletState& f = fillet_state();
  f.march = {0, 0, 0};
  double p[3], su[3], sv[3];
  GeomQuery(f.s[0].surface, f.u1, f.v1, p, su, sv, nullptr, nullptr, nullptr);
  f.P1 = f.C1 = P3(p), f.C1u = P3(su), f.C1v = P3(sv);
  f.n1 = oriented_normal(f.s[0].side, su, sv);
  GeomQuery(f.s[1].surface, f.u2, f.v2, p, su, sv, nullptr, nullptr, nullptr);
  f.P2 = f.C2 = P3(p), f.C2u = P3(su), f.C2v = P3(sv);
  f.n2 = oriented_normal(f.s[1].side, su, sv);
  Point3d T = vec3_cross(f.n1, f.n2);
  // The cross product of two unit normals has the sine of their angle as its length, so 0.02 is a
  // little over one degree. This has to be read before T is normalised below. The flag is only
  // raised here, never lowered.
  if (len(T) < 0.02) f.normals_parallel = 1;
  const double d = len(f.P1 - f.P2), t = global_tolerance();
  if (f.merge_test == 1 && d < 2 * t && d < 0.2) f.points_merged = 1;
  vec3_normalize(&T);
  f.T = T;
  f.march = vec3_scale(T, f.direction);
}

// Needs the normals from EvalContactFrame and the parameter speeds du, dv already in the state. It
// probes the surface ahead, estimates the bending from the turn of the normal and derives a step
// from it; the second pass repeats this with the first result as the probe length. ratio may be
// null and is written only for two-radius fillets.
double ContactStepLength(int which, double* ratio) {
  FilletState& f = fillet_state();
  const FilletSurface& sf = f.s[which == 2 ? 1 : 0];
  const double u = which == 2 ? f.u2 : f.u1, v = which == 2 ? f.v2 : f.v1;
  const double du = which == 2 ? f.du2 : f.du1, dv = which == 2 ? f.dv2 : f.dv1;
  const Point3d nk = which == 2 ? f.n2 : f.n1;
  const double L = MaxTraceStep(), m = MinTraceStep(), t = global_tolerance();
  double s = 0.01;
  for (int pass = 0; pass < 2; ++pass) {
    double tu = u + du * s, tv = v + dv * s;
    // Near the start the probe may leave the surface; looking backwards then still measures a real
    // turn, where clamping alone could shrink the probe to nothing.
    if (f.point_count < 2 && (tu < 0 || tu > sf.umax || tv < 0 || tv > sf.vmax)) tu = u - du * s, tv = v - dv * s;
    tu = std::clamp(tu, 0.0, sf.umax);
    tv = std::clamp(tv, 0.0, sf.vmax);
    double p[3], su[3], sv[3];
    GeomQuery(sf.surface, tu, tv, p, su, sv, nullptr, nullptr, nullptr);
    const double a = vec3_angle(nk, oriented_normal(sf.side, su, sv));
    if (std::fabs(a) < 0.01) {
      s = L;
      continue;
    }
    // q is the bending radius, the step divided by the chord between the two unit normals. c is
    // about the chord that sags by the tolerance t, and e the step that turns the normal by 0.05
    // radians. For s = 0.01, a = 0.02 and t = 0.01, q is about 0.5, c about 0.198 and e 0.025, so
    // e is taken.
    const double q = s / std::sqrt(2 * (1 - std::cos(a)));
    const double c = 2 * std::sqrt(2 * t * std::fabs(q - t));
    const double e = 0.05 * s / std::fabs(a);
    s = std::fabs(e) < std::fabs(c) ? e : c;
  }
  s = std::max(std::min(s, L), m);
  double hu = s, hv = s;
  if (f.point_count > 2) {
    // These cuts come after the limit to the minimum step, so a step ending at a cell border may
    // be shorter than m.
    hu = patch_candidate(u, du, s);
    hv = patch_candidate(v, dv, s);
    s = smaller(hu, hv);
  }
  if (!f.two_radius) return s;
  s = std::max(s, 1e-5);
  const double c1 = section_candidate(f.w1, f.R1, m, s, hu);
  const double c2 = section_candidate(f.w2, f.R2, m, s, hv);
  // The slow-down near a section is handed back as a factor only; the returned step is not reduced
  // by it.
  if (ratio) *ratio = smaller(c1, c2) / s;
  return s;
}

int RecordContactStep() {
  FilletState& f = fillet_state();
  // Counted before the chains are extended, so after a failed add the count is one ahead of at
  // least one chain.
  ++f.point_count;
  const Point3d pts[3] = {f.P1, f.P2, f.C1};
  for (int k = 0; k < 3; ++k)
    if (Obj3D_ChainAddPoint(f.chains[k], pts[k].x, pts[k].y, pts[k].z) != 1) return 0;
  if (f.keep_param_chains) {
    if (Obj3D_ChainAddPoint(f.chains[3], f.u1, f.v1, 0) != 1) return 0;
    if (Obj3D_ChainAddPoint(f.chains[4], f.u2, f.v2, 0) != 1) return 0;
  }
  // Each segment starts at the point drawn last, so drawn must hold the start point before the
  // first call.
  for (int k = 0; k < 2; ++k) {
    double x[2] = {f.drawn[k].x, pts[k].x}, y[2] = {f.drawn[k].y, pts[k].y}, z[2] = {f.drawn[k].z, pts[k].z};
    gks_draw_points3d(x, y, z, 2);
    f.drawn[k] = pts[k];
  }
  return 1;
}

// Bisects between the last parameters inside both trims and the current ones outside. Returns 0
// with the inside parameters in the state when the bracket is short enough or Esc was hit, 1 when
// there is no valid inside point or the rounds run out, and otherwise the solver's own code.
int ApproachTrimBoundary() {
  FilletState& f = fillet_state();
  const double* last = f.last_inside;
  if (!IsUVInsideTrim(last[0], last[1], f.s[0].surface) || !IsUVInsideTrim(last[2], last[3], f.s[1].surface))
    return 1;
  // Taken before the scope below lowers the tolerance, otherwise the factor 0.7 would count twice.
  // A tolerance of 0.01 gives 0.007, one of 0.02 is capped at 0.009.
  const double e = std::min(0.7 * global_tolerance(), 0.009);
  StrictTrimScope scope(f);
  double I[4], O[4], M[4];
  for (int i = 0; i < 4; ++i) I[i] = last[i];
  get_params(f, O);
  for (int i = 0; i < 4; ++i) M[i] = (I[i] + O[i]) / 2;
  for (int round = 0; round < 100; ++round) {
    put_params(f, M);
    const int r = SolveFilletContact();
    if (zor_esc_hit()) return put_params(f, I), 0;
    if (r == -2)
      get_params(f, O);
    else if (r == 0)
      get_params(f, I);
    else
      return r;
    for (int i = 0; i < 4; ++i) M[i] = (I[i] + O[i]) / 2;
    // The gap is measured in space, because equal parameter distances can mean very different
    // lengths on different surfaces.
    if (f.outside1 && len(surface_point(f.s[0], I[0], I[1]) - surface_point(f.s[0], O[0], O[1])) < e)
      return put_params(f, I), 0;
    if (f.outside2 && len(surface_point(f.s[1], I[2], I[3]) - surface_point(f.s[1], O[2], O[3])) < e)
      return put_params(f, I), 0;
  }
  return 1;
}

}  // namespace zor::modelling

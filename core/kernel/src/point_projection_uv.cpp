// The kernel's local Newton projection of a point onto a model surface.
#include "kernel/point_projection_uv.h"

#include <algorithm>
#include <cmath>

#include "kernel/giassert.h"

namespace {

constexpr const char* gi_assert_unit = "PROJPNT";
// One threshold serves for parameter steps, for the gain in distance and for near-zero
// determinants and squared derivatives.
constexpr double kEps = 1.1920928955078125e-07;
constexpr int kIterations = 20;
// From this iteration on the single-axis steps run even if the Newton step still gains.
constexpr int kForcedAxisSteps = 11;
constexpr double kSuccessDistance = 1.0;

// Kept per thread and cleared on each return from ProjectPointToSurfaceUV, so a request lasts for
// one projection.
thread_local int t_fallback_request = 0;

struct V3 {
  double x, y, z;
};
V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(const V3& a) { return std::sqrt(dot(a, a)); }
V3 v3(const double* p) { return {p[0], p[1], p[2]}; }

bool in_range(double x, double end) { return x >= 0 && x <= end; }

void check_uv(const SurfaceData* s, double u, double v) {
  GI_CHECK(in_range(u, gi::record_u_end(s)), "invalid u");
  GI_CHECK(in_range(v, gi::record_v_end(s)), "invalid v");
}

// Clamps first, so a parameter that rounding pushed slightly past the edge is still evaluated on
// the surface.
V3 point_at(const SurfaceData* s, double u, double v) {
  double p[3] = {0, 0, 0};
  gi::record_eval(s, std::clamp(u, 0.0, gi::record_u_end(s)), std::clamp(v, 0.0, gi::record_v_end(s)), p);
  return v3(p);
}

double distance_at(const SurfaceData* s, const double P[3], double u, double v) {
  return length(v3(P) - point_at(s, u, v));
}

// The Newton step for the squared distance at (u, v); false when its
// matrix is singular.
bool newton_step(const SurfaceData* s, const double P[3], double u, double v, double* du, double* dv) {
  double S[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
  ProjEvalSurface(s, u, v, S, Su, Sv, Suu, Svv, Suv);
  const V3 e = v3(S) - v3(P), su = v3(Su), sv = v3(Sv);
  // The matrix holds the second derivatives of half the squared distance, including the curvature
  // terms with e; g1 and g2 are its gradient.
  const double a11 = dot(e, v3(Suu)) + dot(su, su), a12 = dot(e, v3(Suv)) + dot(su, sv);
  const double a22 = dot(e, v3(Svv)) + dot(sv, sv);
  const double g1 = dot(e, su), g2 = dot(e, sv);
  // The 2 by 2 system is solved by Cramer's rule. On a flat surface S = (u, v, 0) the matrix is
  // the identity, so from (1, 1) towards (3, 2) the step is (2, 1) and arrives at once.
  const double det = a22 * a11 - a12 * a12;
  if (std::fabs(det) < kEps) return false;
  *du = (a22 * -g1 + g2 * a12) / det;
  *dv = (-g2 * a11 + a12 * g1) / det;
  return true;
}

// State of one projection: the current parameters, the distance there and the proposed step. The
// steps change it through ProjTryStep, which accepts a move only when the distance shrinks.
struct Search {
  const SurfaceData* s;
  const double* P;
  double u, v, d;
  double du = 0, dv = 0;  // the step last proposed

  // Clamping has to come first, because ProjTryStep expects a step that ends inside the surface.
  void clamp_and_try() {
    ProjClampStep(s, u, v, &du, &dv);
    ProjTryStep(s, P, &u, &v, &d, du, dv);
  }
  // The global engine from the start parameters, once the search stalls
  // on the first point of a curve projection.
  void global_fallback(double u_in, double v_in) {
    const gi::SurfaceRecordCalls& calls = gi::surface_record_calls();
    // The engine works on copies, so a nonzero result leaves the search where it was.
    double fu = u_in, fv = v_in;
    if (!calls.project || calls.project(s, P, &fu, &fv, t_fallback_request, 0) != 0) return;
    u = fu, v = fv;
    clamp_and_try();
  }
  // Moves along one parameter alone, which can still gain where the combined step does not.
  void axis_step(bool along_u) {
    double gu = 0, gv = 0;
    if (!ProjGradientStep(s, P, u, v, &gu, &gv)) return;
    du = along_u ? gu : 0;
    dv = along_u ? 0 : gv;
    clamp_and_try();
  }
};

}  // namespace

extern "C" {

void SetProjectionFallbackRequest(int value) { t_fallback_request = value; }
int ProjectionFallbackRequest() { return t_fallback_request; }

// Higher derivatives depend on the lower ones being requested: without Su no derivative is
// computed, and without Suu neither Svv nor Suv.
void ProjEvalSurface(const SurfaceData* surface, double u, double v, double S[3], double Su[3], double Sv[3],
                     double Suu[3], double Svv[3], double Suv[3]) {
  gi::record_eval(surface, std::clamp(u, 0.0, gi::record_u_end(surface)),
                  std::clamp(v, 0.0, gi::record_v_end(surface)), S, Su, Su ? Sv : nullptr,
                  Su ? Suu : nullptr, Su && Suu ? Svv : nullptr, Su && Suu ? Suv : nullptr);
}

// Improves the start parameters until no kind of step gains anything. Returns 1 only if the search
// came to rest within kSuccessDistance; a search that uses up its iterations returns 0 but still
// writes the best parameters it reached.
int ProjectPointToSurfaceUV(const SurfaceData* surface, const double P[3], double u_in, double v_in, double* u,
                            double* v) {
  GI_CHECK(surface && P, "zero ptr");
  if (surface) check_uv(surface, u_in, v_in);
  GI_CHECK(u && v, "zero ptr");
  if (!surface || !P || !u || !v) {
    t_fallback_request = 0;
    return 0;
  }
  const double ue = gi::record_u_end(surface), ve = gi::record_v_end(surface);
  Search s{surface, P, std::clamp(u_in, 0.0, ue), std::clamp(v_in, 0.0, ve), 0};
  s.d = distance_at(surface, P, s.u, s.v);
  bool stalled = false;
  for (int i = 0; i < kIterations; ++i) {
    // The gain of the whole iteration is measured against this value, so each later attempt runs
    // only if the earlier ones gained less than kEps, until kForcedAxisSteps is reached.
    const double d_prev = s.d;
    check_uv(surface, s.u, s.v);
    if (newton_step(surface, P, s.u, s.v, &s.du, &s.dv)) s.clamp_and_try();
    if (t_fallback_request && (d_prev - s.d < kEps || i == kForcedAxisSteps)) s.global_fallback(u_in, v_in);
    if (d_prev - s.d < kEps || i >= kForcedAxisSteps) s.axis_step(true);
    if (d_prev - s.d < kEps || i >= kForcedAxisSteps) s.axis_step(false);
    // The Newton step and both axis steps failed to gain, which is taken as convergence.
    if (d_prev - s.d < kEps) {
      stalled = true;
      break;
    }
  }
  *u = s.u;
  *v = s.v;
  t_fallback_request = 0;
  return stalled && s.d <= kSuccessDistance ? 1 : 0;
}

// Shortens a step in place so that it goes at most just past the neighbouring bounds in u and v
// and ends inside the surface.
void ProjClampStep(const SurfaceData* surface, double u, double v, double* du, double* dv) {
  GI_CHECK(surface, "zero ptr");
  if (surface) check_uv(surface, u, v);
  GI_CHECK(du && dv, "zero ptr");
  if (!surface || !du || !dv) return;
  const double u_hi = gi::record_next_u(surface, u), u_lo = gi::record_prev_u(surface, u);
  const double v_hi = gi::record_next_v(surface, v), v_lo = gi::record_prev_v(surface, v);
  double cu = *du, cv = *dv;
  // The extra kEps carries the point over the bound, so the next step starts on its far side. With
  // u = 0.9, u_hi = 1 and du = 0.5 the step becomes 0.1 + kEps.
  if (u + *du > u_hi)
    cu = u_hi - u + kEps;
  else if (u + *du < u_lo)
    cu = u_lo - u - kEps;
  if (v + *dv > v_hi)
    cv = v_hi - v + kEps;
  else if (v + *dv < v_lo)
    cv = v_lo - v - kEps;
  if (*du != 0 && *dv != 0) {
    // Both cut by the same ratio, so the direction stays.
    const double ru = cu / *du, rv = cv / *dv;
    // The smaller ratio wins: if du = 0.5 is cut to 0.1 and dv = 0.2 is not cut, the ratios are
    // 0.2 and 1, and dv becomes 0.04.
    if (rv <= ru)
      cu = cv * *du / *dv;
    else
      cv = cu * *dv / *du;
  }
  // The outer range is applied last and for each axis alone. It also takes away the kEps added at
  // the surface edge, and may turn the direction there.
  const double ue = gi::record_u_end(surface), ve = gi::record_v_end(surface);
  if (u + cu < 0)
    cu = -u;
  else if (u + cu > ue)
    cu = ue - u;
  if (v + cv < 0)
    cv = -v;
  else if (v + cv > ve)
    cv = ve - v;
  *du = cu;
  *dv = cv;
}

void ProjTryStep(const SurfaceData* surface, const double P[3], double* u, double* v, double* d, double du,
                 double dv) {
  GI_CHECK(surface && P && u && v && d, "zero ptr");
  if (!surface || !P || !u || !v || !d) return;
  const double ue = gi::record_u_end(surface), ve = gi::record_v_end(surface);
  check_uv(surface, *u, *v);
  GI_CHECK(in_range(*u + du, ue), "invalid u");
  GI_CHECK(in_range(*v + dv, ve), "invalid v");
  // Tries the full step, then a half, a quarter and an eighth of it. If none gains at least kEps,
  // the parameters and the distance stay as they were.
  for (int tries = 0; tries < 4; ++tries) {
    // A step halved to nothing is not worth evaluating.
    if (std::fabs(du) < kEps && std::fabs(dv) < kEps) return;
    const double d_new = distance_at(surface, P, *u + du, *v + dv);
    if (*d - d_new >= kEps) {
      *u = std::clamp(*u + du, 0.0, ue);
      *v = std::clamp(*v + dv, 0.0, ve);
      *d = d_new;
      return;
    }
    du *= 0.5;
    dv *= 0.5;
  }
}

// Gives the step to the foot of P on each tangent line, treating u and v as independent. With Su =
// (2, 0, 0) and a difference of (1, 0, 0), du is 2 / 4 = 0.5.
int ProjGradientStep(const SurfaceData* surface, const double P[3], double u, double v, double* du, double* dv) {
  GI_CHECK(surface && P, "zero ptr");
  if (surface) check_uv(surface, u, v);
  GI_CHECK(du && dv, "zero ptr");
  if (!surface || !P || !du || !dv) return 0;
  double S[3], Su[3], Sv[3];
  ProjEvalSurface(surface, u, v, S, Su, Sv, nullptr, nullptr, nullptr);
  const V3 e = v3(P) - v3(S), su = v3(Su), sv = v3(Sv);
  const double a = dot(su, su), b = dot(sv, sv);
  // With both tangents vanished there is no direction to go. If just one has vanished, its step is
  // 0 and the other is still used.
  if (std::fabs(a) < kEps && std::fabs(b) < kEps) return 0;
  *du = std::fabs(a) < kEps ? 0 : dot(e, su) / a;
  *dv = std::fabs(b) < kEps ? 0 : dot(e, sv) / b;
  return 1;
}

}  // extern "C"

/*
 * Turns a straight segment in a surface's (u, v) plane into a 3D curve entity.
 * SurfaceUVSegmentCurve picks the form: when neither end lies on a corner of the parameter domain,
 * a single line joins the two surface points; with a corner end, follow_segment samples the
 * surface along the segment into a temporary chain and converts that to a polyline. Both routes
 * update the extent of the entity they return, and both can return null. MakeCurvePointRecord
 * stands apart and evaluates a curve at one parameter.
 */
#include "model/surface_uv_segment.h"

#include <algorithm>
#include <cmath>

#include "base/shell_state.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/surface_eval.h"

namespace {

constexpr double kEps = 1.1920928955078125e-7;

double sign_of(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }
double norm(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// The product vanishes at either end of a range, so one test covers both: with u_range = 2, u = 0
// and u = 2 both give 0.
bool is_corner(const SurfaceData* s, double u, double v) {
  return std::fabs((u - s->u_range) * u) < kEps && std::fabs((v - s->v_range) * v) < kEps;
}

void surface_point(const SurfaceData* s, double u, double v, double P[3]) {
  SurfacePointRecord r{};
  EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
  std::copy(r.S, r.S + 3, P);
}

// The parameter segment walked on the surface: each step advances the
// parameter that covers more of the surface by sqrt(tol / max(|S''|, 10))
// and the other in proportion; points closer than kEps are not repeated.
Obj3D* follow_segment(const SurfaceData* s, double ua, double va, double ub, double vb) {
  const double du = ub - ua, dv = vb - va;
  const double su = sign_of(du), sv = sign_of(dv);
  if (std::fabs(du) < kEps && std::fabs(dv) < kEps) return nullptr;
  double tol = 0.05;
  ZorGetTolerance(&tol);
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  bool appended = false, ok = true;
  double u = ua, v = va;
  do {
    if ((v - va) * (v - vb) > 0) break;
    SurfacePointRecord r{};
    EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
    // Compares |Su|·|du| with |Sv|·|dv| in divided form. Choosing v implies that dv is not 0,
    // which the division by dv below relies on.
    const bool step_v = std::fabs(du) < kEps || norm(r.Su) / std::max(norm(r.Sv), kEps) < std::fabs(dv / du);
    double u2, v2;
    bool last = false;
    if (step_v) {
      const double d = sv * std::sqrt(tol / std::max(norm(r.Svv), 10.0));
      v2 = v + d;
      if ((v2 - va) * (v2 - vb) > 0 || std::fabs(v2 - vb) < kEps) v2 = vb, last = true;
      u2 = u + d * (du / dv);
      if ((u2 - ua) * (u2 - ub) > 0) u2 = ub;
    } else {
      const double d = su * std::sqrt(tol / std::max(norm(r.Suu), 10.0));
      u2 = u + d;
      if ((u2 - ua) * (u2 - ub) > 0 || std::fabs(u2 - ub) < kEps) u2 = ub, last = true;
      v2 = std::fabs(du) < kEps ? v : v + d * (dv / du);
      if ((v2 - va) * (v2 - vb) > 0) v2 = vb;
    }
    double P2[3];
    surface_point(s, u2, v2, P2);
    const double gap[3] = {P2[0] - r.S[0], P2[1] - r.S[1], P2[2] - r.S[2]};
    if (norm(gap) >= kEps) {
      // The start point goes in with the first step that moves, so a segment collapsed to one
      // surface point leaves the chain empty and yields null.
      if (!appended) ok = Obj3D_ChainAddPoint(chain, r.S[0], r.S[1], r.S[2]) == 1;
      appended = true;
      ok = ok && Obj3D_ChainAddPoint(chain, P2[0], P2[1], P2[2]) == 1;
    }
    if (!ok || last) break;
    u = u2;
    v = v2;
  } while ((u - ua) * (u - ub) <= 0);
  Obj3D* poly = ok && appended ? Obj3D_ChainToPolyline(chain) : nullptr;
  Obj3D_Delete(chain);
  if (poly) Obj3D_UpdateExtent(poly);
  return poly;
}

}  // namespace

extern "C" {

// The record keeps t as given while the curve is evaluated at the clamped value: t = 1.2 is stored
// next to the point at 1.
CurvePointRecord MakeCurvePointRecord(Obj3D* curve, double t) {
  CurvePointRecord r{t, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  double d2[3];
  Obj3D_EvalPoint(curve, std::clamp(t, 0.0, 1.0), r.P, r.D1, d2);
  return r;
}

Obj3D* SurfaceUVSegmentCurve(Obj3D* surface, double ua, double va, double ub, double vb) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return nullptr;
  if (!is_corner(s, ua, va) && !is_corner(s, ub, vb)) {
    double a[3], b[3];
    surface_point(s, ua, va, a);
    surface_point(s, ub, vb, b);
    Obj3D* line = Obj3D_CreateLine(a, b);
    if (line) Obj3D_UpdateExtent(line);
    return line;
  }
  return follow_segment(s, ua, va, ub, vb);
}

}  // extern "C"

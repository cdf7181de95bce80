/*
 * Builds the moves around the cut points: lead-in, lead-out, and the links that follow a curved
 * surface between two neighbouring cuts. Every record goes to the tail of the caller's list, so
 * the calls must come in the order the tool moves. Functions that append return 0, or 3 when a
 * record could not be added; those added before that stay in the list, which the caller owns.
 */
#include "fiveaxis/path5x_moves.h"

#include <cmath>

#include "base/shell_state.h"
#include "fiveaxis/surface_closure.h"
#include "kernel/xform3.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"

namespace zor::fiveaxis {
namespace {

// The unit vector along v; v itself when it has no length.
Vector3 unit(const Vector3& v) {
  const double n = v.length();
  return n > 0 ? scale3(1.0 / n, v) : v;
}

int append(Path5xPoint** head, const Vector3& p, const Vector3& axis, int code) {
  Path5xPoint r{};
  r.x = p.x(), r.y = p.y(), r.z = p.z();
  r.i = axis.x(), r.j = axis.y(), r.k = axis.z();
  r.code = code;
  r.kind = 1;
  return Path5xPoint_Append(head, &r) == 0 ? 0 : 3;
}

// Where the lead move meets the part's neighbourhood: P moved along the
// lead frame D (towards the path), F (sideways), G (up the axis).
Vector3 lead_point(const Vector3& P, const Vector3& D, const Vector3& F, const Vector3& G, const LeadMove& m) {
  // Mode 0 offsets along the lead frame, and a mode other than 0 or 1 along the model's axes.
  if (m.mode == 0) return P + scale3(m.d1, D) + scale3(m.d2, F) + scale3(m.d3, G);
  if (m.mode != 1) return P + Vector3(m.d1, m.d2, m.d3);
  // The sign makes both leads lie off the end of the path. With P at the origin, D = (1,0,0), d1 =
  // 5 and no angles, the lead-in point is (-5,0,0) and the lead-out point (5,0,0). Here d2 and d3
  // are degrees, not lengths.
  const double sign = m.retract ? -1.0 : 1.0;
  Xform3 x = Xform3::translation(scale3(-sign * m.d1, D));
  x.rotate_about(P, F, Angle(sign * m.d2 * M_PI / 180.0));
  x.rotate_about(P, G, Angle(-sign * m.d3 * M_PI / 180.0));
  return x.apply(P);
}

// A parameter difference brought to the short way round a range of r.
double short_way(double d, double r) {
  // With r = 10, going from 0.5 to 9.5 is d = 9 and becomes -1, back across the seam. r = 0 marks
  // an open direction and leaves d alone.
  return r > 0 && std::isfinite(d) ? std::remainder(d, r) : d;
}

double wrapped(double t, double r) {
  if (!(r > 0) || !std::isfinite(t) || (t >= 0 && t <= r)) return t;
  // With r = 10, -0.5 becomes 9.5. A value of exactly r is kept, not turned to 0.
  return t - r * std::floor(t / r);
}

Vector3 surface_point(const SurfaceData* s, double u, double v, Vector3* normal = nullptr) {
  double P[3], N[3];
  SurfaceNormalEval(s, u, v, P, N);
  if (normal) *normal = unit(Vector3(N));
  return Vector3(P);
}

}  // namespace

int append_lead_move_5x(const double P_[3], const double A_[3], const double Q_[3], const LeadMove& m, Path5xPoint** head) {
  const Vector3 P(P_), A(A_), Q(Q_);
  // D follows the tool's travel in both cases: Q is the next tip on the way in and the previous
  // one on the way out. F is square to D and the axis, and G is the axis direction made square to
  // D.
  const Vector3 D = unit(m.retract ? P - Q : Q - P);
  const Vector3 F = unit(A.cross(D));
  const Vector3 G = unit(D.cross(F));
  const Vector3 above = scale3(m.clearance, A);
  // Without offsets the lead is a single point above P, at the clearance along the axis.
  if (m.d1 == 0 && m.d2 == 0 && m.d3 == 0) return append(head, P + above, A, kMoveClear);
  const Vector3 at = lead_point(P, D, F, G, m);
  // The clear point comes first on the way in and last on the way out, so the tool passes it
  // before coming down and after going up.
  if (!m.retract) {
    if (append(head, at + above, A, kMoveClear)) return 3;
    return append(head, at, A, kMoveLead);
  }
  if (append(head, at, A, kMoveLead)) return 3;
  return append(head, at + above, A, kMoveClear);
}

int append_cut_point_5x(const Point3d& tip, const Point3d& axis, Path5xPoint** head) {
  return append(head, Vector3(tip.x, tip.y, tip.z), Vector3(axis.x, axis.y, axis.z), kMoveCut);
}

bool lead_wanted_5x(const double offsets[3], double clearance) {
  return offsets[0] != 0 || offsets[1] != 0 || offsets[2] != 0 || clearance != 0;
}

int append_lead_at_5x(const Point3d& tip, const Point3d& axis, const Point3d& next, int retract, int kind,
                      const double offsets[3], double clearance, Path5xPoint** head) {
  const double P[3] = {tip.x, tip.y, tip.z}, A[3] = {axis.x, axis.y, axis.z}, Q[3] = {next.x, next.y, next.z};
  const LeadMove m{retract, kind, offsets[0], offsets[1], offsets[2], clearance};
  return append_lead_move_5x(P, A, Q, m, head) == 0 ? 0 : 3;
}

// A sag of 1 with tolerance 0.1 gives ceil(2.94) = 3 points. Below the tolerance a straight move
// will do and the count is 0, as it is for a NaN sag.
int link_point_count(double sag, double tolerance) {
  if (tolerance <= 0 || !(sag >= tolerance)) return 0;
  return static_cast<int>(std::ceil(0.29411764705882354 * sag / tolerance));
}

// Judges the bend by the distance from the chord's middle to the surface point at the middle
// parameters, and adds points only if it reaches the tolerance. The two end points are left to the
// caller.
int append_surface_link_5x(const SurfaceData* s, const SurfaceLink& l, Path5xPoint** head) {
  if (s == nullptr) return 0;
  const Vector3 S1 = surface_point(s, l.u1, l.v1), S2 = surface_point(s, l.u2, l.v2);
  const Vector3 M = scale3(0.5, S1 + S2);
  // Only a direction in which the surface closes has a way round; across
  // an open one the link would leave the surface at its edge.
  const int closure = l.closure > 0 ? l.closure : surface_closure(s);
  // Closure 2 is closed in u, 3 in v and 4 in both. A range of 0 switches off the wrapping in that
  // direction.
  const double u_round = closure == 2 || closure == 4 ? s->u_range : 0;
  const double v_round = closure == 3 || closure == 4 ? s->v_range : 0;
  const double du = short_way(l.u2 - l.u1, u_round), dv = short_way(l.v2 - l.v1, v_round);
  const Vector3 Sm = surface_point(s, wrapped(l.u1 + du / 2, u_round), wrapped(l.v1 + dv / 2, v_round));
  double tolerance = 0;
  ZorGetTolerance(&tolerance);
  const int n = link_point_count((Sm - M).length(), tolerance);
  const Vector3 a1(l.axis1), a2(l.axis2);
  for (int k = 1; k <= n; ++k) {
    // Both ends are left out: n = 3 gives 0.25, 0.5 and 0.75.
    const double t = static_cast<double>(k) / (n + 1);
    Vector3 N;
    const Vector3 S = surface_point(s, wrapped(l.u1 + t * du, u_round), wrapped(l.v1 + t * dv, v_round), &N);
    const Vector3 A = unit(a1 + scale3(t, a2 - a1));
    // The same offset as the contour's own tips, so linked and cut points lie on one path.
    const Vector3 O = S + scale3((l.r1 + l.r2) * l.side, N) - scale3(l.r1, A);
    if (append(head, O, A, kMoveLink)) return 3;
  }
  return 0;
}

}  // namespace zor::fiveaxis

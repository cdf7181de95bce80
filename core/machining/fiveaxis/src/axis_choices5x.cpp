/*
 * Offers directions as arrows at a point, turns the numbered answers into tool axis vectors, and
 * also derives directions from a curve or surface without asking. choose_axis_direction returns an
 * arrow number and axis_direction_of_choice rebuilds the same arrow list to turn it into a vector,
 * so both need the same curve, parameter, vectors and use_surface. Directions without length
 * mostly end as +Z through unit_or, while surface_normal_at_curve_point answers with a zero vector
 * instead. interp_axis_by_key stands apart: it blends between stored axis vectors by a numeric
 * key.
 */
#include "fiveaxis/axis_choices5x.h"

#include <cmath>
#include <vector>

#include "fiveaxis/axis_laws5x.h"
#include "model/curve_eval.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/vec3.h"
#include "modelling/curve_equal_points.h"
#include "modelling/direction_arrows.h"

namespace zor::fiveaxis {
namespace {

using model::P3;
using model::operator-;
using model::operator+;
using model::operator*;

constexpr int kPromptDirection = 137;
constexpr int kPromptAxis = 2214;
constexpr int kPromptFrame[3] = {2203, 2204, 2205};
// The first answer lands in z, the second in x and the third in y of the returned triple.
constexpr int kFrameSlot[3] = {2, 0, 1};  // where each frame answer goes
// Arrow n stands for entry n-1. frame_direction reads 10 as the u derivative, 20 as the v
// derivative and 30 as the normal, with a minus sign for the reverse.
constexpr double kFrameCodes[6] = {30, -30, 10, -10, 20, -20};
const Point3d kUp{0, 0, 1};

Point3d unit_or(Point3d v, Point3d fallback) { return vec3_normalize(&v) > 0 ? v : fallback; }

struct CurvePoint {
  Point3d point, tangent;
};

CurvePoint eval_curve(Obj3D* curve, double t) {
  double P[3], T[3] = {0, 0, 0}, d2[3];
  Obj3D_EvalPoint(curve, t, P, T, d2);
  return {P3(P), P3(T)};
}

// The surface's first derivatives at the foot of P; false without a foot.
bool derivatives_at_foot(const SurfaceData* s, const Point3d& P, Point3d& du, Point3d& dv) {
  double p[3] = {P.x, P.y, P.z}, u = 0, v = 0, S[3], Su[3], Sv[3];
  if (ProjectPointToSurface(s, p, &u, &v, kStartNearest) != kProjFound) return false;
  GeomQuery(s, u, v, S, Su, Sv, nullptr, nullptr, nullptr);
  du = P3(Su), dv = P3(Sv);
  return true;
}

// The arrows choose_axis_direction offers at the curve point, in order.
std::vector<Point3d> axis_arrows(const SurfaceData* s, const Point3d& P, const Point3d& a, const Point3d& b,
                                 int use_surface) {
  // The position in this list is the meaning of a choice number, so reordering it changes what
  // axis_direction_of_choice returns.
  if (!use_surface) return {b, vec3_cross(a, b), vec3_cross(b, a)};
  Point3d du{0, 0, 0}, dv{0, 0, 0};
  // Without a surface or a foot, du and dv stay zero; the list still has five entries, and the
  // empty ones become +Z once chosen.
  if (s) derivatives_at_foot(s, P, du, dv);
  return {b, du, -1.0 * du, dv, -1.0 * dv};
}

int yes_no(int answer) { return answer == 1 ? 1 : answer == -1 ? -1 : 0; }

}  // namespace

int ask_curve_direction(Obj3D* curve, double t) {
  if (!curve) return 0;
  const CurvePoint c = eval_curve(curve, t);
  const Point3d T = unit_or(c.tangent, kUp), back = -1.0 * T;
  const double P[3] = {c.point.x, c.point.y, c.point.z}, a[3] = {T.x, T.y, T.z}, b[3] = {back.x, back.y, back.z};
  return yes_no(ConfirmDirection(P, a, b, kPromptDirection));
}

// A nonzero flag takes the u derivative, zero the v derivative. The reversed direction is offered
// first, the other way round from ask_curve_direction.
int ask_iso_direction(const PickedSurface5x& at, int flag) {
  if (!at.data) return 0;
  double P[3], Su[3], Sv[3];
  GeomQuery(at.data, at.u, at.v, P, Su, Sv, nullptr, nullptr, nullptr);
  const Point3d d = unit_or(P3(flag ? Su : Sv), kUp), minus = -1.0 * d;
  const double first[3] = {minus.x, minus.y, minus.z}, second[3] = {d.x, d.y, d.z};
  return yes_no(ConfirmDirection(P, first, second, kPromptDirection));
}

int choose_axis_direction(const SurfaceData* s, Obj3D* curve, double t, const Point3d& a, const Point3d& b,
                          int use_surface) {
  if (!curve) return 0;
  const Point3d P = eval_curve(curve, t).point;
  return choose_direction_5x(P, kPromptAxis, axis_arrows(s, P, a, b, use_surface));
}

Point3d axis_direction_of_choice(const SurfaceData* s, Obj3D* curve, double t, int choice, const Point3d& a,
                                 const Point3d& b, int use_surface) {
  if (!s || !curve) return kUp;
  const std::vector<Point3d> arrows = axis_arrows(s, eval_curve(curve, t).point, a, b, use_surface);
  // Choices count from 1. With use_surface 0 there are three arrows, so choice 2 gives a x b and
  // choice 4 gives +Z.
  if (choice < 1 || choice > int(arrows.size())) return kUp;
  return unit_or(arrows[choice - 1], kUp);
}

// The result carries three codes, not a direction. Answers 3, 1 and 5 select 10, 30 and 20, which
// the slots rearrange to {30, 20, 10}. A prompt without a valid choice leaves its slot at the
// default from {0, 0, 1}.
Point3d choose_frame_codes(const PickedSurface5x& at) {
  double codes[3] = {0, 0, 1};
  if (!at.data) return kUp;
  double P[3], Su[3], Sv[3];
  GeomQuery(at.data, at.u, at.v, P, Su, Sv, nullptr, nullptr, nullptr);
  std::vector<Point3d> arrows;
  for (double code : kFrameCodes) {
    Point3d d{0, 0, 0};
    frame_direction(at.data, at.u, at.v, code, d);
    // A direction that failed is pushed as zero, so that arrow numbers stay in step with
    // kFrameCodes.
    arrows.push_back(d);
  }
  for (int q = 0; q < 3; ++q) {
    const int choice = choose_direction_5x(P3(P), kPromptFrame[q], arrows);
    if (choice >= 1 && choice <= 6) codes[kFrameSlot[q]] = kFrameCodes[choice - 1];
  }
  return {codes[0], codes[1], codes[2]};
}

Point3d surface_normal_at_curve_point(const SurfaceData* s, Obj3D* curve, double t, double sign) {
  const Point3d none{0, 0, 0};
  if (!s || !curve) return none;
  const Point3d P = eval_curve(curve, t).point;
  double p[3] = {P.x, P.y, P.z}, u = 0, v = 0, S[3], N[3];
  if (ProjectPointToSurface(s, p, &u, &v, kStartNearest) != kProjFound) return none;
  if (!SurfaceNormalEval(s, u, v, S, N)) return none;
  const Point3d n = unit_or(P3(N), none);
  return sign * n;
}

Point3d curve_tangent_signed(Obj3D* curve, double t, double sign) {
  if (!curve) return kUp;
  Point3d T = eval_curve(curve, t).tangent;
  // The fallback is returned without the sign, so it is +Z for either travel.
  if (vec3_normalize(&T) <= 0) return kUp;
  return sign * T;
}

Point3d curve_chord_direction(Obj3D* curve) {
  double x[2], y[2], z[2];
  if (!curve || !CurveEqualPoints(curve, 2, x, y, z)) return kUp;
  return unit_or(Point3d{x[1] - x[0], y[1] - y[0], z[1] - z[0]}, kUp);
}

namespace {

Point3d point_of(const Obj3D* e) {
  const PointNode* p = e ? PointOf(const_cast<Obj3D*>(e)) : nullptr;
  return p ? p->point : Point3d{0, 0, 0};
}

}  // namespace

// The list alternates between a point holding a vector and a point whose x is its key. With
// (0,0,1) at key 0 and (1,0,0) at key 10, h = 2.5 gives (0.25, 0, 0.75), normalised to about
// (0.316, 0, 0.949).
Point3d interp_axis_by_key(double h, const EntListNode* list) {
  struct Pair {
    Point3d vector;
    double key;
  };
  std::vector<Pair> pairs;
  // An entity left over without a partner is ignored.
  for (const EntListNode* n = list; n && n->next; n = n->next->next)
    pairs.push_back({point_of(n->entity), point_of(n->next->entity).x});
  if (pairs.empty()) return kUp;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const Pair& p = pairs[i];
    if (h == p.key || (i == 0 && h < p.key)) return unit_or(p.vector, kUp);
    if (i + 1 == pairs.size()) {
      if (h > p.key) return unit_or(p.vector, kUp);
      break;
    }
    const Pair& q = pairs[i + 1];
    // Both comparisons are strict, so q.key exceeds p.key and the division below never meets a
    // zero difference.
    if (h > p.key && h < q.key)
      return unit_or(p.vector + ((h - p.key) / (q.key - p.key)) * (q.vector - p.vector), kUp);
  }
  return unit_or(pairs.front().vector, kUp);  // keys out of order: the first pair's vector
}

}  // namespace zor::fiveaxis

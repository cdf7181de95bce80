/*
 * Turns the user's picks and arrow answers into input for the 5-axis commands. pick_entity_5x
 * sorts a pick into Picked, Skipped or Ended, and the surface and curve picks build on it, passing
 * the last two straight back. A picked curve is handed on as a copy owned by CurveCopy5x, so
 * reversing it leaves the model's own curve as it was.
 */
#include "fiveaxis/picks5x.h"

#include <cmath>

#include "base/command_queries.h"
#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/vec3.h"
#include "modelling/direction_arrows.h"
#include "strategies/surface_choices.h"
#include "strategies/surface_follow.h"

namespace zor::fiveaxis {
namespace {

constexpr int kPromptSide = 76;
constexpr int kPromptReverse = 456;

}  // namespace

Pick5x pick_entity_5x(int prompt, int mask, PickResult& out) {
  out = PickResult{};
  const int status = strategies::PickModelEntity(prompt, mask, &out);
  // Esc wins even if an entity came back with the pick.
  if (status < 0 || zor_esc_hit()) return Pick5x::Ended;
  return status == 1 && out.entity ? Pick5x::Picked : Pick5x::Skipped;
}

Pick5x pick_surface_5x(int prompt, PickedSurface5x& out) {
  PickResult r;
  const Pick5x got = pick_entity_5x(prompt, kTypeSurface, r);
  if (got != Pick5x::Picked) return got;
  out.entity = strategies::PickedSurface(r);
  out.data = SurfaceOf(out.entity);
  // out.entity is already filled here, so callers must go by the return value.
  if (!out.data) return Pick5x::Skipped;
  out.u = r.u, out.v = r.v;
  // If the projection fails as well, the parameters fall back to 0, 0.
  if (out.u < 0 || out.u > out.data->u_range || out.v < 0 || out.v > out.data->v_range) {
    // A pick on a trimmed surface's loop gives the point hit, not its parameters.
    if (ProjectPointToSurface(out.data, r.point, &out.u, &out.v, kStartNearest) != kProjFound) out.u = out.v = 0;
  }
  return Pick5x::Picked;
}

// Offers the normal Su x Sv and its opposite as arrows: 1 is the normal's side, -1 the other, and
// 0 means no side was chosen.
int confirm_surface_side(const SurfaceData* s, double u, double v) {
  double P[3], Su[3], Sv[3];
  GeomQuery(s, u, v, P, Su, Sv, nullptr, nullptr, nullptr);
  const Point3d n = vec3_cross(model::P3(Su), model::P3(Sv));
  const double a[3] = {n.x, n.y, n.z}, b[3] = {-n.x, -n.y, -n.z};
  const int answer = ConfirmDirection(P, a, b, kPromptSide);
  return answer == 1 ? 1 : answer == -1 ? -1 : 0;
}

// Gives 1 to reverse, 0 to keep and -1 for no answer, which differs from ConfirmDirection, where
// -1 is the backward arrow.
int ask_reverse_curve(Obj3D* curve, double t) {
  double P[3], T[3], d2[3];
  Obj3D_EvalPoint(curve, std::fmin(std::fmax(t, 0.0), 1.0), P, T, d2);
  const double back[3] = {-T[0], -T[1], -T[2]};
  const int answer = ConfirmDirection(P, T, back, kPromptReverse);
  return answer == -1 ? 1 : answer == 1 ? 0 : -1;
}

int choose_direction_5x(const Point3d& point, int prompt, const std::vector<Point3d>& directions) {
  std::vector<double> flat;
  for (const Point3d& d : directions) flat.insert(flat.end(), {d.x, d.y, d.z});
  const double p[3] = {point.x, point.y, point.z};
  // The arrows are passed as rows of three doubles in a local buffer, valid only during this call.
  return ChooseDirectionArrow(p, prompt, int(directions.size()), reinterpret_cast<const double(*)[3]>(flat.data()));
}

CurveCopy5x::~CurveCopy5x() {
  if (copy_) Obj3D_Delete(copy_);
}

// curve must not be the copy already held, since that one is deleted first. After a failure the
// object is empty.
bool CurveCopy5x::make(Obj3D* curve, bool reversed) {
  if (copy_) Obj3D_Delete(copy_);
  copy_ = curve ? Obj3D_Copy(curve) : nullptr;
  if (!copy_) return false;
  if (reversed) {
    if (CurveRecord* c = CurveOf(copy_)) curve_reverse(c);
  }
  return true;
}

Pick5x pick_curve_5x(int prompt, bool ask_direction, CurveCopy5x& copy, Obj3D** picked) {
  PickResult r;
  const Pick5x got = pick_entity_5x(prompt, kCurveMask5x, r);
  if (got != Pick5x::Picked) return got;
  // Set to the model's own entity before the direction is asked, so it is filled even if that
  // question ends the pick.
  if (picked) *picked = r.entity;
  int reverse = 0;
  if (ask_direction && (reverse = ask_reverse_curve(r.entity, r.u)) < 0) return Pick5x::Ended;
  return copy.make(r.entity, reverse == 1) ? Pick5x::Picked : Pick5x::Ended;
}

// Takes the first and last stored points of a curve; a point entity gives its position twice. On
// false the outputs are unchanged.
bool curve_ends(Obj3D* e, Point3d& first, Point3d& last) {
  if (const CurveRecord* c = CurveOf(e)) {
    if (c->count < 1) return false;
    first = c->points[0], last = c->points[c->count - 1];
    return true;
  }
  if (const PointNode* p = PointOf(e)) {
    first = last = p->point;
    return true;
  }
  return false;
}

}  // namespace zor::fiveaxis

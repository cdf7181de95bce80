// The curve on a surface (case 1): a picked curve followed on a picked
// surface, or with the right button instead of a surface the curve itself
// at its own heights.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/entry_table.h"
#include "mesh/strategy_moves.h"
#include "model/curve_convert.h"
#include "model/curve_tessellate.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/picking.h"
#include "model/point_projection.h"
#include "modelling/direction_arrows.h"
#include "strategies/strategy_commands.h"
#include "strategies/surface_choices.h"
#include "strategies/surface_follow.h"
#include "strategies/surface_position.h"
#include "run_scopes.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

constexpr int kPromptCurve = 7;
constexpr int kPromptSurface = 11;
constexpr int kCurveMask = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
constexpr int kSurfaceMask = kTypeSurface | kTypeShell;
constexpr int kPickPoint = 1, kPickRight = 0;

std::vector<MeshPoint> CurvePoints(Obj3D* curve, double accuracy) {
  OwnedEntity polyline;
  if (curve->type & kTypeSpline) {
    polyline.reset(Obj3D_ToPolylineTol(curve, accuracy));
    curve = polyline.get();
  }
  std::vector<MeshPoint> out;
  if (const CurveRecord* c = CurveOf(curve)) {
    for (int i = 0; i < c->count; ++i) out.push_back(MeshPoint{c->points[i].x, c->points[i].y, c->points[i].z});
  } else if (const PointChain* chain = ChainOf(curve)) {
    for (const PointNode* n = chain->head; n; n = n->next) out.push_back(MeshPoint{n->point.x, n->point.y, n->point.z});
  }
  return out;
}

void Emit(const MeshPoint& p, int flag) { AddPathPoint(p.x, p.y, p.z, 0.0, 0.0, 1.0, flag); }

}  // namespace

Obj3D* PickedSurface(const PickResult& r) {
  if (const ShellData* sh = ShellOf(r.entity)) return r.face >= 0 && r.face < sh->count ? sh->members[r.face] : nullptr;
  return SurfaceOf(r.entity) ? r.entity : nullptr;
}

int ChooseSurfaceSides(Obj3D* surface, const PickResult& at) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  double u = at.u, v = at.v;
  if (u < 0 || u > s->u_range || v < 0 || v > s->v_range) {
    // A pick on the loop of a trimmed surface gives the point hit but no
    // parameters: they are those of the point's foot on the surface.
    if (ProjectPointToSurfaceEx(s, at.point, &u, &v, kStartNearest, 0) != kProjFound) {
      u = std::clamp(at.u, 0.0, s->u_range);
      v = std::clamp(at.v, 0.0, s->v_range);
    }
  }
  if (!ConfirmMachiningSide(surface, u, v)) return 0;
  if (surface_cutter().orientation_mode == 2 && !ChooseSurfaceDirection(surface, u, v)) return 0;
  return 1;
}

// The curve at its own heights: down at the slow feed onto its start, the
// cut, the last slow length at the slow feed again, and up.
int MillCurveItself(Obj3D* curve, double accuracy) {
  const std::vector<MeshPoint> p = CurvePoints(curve, accuracy);
  if (p.size() < 2) return 0;
  auto& s = toolpath::path_writer_settings();
  double top = p[0].z, L = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    top = std::fmax(top, p[i].z);
    if (i > 0) L += Vec3Length(MeshPoint{p[i].x - p[i - 1].x, p[i].y - p[i - 1].y, p[i].z - p[i - 1].z});
  }
  s.safe_height = s.clearance + top;
  s.stock_top = top + 0.2;
  s.entry_x = p[0].x;
  s.entry_y = p[0].y;
  if (MillEntryParams() != 1) return 0;
  MeshPoint above{p[0].x, p[0].y, s.safe_height};
  Emit(above, 3);
  if (mesh::PullPointToDistance(above, p[0], s.slow_length)) Emit(above, 1);
  Emit(p[0], 0);
  const double slow_from = L - s.slow_length;
  double along = 0.0;
  bool slow = false;
  for (size_t i = 1; i < p.size(); ++i) {
    const double seg = Vec3Length(MeshPoint{p[i].x - p[i - 1].x, p[i].y - p[i - 1].y, p[i].z - p[i - 1].z});
    if (!slow && along + seg > slow_from) {
      // The point where the last slow length begins, less the accuracy.
      MeshPoint q = p[i - 1];
      mesh::PullPointToDistance(q, p[i], along + seg - slow_from);
      Emit(q, 1);
      slow = true;
    }
    along += seg;
    Emit(p[i], slow ? 0 : 1);
  }
  Emit(MeshPoint{p.back().x, p.back().y, s.safe_height}, 2);
  return 1;
}

}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" {

int MillCrvOnSrf() {
  SurfaceDialogValues values{};
  if (AskSurfaceValues(0, &values) != 1) return 0;
  PickResult curve;
  if (PickModelEntity(kPromptCurve, kCurveMask, &curve) != kPickPoint || !curve.entity) return 0;
  if (ConfirmCurveDirection(curve.entity, curve.u) != 1) return 0;
  PickResult surface;
  const int status = PickModelEntity(kPromptSurface, kSurfaceMask, &surface);
  if (status == kPickRight) return MillCurveItself(curve.entity, values.accuracy);
  if (status != kPickPoint || !surface.entity) return 0;
  Obj3D* target = PickedSurface(surface);
  if (!target || !ChooseSurfaceSides(target, surface)) return 0;
  // A line or polyline is followed as the curve of its straight spans.
  OwnedEntity straight;
  Obj3D* followed = curve.entity;
  if (curve.entity->type & (kTypeLine | kTypePolyline)) {
    straight.reset(Obj3D_PolylineToSpline(curve.entity));
    if (!straight) return 0;
    followed = straight.get();
  }
  CurveOnSurfaceRun run;
  if (!MillCurveOnSurface(target, followed, run)) return 0;
  return zor::toolpath::path_node_count() > 0 ? 1 : 0;
}

}  // extern "C"

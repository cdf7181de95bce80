// The surface approximation command: the kernel's fitter through frame
// lines drives the new surface; trimming curves are carried over through
// space.
#include "modelling/surface_approximation.h"

#include <algorithm>

#include "kernel/giassert.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "modelling/curve_on_surface.h"
#include "modelling/modelling_input.h"
#include "modelling/percent_progress.h"
#include "modelling/polyline_projection.h"
#include "modelling/surface_fitter.h"
#include "modelling/surface_isolines.h"
#include "modelling/zvmsurf.h"

namespace {

// Replaces nothing in place: a picked surface is fitted by a new Bezier surface, which becomes a
// separate entity. If the old one is trimmed, each trimming curve is lifted from its parameter
// plane into space, projected onto the new surface, closed there and attached. Iso-lines and
// extent follow, and the undo commit comes last, when the entity is complete.
constexpr const char* gi_assert_unit = "UISURFIT";
constexpr int kPromptSurface = 8;
constexpr int kMsgApproximating = 129;
constexpr int kErrNoMemory = 201;
constexpr double kSmallestTolerance = 0.0001;

using zor::modelling::ProjectionNode;

Vector3 surface_point(const SurfaceData* s, double u, double v) {
  double P[3];
  GeomQuery(s, u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  return Vector3(P);
}

giBezSurf* fit_surface(Obj3D* entity, double tol) {
  zvmSurface adapter(entity);
  giSurfaceFitter fitter(&adapter, tol);
  PercentProgress& bar = surface_fit_progress();
  bar.open(kMsgApproximating);
  bar.start(0.5);
  giBezSurf* fit = nullptr;
  // The frame must exist before fit() can run; when it cannot be made, fit stays null and the bar
  // is still closed below.
  if (fitter.make_frame_lines(3)) {
    bar.start(0.5);
    fit = fitter.fit();
  }
  bar.active = 0;
  bar.close();
  return fit;
}

// The parameter curve closed by its first point when the projection left
// it open; false when the point cannot be added.
bool close_parameter_curve(Obj3D* uv) {
  CurveRecord* c = CurveOf(uv);
  if (!c || c->count < 1) return false;
  // Copies, since growing the array may move the points they come from.
  const Point3d first = c->points[0], last = c->points[c->count - 1];
  // The comparison is exact and ignores z. A curve from (0, 0) to (0, 1) with 4 points grows to 5,
  // the last being (0, 0) again.
  if (first.x == last.x && first.y == last.y) return true;
  zor::model::DisplayLock lock;
  auto* grown = static_cast<Point3d*>(zor::model::model_realloc(c->points, sizeof(Point3d) * (c->count + 1)));
  if (!grown) {
    zor::model::error_message(kErrNoMemory);
    return false;
  }
  c->points = grown;
  c->points[c->count++] = first;
  return true;
}

// Trimming curve T of the old surface onto the new one.
void carry_trim(const SurfaceData* old_sd, Obj3D* trim, Obj3D* fresh) {
  std::vector<Point3d> uv, xyz;
  const CurveRecord* T = CurveOf(trim);
  // Giving up here or further down drops only this trim; the caller goes on with the next one.
  if (!T || !zor::modelling::TrimCurveToSpace(old_sd, T, zor::model::global_tolerance(), uv, xyz)) return;
  if (xyz.size() < 2) return;
  Obj3D* space = Obj3D_PolylineFromPoints(&xyz[0].x, static_cast<int>(xyz.size()));
  if (!space) return;
  Obj3D* param = nullptr;
  // Only the parameter curve is wanted, so both the space polyline and the projected curve are
  // deleted at once.
  Obj3D* projected = giProjectCurves(SurfaceOf(fresh), space, &param);
  Obj3D_Delete(space);
  if (projected) Obj3D_Delete(projected);
  if (!param) return;
  if (!close_parameter_curve(param)) {
    Obj3D_Delete(param);
    return;
  }
  // After a successful attach the curve belongs with the surface, so it is unlinked rather than
  // deleted.
  if (Obj3D_AttachToSurface(param, fresh))
    Obj3D_Unlink(param);
  else
    Obj3D_Delete(param);
}

}  // namespace

namespace zor::modelling {

bool TrimCurveToSpace(const SurfaceData* s, const CurveRecord* T, double tol, std::vector<Point3d>& uv,
                      std::vector<Point3d>& xyz) {
  GI_CHECK(s && T && T->points, "zero ptr");
  if (!s || !T || !T->points) return false;
  GI_CHECK(T->count >= 2, "less then two vertices in poly");
  if (T->count < 2) return false;
  const int n = T->count;
  // Parameters run from 0 to the range, so a trim point just outside is pulled to the border: with
  // u_range 10, a u of 10.02 becomes 10.
  auto clamp_u = [&](double u) { return std::clamp(u, 0.0, s->u_range); };
  auto clamp_v = [&](double v) { return std::clamp(v, 0.0, s->v_range); };
  std::vector<ProjectionNode> nodes;
  for (int i = 0; i < n; ++i) {
    // The node's t is the vertex index, which lets middle find the trim's own point between two
    // nodes: t = 2 and t = 3 give 2.5, halfway along that segment.
    const double u = clamp_u(T->points[i].x), v = clamp_v(T->points[i].y);
    nodes.push_back({surface_point(s, u, v), u, v, double(i)});
  }
  // The new node's (u, v) is the trimming curve's own point there.
  auto middle = [&](const ProjectionNode& p, const ProjectionNode& q) {
    ProjectionNode m;
    m.t = (p.t + q.t) / 2;
    double P[3];
    PolylinePointAt(T->points, n, m.t, P);
    m.u = clamp_u(P[0]);
    m.v = clamp_v(P[1]);
    m.P = surface_point(s, m.u, m.v);
    return m;
  };
  RefineProjectionNodes(nodes, tol, middle);
  uv.clear();
  xyz.clear();
  for (const ProjectionNode& nd : nodes) {
    uv.push_back({nd.u, nd.v, 0.0});
    double p[3];
    nd.P.get(p);
    xyz.push_back({p[0], p[1], p[2]});
  }
  // Two vertices with no node added between them give false, although uv and xyz have been filled.
  return nodes.size() >= 3;
}

Obj3D* ApproximateSurfaceEntity(Obj3D* picked, double tol) {
  // The fitter needs a positive tolerance; 0 or a negative value becomes 0.0001 here.
  tol = std::max(tol, kSmallestTolerance);
  giBezSurf* fit = fit_surface(picked, tol);
  if (!fit) return nullptr;
  Obj3D* fresh = giBezSurfToPendingEntity(fit);
  delete fit;
  if (!fresh) return nullptr;
  if (picked->type & kTypeTrimmed) {
    {
      zor::model::DisplayLock lock;
      fresh->type |= kTypeTrimmed;
    }
    std::vector<Obj3D*> trims;
    // The list is gathered first and then walked from its end, so the trims are attached in
    // reverse list order.
    for (EntListNode* n = SurfaceOf(picked)->curves; n; n = n->next) trims.push_back(n->entity);
    for (auto it = trims.rbegin(); it != trims.rend(); ++it) carry_trim(SurfaceOf(picked), *it, fresh);
  }
  if (!BuildSurfaceIsoLines(fresh)) return nullptr;
  Obj3D_UpdateExtent(fresh);
  Undo_CommitEntity(fresh, 1);
  return fresh;
}

}  // namespace zor::modelling

extern "C" {

int giApproximateSurface(double tol) {
  PickResult r;
  // Without a picked point r.entity is not used, and 0 is returned just as for a failed fit.
  if (zor::modelling::pick_entity(kPromptSurface, kTypeSurface, &r, false) != zor::modelling::kStatusPoint) return 0;
  return zor::modelling::ApproximateSurfaceEntity(r.entity, tol) ? 1 : 0;
}

int ApproximateSurfaceCommand() { return giApproximateSurface(zor::model::global_tolerance()); }

}  // extern "C"

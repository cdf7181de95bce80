// Surface-UV milling (cases 5 and 13): one picked surface, or every
// surface of a picked shell, milled along UV lines inside its trims,
// passes planned in the parameter plane and walked on the surface.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "mesh/machining_state.h"
#include "mesh/mesh_prepare.h"
#include "model/ent_list.h"
#include "kernel/step_uv.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/picking.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "modelling/trim_loops.h"
#include "strategies/strategy_commands.h"
#include "strategies/surface_choices.h"
#include "strategies/surface_follow.h"
#include "strategies/surface_position.h"
#include "strategies/uv_pass_emitter.h"
#include "strategies/uv_passes.h"
#include "strategies/uv_plan.h"
#include "surface_uv_run.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

constexpr int kPromptSurface = 8;

// The (u, v) of a pick; a pick on a trimmed surface's loop gives the
// point hit, whose parameters are those of its foot on the surface.
void picked_uv(Obj3D* surface, const PickResult& r, double* u, double* v) {
  const SurfaceData* s = SurfaceOf(surface);
  *u = r.u, *v = r.v;
  if (*u < 0 || *u > s->u_range || *v < 0 || *v > s->v_range) {
    if (ProjectPointToSurfaceEx(s, r.point, u, v, kStartNearest, 0) != kProjFound) {
      *u = std::fmin(std::fmax(r.u, 0.0), s->u_range);
      *v = std::fmin(std::fmax(r.v, 0.0), s->v_range);
    }
  }
}

// For a three-axis run, the surface's own mesh prepared for the cutter and
// the tips kept off it for the guard's length; released on every way out.
struct SurfaceMeshGuard {
  explicit SurfaceMeshGuard(Obj3D* surface) {
    SurfaceCutter& c = surface_cutter();
    if (c.orientation_mode != 0) return;
    const auto& s = toolpath::path_writer_settings();
    mesh::MeshMachining().Cutter = mesh::StrategyCutter{s.D, s.R, s.L, s.taper};
    EntListNode* list = nullptr;
    EntList_Append(&list, surface);
    mesh::MeshPoint lo{0, 0, 0}, hi{0, 0, 0};
    mesh::SurfacesBox(list, &lo, &hi);
    prepared = mesh::PrepareEntMeshes(c.accuracy, c.allowance, lo, hi, 0, list) == 1;
    EntList_Free(&list);
    c.keep_off_mesh = prepared;
  }
  ~SurfaceMeshGuard() {
    surface_cutter().keep_off_mesh = false;
    mesh::Clear_EntMeshes_All();
  }
  SurfaceMeshGuard(const SurfaceMeshGuard&) = delete;
  SurfaceMeshGuard& operator=(const SurfaceMeshGuard&) = delete;
  bool prepared = false;
};

struct Plan {
  double* u = nullptr;
  double* v = nullptr;
  int count = 0;
  ~Plan() {
    std::free(u);
    std::free(v);
  }
};

}  // namespace

int AskUVValues() {
  SurfaceDialogValues values{};
  if (AskSurfaceValues(-1, &values) != 1) return 0;
  SurfaceRunState& st = surface_run_state();
  st.scallop = values.scallop;
  st.pattern = values.pattern;
  st.pattern2 = values.pattern == 2 ? 1 : 0;
  UvEmitOptions& o = uv_emit_options();
  o.jump_height = values.jump_height;
  o.inter_pass_feed = values.inter_pass_feed;
  o.loop_shift = values.loop_shift;
  uvplan::uv_plan_state().extension = values.end_extension;
  return 1;
}

void SetUVHeights(const Obj3D* e) {
  auto& s = toolpath::path_writer_settings();
  s.safe_height = s.clearance + e->ext_max[2];
  s.stock_top = e->ext_max[2] + 0.2;
}

void ClearUVGuides() {
  ReleaseGuideCurves(surface_run_state());
  uv_emit_options().entry_curve = nullptr;
  surface_cutter().exit_curve = nullptr;
  UVTrackReset();
}

int MillUVSurface(Obj3D* surface, double angle, UVCurve* boundaries, double step, bool ask_corner, int ask_entry) {
  SetUVPassStep(surface_run_state().metric_step);
  Plan plan;
  if (PlanSurfacePasses(SurfaceOf(surface), boundaries, angle, step, &plan.u, &plan.v, &plan.count) != 0) return 0;
  int corner = 0, flag = 0;
  if (ask_corner) {
    if (!ChooseStartCorner(surface, plan.u, plan.v, plan.count, &corner, &flag)) return 0;
  } else if (!StartCornerFromFlags(surface, plan.count, &corner, &flag)) {
    return -1;
  }
  double *U = nullptr, *V = nullptr;
  int* K = nullptr;
  int n = 0;
  if (LinkSurfacePasses(corner, flag, &U, &V, &K, &n) != 0) return 0;
  const SurfaceRunState& st = surface_run_state();
  uv_emit_options().pattern2 = st.pattern2;
  uv_emit_options().entry_curve = st.guides[0];
  surface_cutter().exit_curve = st.guides[1];
  const int done = EmitSurfacePasses(surface, U, V, K, n, ask_entry);
  ClearUVGuides();
  return done ? 1 : 0;
}

}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" {

int MillSrfUV() {
  if (!AskUVValues()) return 0;
  ClearUVGuides();
  PickResult r;
  if (PickModelEntity(kPromptSurface, kTypeSurface, &r) < 1 || !SurfaceOf(r.entity)) return 0;
  Obj3D* surface = r.entity;
  SetUVHeights(surface);
  if (!ChooseSurfaceUVWindow(surface, 0)) return 0;
  double u = 0, v = 0;
  picked_uv(surface, r, &u, &v);
  if (!ConfirmMachiningSide(surface, u, v)) return 0;
  auto& settings = zor::toolpath::path_writer_settings();
  surface_cutter().side = settings.machining_side < 0 ? -1 : 1;
  const double angle = ChoosePassDirectionUV(surface, u, v);
  if (surface_cutter().orientation_mode == 2) {
    if (ChooseSurfaceDirection(surface, u, v) != 1) return 0;
    surface_cutter().direction = settings.surface_direction;
  }
  double step = 0.0;
  UVCurve* boundaries = nullptr;
  if (!PrepareUVPasses(surface, angle, &step, &boundaries, 0)) return 0;
  // A three-axis cutter placed at a point of the surface may reach into it
  // elsewhere under its bottom (a flat bottom over a hollow): its tips are
  // kept off the surface's own mesh.
  SurfaceMeshGuard kept(surface);
  return MillUVSurface(surface, angle, boundaries, step, true, 1) == 1 ? 1 : 0;
}

}  // extern "C"

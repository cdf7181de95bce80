// The projection engine's entries: surfaces and shells in nearest and
// approach mode, point entities along the work view; and the engine as the
// kernel's point projection reaches it.
#include <limits>

#include "kernel/surface_record.h"
#include "model/eval_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/trim_boundary.h"
#include "model/vec3.h"
#include "model/views.h"
#include "projection_internal.h"

using namespace zor::model;

namespace {

constexpr int kEntryStarts = 50;
constexpr int kIdleStarts = 20;

// What every entry sets before its search: the surface and its ranges,
// side +1, no offset, no determinant sign, 50 starts, the on-surface switch
// off; the mode switch for its length; the idle start count afterwards.
int project_on(const SurfaceData* s, const double P[3], double* u, double* v, int start_kind, int trim_check,
               int ProjectionState::*mode_switch) {
  if (!s) return kProjNotFound;
  ProjectionState& st = projection_state();
  st.surface = s;
  st.normal_side = 1;
  st.cutter = {};
  st.determinant_sign = 0;
  st.start_count = kEntryStarts;
  st.u_end = s->u_range;
  st.v_end = s->v_range;
  st.on_surface = 0;
  int r;
  {
    const ProjectionSwitch on(mode_switch, 1);
    r = ProjectPointWithRetries(start_kind, P, u, v, trim_check);
  }
  st.start_count = kIdleStarts;
  return r;
}

int approach_on(const SurfaceData* s, const double P[3], double* u, double* v, int start_kind) {
  const int r = project_on(s, P, u, v, start_kind, 1, &ProjectionState::approach);
  if (r != kProjFound && r != kProjCancelled && s) {
    double d2 = 0;
    NearestPointOnSurfaceBoundary(s, P, u, v, &d2);
  }
  return r;
}

using SurfaceEntry = int (*)(const SurfaceData*, const double*, double*, double*, int);

// Every surface of a shell in turn; the found foot nearest to P wins.
int project_on_shell(Obj3D* entity, const double P[3], double* u, double* v, int* index, int start_kind,
                     SurfaceEntry entry) {
  ProjectionState& st = projection_state();
  *index = -1;
  if (SurfaceData* s = SurfaceOf(entity)) {
    st.entity = entity;
    return entry(s, P, u, v, start_kind);
  }
  const ShellData* shell = ShellOf(entity);
  double best_d = std::numeric_limits<double>::max(), best_u = 0, best_v = 0;
  for (int i = 0; shell && i < shell->count; ++i) {
    SurfaceData* s = SurfaceOf(shell->members[i]);
    if (!s) continue;
    st.entity = shell->members[i];
    const int r = entry(s, P, u, v, start_kind);
    if (r == kProjCancelled) return r;
    if (r != kProjFound) continue;
    Point3d q;
    GeomQuery(s, *u, *v, &q.x, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (const double d = vec3_dot(q - P3(P), q - P3(P)); d < best_d) best_d = d, best_u = *u, best_v = *v, *index = i;
  }
  if (*index < 0) {
    *u = *v = 0;
    return kProjNotFound;
  }
  // The state is left on the winner, evaluated at its foot.
  st.entity = shell->members[*index];
  st.surface = SurfaceOf(st.entity);
  st.u_end = st.surface->u_range;
  st.v_end = st.surface->v_range;
  *u = best_u, *v = best_v;
  EvalProjectionPoint(1, best_u, best_v);
  return kProjFound;
}

double u_end_of(const SurfaceData* s) { return s ? s->u_range : 0; }
double v_end_of(const SurfaceData* s) { return s ? s->v_range : 0; }

// The kernel's point projection falls back on this engine.
const bool g_registered = (gi::register_surface_record_calls({GeomQuery, u_end_of, v_end_of, nullptr, nullptr,
                                                              nullptr, nullptr, ProjectPointToSurfaceEx}),
                           true);

}  // namespace

extern "C" {

int ProjectPointToSurface(const SurfaceData* s, const double P[3], double* u, double* v, int start_kind) {
  return project_on(s, P, u, v, start_kind, 1, &ProjectionState::nearest);
}

int ProjectPointToSurfaceEx(const SurfaceData* s, const double P[3], double* u, double* v, int start_kind,
                            int trim_check) {
  return project_on(s, P, u, v, start_kind, trim_check, &ProjectionState::nearest);
}

int ProjectPointToSurfaceApproach(const SurfaceData* s, const double P[3], double* u, double* v, int start_kind) {
  return approach_on(s, P, u, v, start_kind);
}

int ProjectPointToSurfaceOrShell(Obj3D* entity, const double P[3], double* u, double* v, int* index,
                                 int start_kind) {
  return project_on_shell(entity, P, u, v, index, start_kind, ProjectPointToSurface);
}

int ProjectPointToSurfaceOrShellApproach(Obj3D* entity, const double P[3], double* u, double* v, int* index,
                                         int start_kind) {
  return project_on_shell(entity, P, u, v, index, start_kind, approach_on);
}

Obj3D* ProjectPointEntityAlongView(Obj3D* surface, Obj3D* point) {
  const SurfaceData* s = SurfaceOf(surface);
  const PointNode* p = PointOf(point);
  if (!s || !p) return nullptr;
  ProjectionState& st = projection_state();
  st.surface = s;
  st.entity = surface;
  if (st.option_word & 2) {
    st.normal_side = 1;
    st.cutter = {};
  } else {
    const ProjectionCutter c = current_projection_cutter();
    st.normal_side = c.side;
    st.cutter = c.offset;
  }
  st.u_end = s->u_range;
  st.v_end = s->v_range;
  st.on_surface = 0;
  st.mode = GetWorkView();
  double u = 0, v = 0;
  if (ProjectPointWithRetries(kStartNearest, &p->point.x, &u, &v, 1) != kProjFound) return nullptr;
  return Obj3D_CreatePoint(st.S[0], st.S[1], st.S[2]);
}

}  // extern "C"

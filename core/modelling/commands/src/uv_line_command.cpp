// The curves panel's line along a surface's parameter plane: its two ends
// picked near the surface or typed as parameter pairs, the surface curve
// between them committed.
#include "base/entry_table.h"
#include "model/entity_data.h"
#include "model/model_services.h"
#include "model/surface_param.h"
#include "model/undo.h"
#include "modelling/modelling_input.h"
#include "modelling/surface_boundary_curves.h"

using namespace zor::modelling;

namespace {

constexpr int kPromptSurface = 8, kPromptStart = 515, kPromptEnd = 516;

// The parameter pair dialog for both ends, each limited to the domain; 1
// when confirmed (the values written back).
int edit_ends(const SurfaceData* s, double uv[4]) {
  auto dialog = zor::shell::entry<int(double*, const double*, const double*)>("UvCoorDialog");
  if (!dialog) return zor::shell::command_unavailable("UvCoorDialog");
  const double lower[4] = {0, 0, 0, 0}, upper[4] = {s->u_range, s->v_range, s->u_range, s->v_range};
  return dialog(uv, lower, upper) == 1 ? 1 : 0;
}

void mark_surface_point(const SurfaceData* s, double u, double v) {
  SurfacePointRecord r;
  EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
  create_marker_point(r.S);
}

// The parameters of the foot of a clicked point, both points marked.
void foot_of(const SurfaceData* s, const double p[3], double* u, double* v) {
  create_marker_point(p);
  NearestSurfaceParam(s, p, u, v, 1);
  mark_surface_point(s, *u, *v);
}

}  // namespace

extern "C" {

int UVLineCommand() {
  PickResult pick;
  if (pick_entity(kPromptSurface, kTypeSurface, &pick, false) < 1) return 0;
  const SurfaceData* s = SurfaceOf(pick.entity);
  if (!s) return 0;
  double uv[4] = {0, 0, s->u_range, s->v_range};
  double p[3];
  int status = request_point(kPromptStart, p);
  if (status < 0) return 0;
  if (status == kStatusEnd) {
    if (!edit_ends(s, uv)) return 0;
  } else {
    foot_of(s, p, &uv[0], &uv[1]);
    status = request_point(kPromptEnd, p);
    if (status < 0) return 0;
    if (status == kStatusEnd) {
      if (!edit_ends(s, uv)) return 0;
    } else {
      foot_of(s, p, &uv[2], &uv[3]);
    }
  }
  mark_surface_point(s, uv[0], uv[1]);
  mark_surface_point(s, uv[2], uv[3]);
  Obj3D* line = SurfaceUVLine(pick.entity, uv[0], uv[1], uv[2], uv[3]);
  if (!line) return 0;
  Undo_CommitEntity(line, 1);
  return 1;
}

}  // extern "C"

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("UVLineCommand", reinterpret_cast<void*>(&UVLineCommand)), true);
}  // namespace

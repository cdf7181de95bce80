// Slope boundaries: the curves on a picked surface where its slope against
// the work view's axis reaches the angle entered, committed as machining
// boundaries under one undo step.
#include <cmath>

#include "base/entry_table.h"
#include "model/curve_convert.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/surface_param.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/slope_curves.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptSurface = 8;
constexpr int kTemplateAngle = 145;
constexpr int kPromptSide = 77;
constexpr double kThinFrom = 0.0001;

}  // namespace

extern "C" int SlopeBoundary() {
  PickResult pick;
  if (pick_entity(kPromptSurface, kTypeSurface, &pick, false) != kStatusPoint || !SurfaceOf(pick.entity)) return 0;
  Obj3D* surface = pick.entity;
  const SurfaceData* s = SurfaceOf(surface);
  double A[3];
  GetWorkViewNormal(A);
  // The angle is proposed afresh on every run.
  double angle = 45;
  if (edit_double(kTemplateAngle, &angle) != 1) return 0;
  const double t = 1.570796326794897 - 0.017453292519943295 * angle;
  double u = pick.u, v = pick.v;
  if (u < 0 || v < 0) NearestSurfaceParam(s, pick.point, &u, &v, 1);
  SurfacePointRecord r{};
  EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
  const Point3d N = vec3_cross(P3(r.Su), P3(r.Sv));
  const double plus[3] = {N.x, N.y, N.z}, minus[3] = {-N.x, -N.y, -N.z};
  const int side = ConfirmDirection(r.S, plus, minus, kPromptSide);
  if (side == 0) return 0;
  EntListNode* curves = nullptr;
  if (TraceSlopeCurves(surface, A, &curves, t, side == 1 ? 1.0 : -1.0) != 1) {
    EntList_DeleteAll(&curves);
    return 0;
  }
  Undo_NewStep();
  for (EntListNode* n = curves; n; n = n->next) {
    if (!n->entity) return EntList_DeleteAll(&curves), 0;
    Obj3D* curve = n->entity;
    if (global_tolerance() >= kThinFrom) {
      Obj3D* thin = Obj3D_TessellateCurve(curve);
      if (!thin) return EntList_DeleteAll(&curves), 0;
      Obj3D_Delete(curve);
      n->entity = curve = thin;
    }
    Obj3D_UpdateExtent(curve);
    Undo_CommitEntity(curve, 0);
    n->entity = nullptr;
  }
  EntList_Free(&curves);
  return 1;
}

// The milling-boundary panel calls the command by name.
[[maybe_unused]] static const bool g_registered =
    (ZorRegisterEntry("SlopeBoundary", reinterpret_cast<void*>(&SlopeBoundary)), true);

// The intersection command: two picks, the curves, their refit and one
// undo step.
#include "modelling/surface_intersection_command.h"

#include "kernel/mbezfit.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "modelling/modelling_input.h"
#include "modelling/surface_intersection.h"

namespace {

constexpr int kPromptFirstSurface = 8;
constexpr int kPromptSecondSurface = 14;
constexpr uint32_t kSurfaceOrShell = kTypeSurface | kTypeShell;

}  // namespace

// Takes over the curve: the caller must go on with the returned one, as the original is deleted
// once a spline replaces it. A failed fit keeps the original, and a missing setting counts as on.
Obj3D* zor::modelling::refit_result_curve(Obj3D* curve) {
  int fit = 1;
  if (!zor::model::param_get_int("Sys/Main/PlgAppr", &fit)) fit = 1;
  if (!fit) return curve;
  Obj3D* spline = mBezFitEntity(curve, zor::model::global_tolerance());
  if (!spline) return curve;
  Obj3D_Delete(curve);
  return spline;
}

// The nodes are not updated after a refit, so entities must not be read through the list
// afterwards.
void zor::modelling::commit_result_curves(EntListNode* result) {
  for (EntListNode* r = result; r; r = r->next) {
    Obj3D* kept = refit_result_curve(r->entity);
    Obj3D_UpdateExtent(kept);
    Undo_CommitEntity(kept, 0);
  }
}

using namespace zor::modelling;

extern "C" int IntersectSurfacesCommand() {
  PickResult first, second;
  if (pick_entity(kPromptFirstSurface, kSurfaceOrShell, &first) < kStatusPoint) return 0;
  if (pick_entity(kPromptSecondSurface, kSurfaceOrShell, &second) < kStatusPoint) return 0;
  // Opened only after both picks succeed, so an abandoned command adds no undo step; a run without
  // curves drops its step below.
  Undo_NewStep();
  EntListNode* curves = IntersectSurfaceEntities(first.entity, second.entity);
  commit_result_curves(curves);
  Undo_DropEmptyStep();
  EntList_Free(&curves);
  return 1;
}

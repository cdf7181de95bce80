// The outline command: the picked surfaces triangulated, the grown
// cutter's outline traced round them at the chosen height and committed to
// the model as polylines.
#include "strategies/outline_curves.h"

#include "base/entry_table.h"
#include "mesh/machining_state.h"
#include "mesh/outline_builder.h"
#include "model/ent_list.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/views.h"

namespace {

constexpr int kPromptPickObjects = 470;
constexpr int kAllPickTypes = 65535;
constexpr int kSurfacesAndShells = 24;

struct OutlineParams {
  double accuracy = 0.1;
  double radius = 1.0;
  double height = 0.0;
  int heightBase = 0;
};

// The dialog has stored all four keys; a key that is missing all the same
// leaves its default.
OutlineParams ReadParams() {
  OutlineParams p;
  zor::model::param_get_double("Sys/Curves/Obris/Accur", &p.accuracy);
  zor::model::param_get_double("Sys/Curves/Obris/Drad", &p.radius);
  zor::model::param_get_double("Sys/Curves/Obris/Height", &p.height);
  zor::model::param_get_int("Sys/Curves/Obris/HeightBase", &p.heightBase);
  return p;
}

// Every polyline of the list becomes part of the model and is drawn; the
// nodes are freed.
void CommitCurves(EntListNode* curves) {
  for (EntListNode* n = curves; n; n = n->next) {
    Obj3D_Commit(n->entity);
    zor_display_entity(n->entity);
  }
  EntList_Free(&curves);
  zor::model::close_progress();
}

}  // namespace

extern "C" {

int OutlineCurves() {
  zor::mesh::OutlineBuilder builder;
  EntListNode* picked = nullptr;
  const auto select = zor::model::person().select_group;
  if (!select) {
    zor::model::unanswered("SelectGroup3D");
    return 0;
  }
  if (select(kPromptPickObjects, kAllPickTypes, kSurfacesAndShells, &picked) < 1 || !picked) {
    zor::model::deselect_group(&picked);
    return 0;
  }
  const auto dialog = zor::shell::entry<int()>("ObrisDialog");
  if (!dialog) zor::model::unanswered("ObrisDialog");
  if (dialog && dialog() == 1) {
    const OutlineParams p = ReadParams();
    // The accuracy entered becomes the core's own and stays so.
    zor::model::set_global_tolerance(p.accuracy);
    if (builder.BuildEntMeshes(picked, nullptr, 2.0 * p.radius, p.accuracy, p.heightBase, p.height) == 0) {
      int result = 0;
      EntListNode* curves = builder.OutlineAtLevel(&result);
      if (result == 0) CommitCurves(curves);
    }
  }
  zor::mesh::MeshMachining().Model.EntMeshesClear();
  zor::model::deselect_group(&picked);
  return 0;
}

}  // extern "C"

namespace {

// The curves and milling-boundaries panels find the command by name.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("OutlineCurves", reinterpret_cast<void*>(&OutlineCurves)), true);

}  // namespace

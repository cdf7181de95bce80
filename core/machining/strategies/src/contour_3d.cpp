// The 3D contour strategies: the cutter runs along picked curves (at the
// curve or with its contact on the curve) or along the moves of an old
// toolpath over the model.
#include <cstring>
#include <memory>
#include <vector>

#include "base/entry_table.h"
#include "mesh/machining_state.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/session.h"
#include "strategies/mesh_contour.h"
#include "strategies/mesh_passes.h"
#include "strategies/mesh_strategy_run.h"
#include "strategies/strategy_commands.h"
#include "run_scopes.h"
#include "toolpath/stock_block.h"
#include "toolpath/toolpath_confirm.h"
#include "toolpath/toolpath_store.h"

namespace zor::strategies {
namespace {

constexpr int kKindContour = 1;
constexpr int kPromptContours = 7;
constexpr int kPromptConfirmPath = 260;
constexpr int kChoiceTitle = 232;
constexpr int kChoiceAlternatives = 233;
constexpr int kAllPickTypes = 65535;
// Element classes of the pick: lines, polylines and chains (2), splines (4).
constexpr int kLinesAndCurves = 2 | 4;

// The contact variant chosen last (1 along the contact line, 2 the axis
// on the curve), offered again by the next run.
struct ContourChoice {
  int variant = 1;
};
int& contour_choice() { return zor::model::session().state<ContourChoice>().variant; }

struct ContourRun {
  int variant = 0;
  EntListNode* contours = nullptr;  // in the order of picking
  int choice = 1;
  char path[260] = {};
  ~ContourRun() { model::deselect_group(&contours); }
};

int ContourDialog(StockBlock* block, void* context) {
  const auto dialog = shell::entry<int(int, StockBlock*)>("Cont3DDialog");
  if (!dialog) {
    model::unanswered("Cont3DDialog");
    return 0;
  }
  return dialog(static_cast<ContourRun*>(context)->variant, block);
}

// The contours and the choice of the contact line.
int PickContours(void* context) {
  auto& run = *static_cast<ContourRun*>(context);
  const auto select = model::person().select_group;
  if (!select) {
    model::unanswered("SelectGroup3D");
    return 0;
  }
  if (select(kPromptContours, kAllPickTypes, kLinesAndCurves, &run.contours) < 1 || !run.contours) return 0;
  EntList_Reverse(&run.contours);
  const auto ask = shell::entry<int(int, int, int, int)>("zor_get_alternative");
  if (!ask) {
    model::unanswered("zor_get_alternative");
    return 0;
  }
  const int answer = ask(kChoiceTitle, kChoiceAlternatives, 2, contour_choice());
  if (answer < 1) return 0;
  run.choice = contour_choice() = answer;
  return 1;
}

// The flat copy of a guide: its points at z = 0.
Obj3D* FlatCopy(Obj3D* guide) {
  model::DisplayLock lock;
  Obj3D* copy = Obj3D_Copy(guide);
  if (CurveRecord* c = CurveOf(copy))
    for (int i = 0; i < c->count; ++i) c->points[i].z = 0.0;
  return copy;
}

// One contour through the runner, closed with an end of pass.
int RunContour(Obj3D* contour, int contact, int* first_pass) {
  OwnedEntity converted;
  if (contact) {
    converted.reset(MeshContourFromCurve(contour, 0));
    if (!converted) return 0;
    contour = converted.get();
  }
  OwnedEntity flat(FlatCopy(contour));
  const CurveRecord* c = CurveOf(flat.get());
  if (!c) return 0;
  int ok = 1;
  if ((flat->type & 0xFFFFu) == kTypeSpline) {
    MeshPassArgs args;
    args.drawn = flat.get();
    ok = RunMeshPasses(kPassModeRun, first_pass, kPassDrawn, args);
  } else {
    for (int i = 0; ok && i + 1 < c->count; ++i) {
      MeshPassArgs args;
      args.p1 = MeshPoint{c->points[i].x, c->points[i].y, 0.0};
      args.p2 = MeshPoint{c->points[i + 1].x, c->points[i + 1].y, 0.0};
      ok = RunMeshPasses(kPassModeRun, first_pass, kPassSegment, args);
    }
  }
  return ok && RunMeshPasses(kPassModeNewPass, first_pass, kPassSegment, MeshPassArgs{});
}

int ContourPasses(MeshRun&, void* context) {
  auto& run = *static_cast<ContourRun*>(context);
  int first_pass = 1;
  for (EntListNode* n = run.contours; n; n = n->next)
    if (!RunContour(n->entity, run.choice == 1, &first_pass)) return 0;
  return 1;
}

// The old toolpath, chosen and confirmed; No chooses again.
int ChooseToolpath(void* context) {
  auto& run = *static_cast<ContourRun*>(context);
  for (;;) {
    if (zor_get_toolpath_number(run.path) < 1) return 0;
    const int answer = ConfirmToolpathEx(run.path, 0, kPromptConfirmPath);
    if (answer < 0) return 0;
    if (answer > 0) return 1;
  }
}

int PathPasses(MeshRun&, void* context) {
  int first_pass = 1;
  return RunPathFileOnMesh(static_cast<ContourRun*>(context)->path, &first_pass);
}

}  // namespace
}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" {

int MillCont3D() {
  ContourRun run;
  MeshStrategy s{"MillCont3D", kKindContour, ContourDialog, &run, ContourPasses};
  s.before_pick = PickContours;
  return RunMeshStrategy(s);
}

int MillCont3DFromPath() {
  ContourRun run;
  run.variant = 1;
  // The runner's links read the strategy kind: this one's, not the one the
  // strategy before it left in the stored block.
  MeshStrategy s{"MillCont3D2", kKindContour, ContourDialog, &run, PathPasses};
  s.before_pick = ChooseToolpath;
  return RunMeshStrategy(s);
}

}  // extern "C"

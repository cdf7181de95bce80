// The common run of the mesh strategies.
#include "strategies/mesh_strategy_run.h"

#include "base/entry_table.h"
#include "mesh/machining_state.h"
#include "mesh/mesh_prepare.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "strategies/mesh_passes.h"
#include "toolpath/path_list.h"
#include "toolpath/stock_shapes.h"

namespace zor::strategies {
namespace {

constexpr int kPromptPickObjects = 249;
constexpr int kAllPickTypes = 65535;
constexpr int kSurfacesAndShells = 24;
constexpr int kBlockPickedObject = 2;

// Whatever a run made or marked is released on every way out: Cancel, an
// empty pick, a refused block, a failed triangulation, Esc and an
// abandoned path list alike.
struct RunScope {
  MeshRun run{};
  bool meshes = false;
  ~RunScope() {
    if (meshes) mesh::Clear_EntMeshes_All();
    release_stock();
    model::deselect_group(&run.picked);
  }
  void release_stock() {
    if (!run.stock) return;
    if (run.block.block_type == kBlockPickedObject) {
      // A picked object belongs to the model and only loses its mark.
      for (EntListNode* n = run.stock; n; n = n->next) Obj3D_SetFlags(n->entity, kStateMarker | kStateClearBits);
      EntList_Free(&run.stock);
    } else {
      FreeStockEntities(&run.stock);
    }
  }
};

bool pick(MeshRun& run) {
  const auto select = model::person().select_group;
  if (!select) {
    model::unanswered("SelectGroup3D");
    return false;
  }
  return select(kPromptPickObjects, kAllPickTypes, kSurfacesAndShells, &run.picked) >= 1 && run.picked;
}

// The box of the selection, or the stored block when the block is not
// sized from the model and one is stored; the person settles it in the
// dialog's block mode.
bool settle_block(MeshRun& run) {
  if (!ListExtent(run.picked, run.min, run.max)) return false;
  StockBox stored;
  GetStoredStockBox(&stored);
  if (!stored.auto_size && stored.max[0] > stored.min[0] && stored.max[1] > stored.min[1])
    for (int i = 0; i < 3; ++i) run.min[i] = stored.min[i], run.max[i] = stored.max[i];
  const auto define = shell::entry<EntListNode*(double*, double*, int)>("DefineStockBlock");
  if (!define) {
    model::unanswered("DefineStockBlock");
    return false;
  }
  run.stock = define(run.min, run.max, run.block.block_type);
  return run.stock != nullptr;
}

// The cutter and the approach values of the dialog go to the machining
// state, where the triangulation and the pass runner read them.
void HandOverCutter(const StockBlock& block) {
  const auto& settings = toolpath::path_writer_settings();
  mesh::MachiningState& m = mesh::MeshMachining();
  m.Cutter = mesh::StrategyCutter{settings.D, settings.R, settings.L, settings.taper};
  m.Moves = mesh::StrategyMoves{block.accuracy, settings.slow_length};
  ResetMeshPassRunner();
}

}  // namespace

int RunMeshStrategy(const MeshStrategy& s) {
  RunScope scope;
  MeshRun& run = scope.run;
  GetStockBlock(&run.block);
  if (s.dialog(&run.block, s.context) != 1) return 0;
  run.block.eleventh_word = s.kind;
  SetStockBlock(run.block);
  if (s.before_pick && s.before_pick(s.context) != 1) return 0;
  if (!pick(run) || !settle_block(run)) return 0;
  auto& settings = toolpath::path_writer_settings();
  settings.stock_top = run.max[2];
  settings.safe_height = run.max[2] + settings.clearance;
  scope.meshes = true;
  HandOverCutter(run.block);
  const mesh::MeshPoint lo{run.min[0], run.min[1], run.min[2]}, hi{run.max[0], run.max[1], run.max[2]};
  const int floor = s.floor_moves ? run.block.between_boundaries_move : 0;
  if (mesh::PrepareEntMeshes(run.block.accuracy, run.block.allowance, lo, hi, floor, run.picked) != 1) return 0;
  if (!s.passes) return shell::command_unavailable(s.name);
  return s.passes(run, s.context) == 1 ? 1 : 0;
}

}  // namespace zor::strategies

// The layer strategies of the 3D strategy panel: Z-level milling layer by
// layer, and hatch and equidistant finishing, whose planar passes the
// cutter follows down onto the model.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "contour/chain_edit.h"
#include "dialog_entry.h"
#include "mesh/machining_threads.h"
#include "mesh/rest_machining.h"
#include "mesh/zlevel.h"
#include "model/model_services.h"
#include "modelling/modelling_input.h"
#include "passes/path_tmp_writer.h"
#include "strategies/layer_engine.h"
#include "strategies/layer_support.h"
#include "strategies/mesh_passes.h"
#include "strategies/mesh_strategy_run.h"
#include "strategies/strategy_commands.h"
#include "strategies/strategy_frame.h"
#include "toolpath/path_list.h"
#include "toolpath/stock_block.h"
#include "toolpath/strategy_records.h"
#include "utils/param_store.h"

namespace zor::strategies {
namespace {

// Layer strategies run here as a dialog function and a passes function handed to RunMeshStrategy,
// which share one run record through the context pointer. The passes pick boundaries and start
// points, then set the layer engine's parameters, its area and its layers, in that order. After
// that they call ZLevelLayerDriver repeatedly and take over the path of each layer it reports.
// Z-level adds sections of the part at many heights, while hatch and equidistant add a single
// planar layer whose path is run over the mesh. LayerRunScope cleans up on success and failure
// alike.
constexpr int kPromptStartOnly = 546;
constexpr int kPromptStart = 540;
constexpr int kPromptSecond = 541;
constexpr int kPromptHatchStart = 542;
constexpr int kMsgNoArea = 790;
constexpr double kDegree = 0.017453292519943295;

// The hatch dialog's two switches, kept for the next hatch or equidistant run.
struct HatchSwitches {
  int cnt_path = 1;
  int cnt_then_trix = 0;
};
HatchSwitches& hatch_switches() {
  static HatchSwitches s;
  return s;
}

// What one run of a layer strategy holds and gives back on every way out.
struct LayerRunScope {
  std::vector<BoundaryCurve> boundaries;
  mesh::Zlevel* grid = nullptr;
  mesh::Zlevel* stock_grid = nullptr;
  // The grids are only cleared, not deleted, because they are static objects that outlive the run.
  // Either pointer may be null: hatch runs set neither, and Z-level sets stock_grid only for a
  // picked stock model.
  ~LayerRunScope() {
    ReleaseBoundaryCurves(&boundaries);
    LayerMillFree();
    if (grid) grid->Clear_Setka();
    if (stock_grid) stock_grid->Clear_Setka();
    DeleteMillWorkFiles();
  }
};

// The block's outline grown by the cutter's radius: the cutter's centre
// may reach that far to clear the block's edges.
BCnt* block_outline(const MeshRun& run, double grow) {
  BCnt* head = nullptr;
  if (AddBCnt(&head, 0, nullptr, nullptr, 1)) return nullptr;
  const double x0 = run.min[0] - grow, y0 = run.min[1] - grow, x1 = run.max[0] + grow, y1 = run.max[1] + grow;
  // Five points for four corners: the last repeats the first to close the outline. A block from 0
  // to 100 in x with grow 5 spans -5 to 105.
  const double xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
  BCntElement* cursor = nullptr;
  for (int i = 0; i < 5; ++i) {
    if (AddBCntElement(&cursor, 0, i ? 1 : 0, 0, xs[i], ys[i], 0.0, 0, 0, 0, 0, 0, 0, 0)) {
      FreeBCntList(&head);
      return nullptr;
    }
    // AddBCntElement moves the cursor to the element just added, so the head keeps the first one
    // and its last pointer follows the cursor.
    if (!head->first) head->first = cursor;
    head->last = cursor;
  }
  UpdateBCnt(head);
  return head;
}

// ---- Z-level ----

struct ZLevelRun {
  ZLevelDialogValues v{};
  double start[3] = {0, 0, 0}, second[3] = {0, 0, 0};
};

constexpr int kBlockStockModel = 2;  // the stock is a picked surface or shell

// A function-local static keeps the grid object between runs. Part and stock need one each, since
// both are sectioned during the same run.
mesh::Zlevel& part_grid() {
  static mesh::Zlevel grid;
  return grid;
}

mesh::Zlevel& stock_grid() {
  static mesh::Zlevel grid;
  return grid;
}

int zlevel_dialog(StockBlock* block, void* context) {
  auto* dialog = dialog_entry<int(ZLevelDialogValues*)>("ZLevelDialog");
  ZLevelDialogValues& z = static_cast<ZLevelRun*>(context)->v;
  if (!dialog || dialog(&z) != 1) {
    // A cancelled dialog leaves no work files of an earlier run behind.
    DeleteMillWorkFiles();
    return 0;
  }
  // Block values go into the stock block, but the clearance belongs to the path writer's settings,
  // and the rest stays in the run record for zlevel_passes.
  block->block_type = z.block_type;
  block->accuracy = z.accuracy;
  block->allowance = z.allowance;
  toolpath::path_writer_settings().clearance = z.clearance;
  return 1;
}

// Returns true without asking when no start point is wanted. The second point is requested only
// for entry type 1 without point_near; otherwise it stays at zero.
bool ask_start_points(ZLevelRun& zr) {
  if (zr.v.point_type != 1) return true;
  const bool with_second = zr.v.entry_type == 1 && !zr.v.point_near;
  if (modelling::request_point(with_second ? kPromptStart : kPromptStartOnly, zr.start) < 1) return false;
  modelling::create_marker_point(zr.start);
  if (!with_second) return true;
  if (modelling::request_point(kPromptSecond, zr.second) < 1) return false;
  modelling::create_marker_point(zr.second);
  return true;
}

LayerMillSetup zlevel_setup(const ZLevelRun& zr, double D) {
  const ZLevelDialogValues& v = zr.v;
  LayerMillSetup s;
  s.combine_tolerance = 2 * v.accuracy;
  s.flags = v.mill_by_layers ? 0 : kLayerByRegions;
  if (v.block_type == kBlockStockModel) s.flags |= kLayerStockModel;
  s.mode = v.rough_type;
  // The entry flags are bits: 3 is 1 + 2, and 19 is 1 + 2 + 16. Entry type 2 with a start point
  // and point_near gives 19 + 4 + 8 = 31.
  s.entry_flags = v.entry_type == 1 ? 3 : v.entry_type == 2 ? 19 : 2;
  if (v.point_type == 1) s.entry_flags |= 4;
  if (v.point_near) s.entry_flags |= 8;
  // The option bits depend on the mode: trix_type is bit 1 in mode 0 but bit 2 in mode 2, where
  // bit 1 stands for do_jump. Other modes keep the default options.
  if (v.rough_type == 0)
    s.options = (v.trix_type == 1 ? 1 : 0) | (v.invers_trix ? 4 : 0) | (v.cnt_then_trix ? 8 : 0) |
                (v.do_jump ? 16 : 0) | (v.cnt_path ? 0 : 64);
  else if (v.rough_type == 2)
    s.options = (v.do_jump ? 1 : 0) | (v.trix_type == 1 ? 2 : 0);
  s.direction = v.rot_type;
  // The strip is the share of the diameter by which passes overlap: D = 10 and strip 0.4 give a
  // step of 6 and a boundary allowance of 0.6.
  s.step = (1.0 - v.strip) * D;
  s.boundary_allowance = 0.1 * s.step;
  s.hatch_angle = v.trix_angle;
  for (int i = 0; i < 3; ++i) s.start[i] = zr.start[i], s.second[i] = zr.second[i];
  s.corner_length = v.cor_len;
  s.io_norm = v.io_norm;
  s.normal_lead = v.io_norm_len;
  s.io_arc = v.io_arc;
  s.arc_radius = v.io_arc_r;
  s.arc_angle = v.io_arc_a;
  s.slope_length = v.slope_len;
  return s;
}

// The part's sections at every height become the engine's layers. 1 when
// layers were added, 0 on a failure or Esc.
int add_zlevel_layers(const ZLevelRun& zr, const std::vector<double>& heights, mesh::Zlevel& grid,
                      mesh::Zlevel* stock) {
  bool found = false;
  // The sections of a few heights per thread at once: the layers stop
  // being added once one leaves nothing to machine.
  const std::size_t batch = 4 * static_cast<std::size_t>(mesh::MachiningThreads());
  std::vector<BCnt*> parts, stocks;
  // Frees sections that were computed ahead but never reached, on an early break or return as well
  // as at the end.
  struct Free {
    std::vector<BCnt*>& a;
    std::vector<BCnt*>& b;
    ~Free() {
      for (BCnt*& l : a) FreeBCntList(&l);
      for (BCnt*& l : b) FreeBCntList(&l);
    }
  } left{parts, stocks};
  for (std::size_t k = 0; k < heights.size(); ++k) {
    const double z = heights[k];
    const std::size_t at = k % batch;
    // A new batch is computed when the slot index wraps. With 8 threads a batch holds 32 heights,
    // so k = 32 refills slot 0; by then the slots of the batch before have been emptied by the
    // exchanges below. The last batch may be shorter.
    if (at == 0) {
      const int n = static_cast<int>(std::min(batch, heights.size() - k));
      if (ZLevelSectionContoursAt(grid, &heights[k], n, &parts)) return 0;
      if (stock && ZLevelSectionContoursAt(*stock, &heights[k], n, &stocks)) return 0;
    }
    // Taking the pointers out of the vectors keeps Free from releasing them as well. Once they are
    // passed to LayerMillAddLayer, nothing here frees them.
    BCnt* part = std::exchange(parts[at], nullptr);
    BCnt* stock_sections = stock ? std::exchange(stocks[at], nullptr) : nullptr;
    // An empty part section after a filled one ends the layers. Before the first filled one,
    // contour mode skips the height, having nothing to follow, while the other modes still add the
    // layer with its stock sections alone. Only the two paths that bypass the engine free the
    // stock sections here.
    if (!part) {
      if (found || zr.v.rough_type == kLayerContour) FreeBCntList(&stock_sections);
      if (found) break;
      if (zr.v.rough_type == kLayerContour) continue;
    }
    found = found || part;
    int exhausted = 0;
    if (LayerMillAddLayer(z, part, stock_sections, nullptr, &exhausted)) return 0;
    // An exhausted layer ends the adding but is no failure: the layers added so far are still
    // machined.
    if (exhausted) break;
    if (zor_esc_hit()) return 0;
  }
  return 1;
}

int zlevel_passes(MeshRun& run, void* context) {
  ZLevelRun& zr = *static_cast<ZLevelRun*>(context);
  const ZLevelDialogValues& v = zr.v;
  auto& settings = toolpath::path_writer_settings();
  LayerRunScope scope;
  // The grid is put in the scope before anything can fail, so each return below clears it.
  scope.grid = &part_grid();
  if (!PickBoundaryCurves(&scope.boundaries) || !ask_start_points(zr)) return 0;
  // Proposed heights, which the dialog may change: safe height, top and bottom. Allowance 0.5,
  // clearance 5 and a part from 0 to 40 propose 45.5, 40 and 0.
  double first = v.allowance + v.clearance + run.max[2], second = run.max[2], third = run.min[2];
  auto* heights_dialog = dialog_entry<int(double*, double*, double*)>("ZLevelHeightsDialog");
  if (!heights_dialog || heights_dialog(&first, &second, &third) != 1) return 0;
  settings.safe_height = first;
  const double hs[4] = {first, second, second, 0.0};
  for (int i = 0; i < 4; ++i) settings.zlevel_heights[i] = hs[i];
  double step = 0.0;
  const std::vector<double> heights = ZLevelHeights(third, second, &step);
  if (heights.empty()) return 0;
  const double D = settings.D, R = settings.R, L = settings.L;
  // Nonzero means failure. The part is grown by the accuracy on top of the allowance, the stock
  // below by the allowance alone; the taper is converted from degrees to radians.
  if (scope.grid->Calculate_Setka(run.picked, nullptr, v.accuracy, v.allowance + v.accuracy, D, R, L,
                                  settings.taper * kDegree, D / 2 + L, 1))
    return 0;
  // A picked stock model gives the area of every layer by its own sections.
  const bool stock_model = v.block_type == kBlockStockModel;
  // Without a stock model scope.stock_grid stays null, and add_zlevel_layers then takes no stock
  // sections.
  if (stock_model) {
    scope.stock_grid = &stock_grid();
    if (scope.stock_grid->Calculate_Setka(run.stock, nullptr, v.accuracy, v.allowance, D, R, L,
                                          settings.taper * kDegree, D / 2 + L, 1))
      return 0;
  }
  if (LayerMillSetParams(zlevel_setup(zr, D))) return 0;
  BCnt* boundaries = nullptr;
  if (!BoundaryCurvesToContours(scope.boundaries, &boundaries)) return 0;
  // With a stock model no block outline is given, because the stock sections passed with each
  // layer bound it instead.
  if (LayerMillSetArea(boundaries, stock_model ? nullptr : block_outline(run, D / 2))) return 0;
  if (!add_zlevel_layers(zr, heights, *scope.grid, scope.stock_grid)) return 0;
  LayerImport import;
  import.first_height = first;
  import.second_height = second;
  import.allowance = v.allowance;
  import.clearance = v.clearance;
  import.jump_at_minimum = v.clr_jump_min != 0;
  import.start_point = v.point_type == 1;
  bool first_import = true;
  // Status 0 or 2 means a layer's path is ready to import; another status ends the loop. The flag
  // is cleared only after a full pass, so it is still true below when the driver had no layer at
  // all.
  for (;; first_import = false) {
    int status = 1;
    double z = 0.0;
    if (ZLevelLayerDriver(&status, &z)) return 0;
    if (status != 0 && status != 2) break;
    // The driver's z is the section height without the allowance, which is added back here.
    if (ImportPathTmp(import, z + v.allowance, first_import, step) != 1) return 0;
  }
  if (first_import) {
    // No layer left anything to machine (a stock model no larger than the
    // part): that is told, not written as an empty toolpath.
    zor_error_message(kMsgNoArea);
    return 0;
  }
  return 1;
}

// ---- Hatch and equidistant ----

struct HatchRun {
  int kind = 0;  // 0 hatch, 1 equidistant
};

int hatch_dialog(StockBlock* block, void* context) {
  auto* run = static_cast<HatchRun*>(context);
  // Only the hatch dialog is given the switches. An equidistant run leaves them as they are,
  // though hatch_passes reads them for both kinds.
  HatchSwitches& sw = hatch_switches();
  if (run->kind == 1) {
    auto* dialog = dialog_entry<int(StockBlock*)>("EquidDialog");
    return dialog ? dialog(block) : 0;
  }
  auto* dialog = dialog_entry<int(StockBlock*, int*, int*)>("TrixDialog");
  return dialog ? dialog(block, &sw.cnt_path, &sw.cnt_then_trix) : 0;
}

int hatch_passes(MeshRun& run, void* context) {
  const int kind = static_cast<HatchRun*>(context)->kind;
  const StockBlock& b = run.block;
  LayerRunScope scope;
  if (!PickBoundaryCurves(&scope.boundaries)) return 0;
  double start[3] = {0, 0, 0};
  // Ending the request without a point is allowed: the run goes on with no start point and entry
  // flags 0. Only a status below kStatusEnd cancels.
  const int got = modelling::request_point(kPromptHatchStart, start);
  if (got < modelling::kStatusEnd) return 0;
  if (got == modelling::kStatusPoint) modelling::create_marker_point(start);
  // Rest machining belongs to the hatch form only.
  int rework = 0;
  ZPRM_Get("Sys/Mill3D/bRework", ZPRM_INT, &rework);
  if (kind == 0 && rework) {
    if (mesh::LoadReworkCutter(b.accuracy, b.allowance) != 1) return 0;
  }
  BCnt* boundaries = nullptr;
  if (!BoundaryCurvesToContours(scope.boundaries, &boundaries)) return 0;
  const HatchSwitches& sw = hatch_switches();
  LayerMillSetup s;
  s.combine_tolerance = 2 * LayerModelTolerance();
  s.mode = kind;
  s.options = (sw.cnt_then_trix ? 8 : 0) | (sw.cnt_path ? 0 : 64) | (b.hatch_type == 1 ? 1 : 0);
  s.direction = b.rotation_type;
  s.step = b.step;
  s.boundary_allowance = 0.1 * b.step;
  s.hatch_angle = b.hatch_angle;
  s.entry_flags = got == modelling::kStatusPoint ? 1 : 0;
  // There is no second point in these strategies, so both are set to the same place.
  for (int i = 0; i < 3; ++i) s.start[i] = s.second[i] = start[i];
  int exhausted = 0;
  // The calls run left to right and stop at the first nonzero result, which keeps the order the
  // engine needs: parameters, area, layer. The one layer lies at height 0 without sections, so its
  // passes are planned from the area alone.
  if (LayerMillSetParams(s) || LayerMillSetArea(boundaries, block_outline(run, 0.0)) ||
      LayerMillAddLayer(0.0, nullptr, nullptr, nullptr, &exhausted))
    return 0;
  if (exhausted) {
    // Nothing to machine is told, not written as an empty toolpath.
    zor_error_message(kMsgNoArea);
    return 0;
  }
  // Kept outside the loop and passed by address, so that its state carries over from one path file
  // to the next.
  int first = 1;
  for (;;) {
    int status = 1;
    double z = 0.0;
    if (ZLevelLayerDriver(&status, &z)) return 0;
    if (status != 0 && status != 2) return 1;
    // The driver's z is not used: the planar path gets its heights from the mesh.
    if (RunPathFileOnMesh(kPathTempFileName, &first) != 1) return 0;
  }
}

}  // namespace

// The hatch switches the last hatch dialog left (for the tests).
void GetHatchSwitches(int* cnt_path, int* cnt_then_trix) {
  *cnt_path = hatch_switches().cnt_path;
  *cnt_then_trix = hatch_switches().cnt_then_trix;
}

}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" {

int MillEquidTrix(int equidistant) {
  HatchRun run{equidistant ? 1 : 0};
  // The strategy holds only a pointer to run, which is valid because RunMeshStrategy is called
  // before this function returns.
  MeshStrategy s{"MillEquidTrix", run.kind, hatch_dialog, &run, hatch_passes};
  return RunMeshStrategy(s);
}

int MillZLevel() {
  ZLevelRun run;
  StockBlock stored;
  // The stored block is read first because its eleventh_word takes the place in the strategy
  // record that the kind takes for hatch.
  GetStockBlock(&stored);
  MeshStrategy s{"MillZLevel", stored.eleventh_word, zlevel_dialog, &run, zlevel_passes, false};
  return RunMeshStrategy(s);
}

}  // extern "C"

// The commands of the 3D strategy panel as far as the system has them:
// each asks its parameters, the mesh strategies also pick the objects and
// settle the block; passes that are not yet part of the system are
// reported as not available and leave no toolpath.
#include "strategies/strategy_commands.h"

#include <cstring>

#include "base/entry_table.h"
#include "dialog_entry.h"
#include "mesh/machining_state.h"
#include "model/model_services.h"
#include "strategies/mesh_strategy_run.h"
#include "strategies/surface_choices.h"
#include "strategies/surface_position.h"
#include "toolpath/path_list.h"
#include "toolpath/stock_block.h"
#include "toolpath/strategy_records.h"

namespace zor::strategies {

void CopyCutterToSettings(const CutterRecord& c) {
  auto& s = toolpath::path_writer_settings();
  s.D = c.D;
  s.R = c.R;
  s.L = c.L;
  s.taper = c.taper;
  s.cutter_code = c.position;
  s.cutter_name.assign(c.name, strnlen(c.name, sizeof c.name));
}

// The surface commands' dialog: the cutter and the values into the
// settings and into the cutter positions.
int AskSurfaceValues(int variant, SurfaceDialogValues* values) {
  CutterRecord c;
  int ok = 0;
  if (variant < 0) {
    auto* dialog = dialog_entry<int(CutterRecord*, SurfaceDialogValues*)>("SrfUVDialog");
    ok = dialog ? dialog(&c, values) : 0;
  } else {
    auto* dialog = dialog_entry<int(int, CutterRecord*, SurfaceDialogValues*)>("CntOnSrfDialog");
    ok = dialog ? dialog(variant, &c, values) : 0;
  }
  if (ok != 1) return 0;
  const SurfaceDialogValues& v = *values;
  CopyCutterToSettings(c);
  auto& s = toolpath::path_writer_settings();
  s.clearance = v.clearance;
  s.slow_length = v.slow_length;
  s.four_axis = v.orientation_mode;
  SetCurrentAllowance(v.allowance);
  SurfaceCutter& cutter = surface_cutter();
  cutter.D = c.D;
  cutter.R = c.R;
  cutter.accuracy = v.accuracy;
  cutter.allowance = v.allowance;
  cutter.slope5d = v.slope5d;
  cutter.angle4d = v.angle4d;
  cutter.axis_jump_in = v.jump[0];
  cutter.norm_jump_in = v.jump[1];
  cutter.axis_jump_out = v.jump[2];
  cutter.norm_jump_out = v.jump[3];
  cutter.orientation_mode = v.orientation_mode;
  cutter.rotary_mode = v.rotary_mode;
  mesh::MeshMachining().Moves = mesh::StrategyMoves{v.accuracy, v.slow_length};
  return 1;
}

}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" {


}  // extern "C"

namespace {

// The 3D strategy panel finds the commands by these names.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("MillEquidTrix", reinterpret_cast<void*>(&MillEquidTrix)),
     ZorRegisterEntry("MillBetween2B", reinterpret_cast<void*>(&MillBetween2B)),
     ZorRegisterEntry("MillBetween2B2", reinterpret_cast<void*>(&MillBetween2B2)),
     ZorRegisterEntry("MillBetween2B3", reinterpret_cast<void*>(&MillBetween2B3)),
     ZorRegisterEntry("MillCont3D", reinterpret_cast<void*>(&MillCont3D)),
     ZorRegisterEntry("MillCont3D2", reinterpret_cast<void*>(&MillCont3DFromPath)),
     ZorRegisterEntry("MillZLevel", reinterpret_cast<void*>(&MillZLevel)),
     ZorRegisterEntry("MillSrfUV", reinterpret_cast<void*>(&MillSrfUV)),
     ZorRegisterEntry("MillSrfUVShell", reinterpret_cast<void*>(&MillSrfUVShell)),
     ZorRegisterEntry("MillCntOnSrf", reinterpret_cast<void*>(&MillCntOnSrf)),
     ZorRegisterEntry("MillCntOnSrf1", reinterpret_cast<void*>(&MillCrvOnSrf)),
     ZorRegisterEntry("RecalcToolpath3D", reinterpret_cast<void*>(&RecalcToolpath3D)), true);

}  // namespace

// The drill dialog "INSTRFRSW" (tool kind 3).
#include <cstdio>

#include "cutter_dialog_state.h"
#include "dialog_field_table.h"
#include "platform/dialog.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "base/shell_state.h"
#include "tool_dialog.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/cutter_dialogs.h"

namespace zor2d {
namespace {

// Position, diameter and length are held to ranges in the field table of drill_proc, and each id
// must match the control in the INSTRFRSW template.
constexpr int kAngle = 1137, kPosition = 1135, kDiameter = 1136, kLength = 1138, kName = 1059;
constexpr int kLoad = 1160, kStore = 1161, kDelete = 1162;

struct DrillDialog {
  int position = 1;
  double angle = 30.0, diameter = 10.0, length = 10.0;
  char name[260] = "default";
  zor::shell::DialogPlace place;
};

DrillDialog& G() {
  return detail_context2d().parts.get<DrillDialog>();
}

// Reads the values in the order tool_text writes them, after skipping the leading item, the kind.
// The && chain stops at the first value that fails, so the members before it are already replaced
// and the later ones keep their old values.
void read_tool() {
  DrillDialog& g = G();
  HandoverLines in;
  if (in.open() && in.skip())
    (void)(in.integer(&g.position) && in.real(&g.diameter) && in.real(&g.angle) && in.real(&g.length));
}

// The order of the calls is the format: read_tool expects position, diameter, angle and length
// after the kind, so both must change together.
HandoverText tool_text() {
  const DrillDialog& g = G();
  HandoverText t;
  t.integer(kKindDrill).integer(g.position).real(g.diameter).real(g.angle).real(g.length);
  return t;
}

INT_PTR drill_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  DrillDialog& g = G();
  // The table is rebuilt for each message, and its pointers lead into G(), so an accepted field is
  // stored there directly.
  const ToolDialogSpec spec{kKindDrill, kLoad, kStore, kDelete,
                            {RealField(kAngle, &g.angle, -45, 45), IntField(kPosition, &g.position, 1, 1000),
                             RealField(kDiameter, &g.diameter, 0, kFloatMax), RealField(kLength, &g.length, 0, kFloatMax)},
                            4, kName, g.name, sizeof g.name, &g.place, read_tool, tool_text, nullptr, nullptr};
  return ToolDialogProc(spec, dlg, msg, wp, lp);
}

}  // namespace

void ResetDrillDialog() { G() = DrillDialog{}; }

}  // namespace zor2d

// Copies the caller's values into the kept state and writes them back only when the dialog returns
// 1; otherwise the caller's variables stay untouched. The name is not passed in, so the last one
// stays until ResetDrillDialog.
extern "C" int EditDrillTool(int* position, double* angle, double* diameter, double* length) {
  zor2d::DrillDialog& g = zor2d::G();
  g.position = *position;
  g.angle = *angle;
  g.diameter = *diameter;
  g.length = *length;
  if (ZorDialogBox(GetResInstance2D(), "INSTRFRSW", GethWndGW(), zor2d::drill_proc) != 1) return 0;
  *position = g.position;
  *angle = g.angle;
  *diameter = g.diameter;
  *length = g.length;
  return 1;
}

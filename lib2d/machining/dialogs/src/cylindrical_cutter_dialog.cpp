// The cylindrical-cutter dialog "INSTRFRCIL" (tool kind 1).
#include <cstdio>
#include <cstring>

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

constexpr int kPosition = 1131, kDiameter = 1132, kRadius = 1133, kLength = 1134, kTeeth = 1228, kName = 1059;
constexpr int kLoad = 1176, kStore = 1177, kDelete = 1178;

// These initial values are also what ResetCylindricalDialog restores, the window place and the
// name included.
struct CylindricalDialog {
  int position = 1;
  double diameter = 10.0, radius = 0.0, length = 10.0;
  int numteeth = 1;
  char name[260] = "default";
  zor::shell::DialogPlace place;
};

CylindricalDialog& G() {
  return detail_context2d().parts.get<CylindricalDialog>();
}

// The reads are chained, so the first failure ends them and leaves later members as they were. The
// teeth fall back to 1 only when all the values before them arrived: position 3, diameter 10,
// radius 0, length 30 and nothing more gives one tooth.
void read_tool() {
  CylindricalDialog& g = G();
  HandoverLines in;
  if (in.open() && in.skip() && in.integer(&g.position) && in.real(&g.diameter) && in.real(&g.radius) &&
      in.real(&g.length) && !in.integer(&g.numteeth))
    g.numteeth = 1;  // a tool stored without its teeth has one
}

// The order must match read_tool, which skips the kind written first here.
HandoverText tool_text() {
  const CylindricalDialog& g = G();
  HandoverText t;
  t.integer(kKindMillingCutter).integer(g.position).real(g.diameter).real(g.radius).real(g.length).integer(g.numteeth);
  return t;
}

INT_PTR cylindrical_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  CylindricalDialog& g = G();
  // Built anew for each message; its pointers lead to the lasting record, so edits survive between
  // messages. The 5 must equal the number of fields listed.
  const ToolDialogSpec spec{kKindMillingCutter, kLoad, kStore, kDelete,
                            {IntField(kPosition, &g.position, 1, 1000), RealField(kDiameter, &g.diameter, 0, kFloatMax),
                             RealField(kRadius, &g.radius, 0, kFloatMax), RealField(kLength, &g.length, 0, kFloatMax),
                             IntField(kTeeth, &g.numteeth, 1, 1000)},
                            5, kName, g.name, sizeof g.name, &g.place, read_tool, tool_text, nullptr, nullptr};
  return ToolDialogProc(spec, dlg, msg, wp, lp);
}

}  // namespace

void ResetCylindricalDialog() { G() = CylindricalDialog{}; }

}  // namespace zor2d

extern "C" int EditCylindricalCutter(int* position, double* diameter, double* radius, double* length, char* name) {
  zor2d::CylindricalDialog& g = zor2d::G();
  g.position = *position;
  g.diameter = *diameter;
  g.radius = *radius;
  g.length = *length;
  // A null name leaves the one from the previous use in the dialog. A longer name is cut to 259
  // characters.
  if (name) std::snprintf(g.name, sizeof g.name, "%s", name);
  // On any result but 1 the caller's values stay untouched. The tooth count is not a parameter, so
  // it stays in the dialog's record.
  if (ZorDialogBox(GetResInstance2D(), "INSTRFRCIL", GethWndGW(), zor2d::cylindrical_proc) != 1) return 0;
  *position = g.position;
  *diameter = g.diameter;
  *radius = g.radius;
  *length = g.length;
  // Writes at most 39 characters and the terminator, so the caller's buffer must hold 40 bytes.
  if (name) std::snprintf(name, 40, "%.39s", g.name);
  return 1;
}

// The cylindrical-cutter dialog "INSTRFRCIL" (tool kind 1).
#include <cstdio>
#include <cstring>

#include "cutter_dialog_state.h"
#include "dialog_field_table.h"
#include "platform/dialog.h"
#include "shell/command_table.h"
#include "shell/dialog_framework.h"
#include "shell/shell_state.h"
#include "tool_buttons.h"
#include "zor2d/machining/cutter_database.h"
#include "zor2d/machining/cutter_dialogs.h"

namespace zor2d {
namespace {

constexpr int kPosition = 1131, kDiameter = 1132, kRadius = 1133, kLength = 1134, kTeeth = 1228, kName = 1059;
constexpr int kLoad = 1176, kStore = 1177, kDelete = 1178;

// The values outlast the dialog: G() holds one static instance, so the entries of a closed dialog
// reappear until the caller or the reset overwrites them.
struct CylindricalDialog {
  int position = 1;
  double diameter = 10.0, radius = 0.0, length = 10.0;
  int numteeth = 1;
  char name[260] = "default";
  zor::shell::DialogPlace place;
};

CylindricalDialog& G() {
  static CylindricalDialog g;
  return g;
}

// Ties each control to a member of g with its accepted range. It holds pointers into g, so g must
// outlive it.
struct CylindricalFields {
  FieldSpec f[5];
  explicit CylindricalFields(CylindricalDialog& g)
      : f{IntField(kPosition, &g.position, 1, 1000), RealField(kDiameter, &g.diameter, 0, kFloatMax),
          RealField(kRadius, &g.radius, 0, kFloatMax), RealField(kLength, &g.length, 0, kFloatMax),
          IntField(kTeeth, &g.numteeth, 1, 1000)} {}
};

void fill(HWND dlg) {
  CylindricalDialog& g = G();
  ShowFields(dlg, CylindricalFields(g).f);
  SetDlgItemTextA(dlg, kName, g.name);
  OpenCutterDatabase(kKindMillingCutter);
}

// A refused field ends the read with the fields before it already stored in g and the name
// untouched.
bool read_all(HWND dlg) {
  CylindricalDialog& g = G();
  if (!ReadFields(dlg, CylindricalFields(g).f)) return false;
  ReadName(dlg, kName, g.name, sizeof g.name);
  return true;
}

void load(HWND dlg) {
  CylindricalDialog& g = G();
  if (!LoadChosenTool(dlg, g.name)) return;
  HandoverLines in;
  // The values come in the order store() writes them, the skipped one standing where store() puts
  // the kind. The && chain stops at the first failure, so the teeth fall back to 1 only when the
  // four values before them were read; after an earlier failure the old count stays.
  if (in.open() && in.skip() && in.integer(&g.position) && in.real(&g.diameter) && in.real(&g.radius) &&
      in.real(&g.length) && !in.integer(&g.numteeth))
    g.numteeth = 1;  // a tool stored without its teeth has one
  RemoveCutterHandover();
  fill(dlg);
}

void store(HWND dlg) {
  CylindricalDialog& g = G();
  if (!read_all(dlg)) return;
  HandoverText t;
  t.integer(kKindMillingCutter).integer(g.position).real(g.diameter).real(g.radius).real(g.length).integer(g.numteeth);
  StoreTool(t, g.name);
}

INT_PTR cylindrical_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      G().place.restore(dlg);
      fill(dlg);
      return TRUE;
    case WM_DESTROY: G().place.keep(dlg); return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kLoad: load(dlg); return TRUE;
        case kStore: store(dlg); return TRUE;
        case kDelete: DeleteChosenTool(dlg, G().name); SetDlgItemTextA(dlg, kName, G().name); return TRUE;
        case IDOK:
          // A refused entry keeps the dialog open; the 1 is what EditCylindricalCutter takes as
          // accepted.
          if (read_all(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
  }
  return FALSE;
}

}  // namespace

void ResetCylindricalDialog() { G() = CylindricalDialog{}; }

}  // namespace zor2d

// The caller's values replace those kept from the last run, while the tooth count has no parameter
// and carries over. On cancel the caller's variables are untouched, though the static state may
// already hold loaded values.
extern "C" int EditCylindricalCutter(int* position, double* diameter, double* radius, double* length, char* name) {
  zor2d::CylindricalDialog& g = zor2d::G();
  g.position = *position;
  g.diameter = *diameter;
  g.radius = *radius;
  g.length = *length;
  if (name) std::snprintf(g.name, sizeof g.name, "%s", name);
  if (ZorDialogBox(GetResInstance2D(), "INSTRFRCIL", GethWndGW(), zor2d::cylindrical_proc) != 1) return 0;
  *position = g.position;
  *diameter = g.diameter;
  *radius = g.radius;
  *length = g.length;
  // The caller's buffer must hold 40 bytes: at most 39 characters and the terminating zero are
  // copied.
  if (name) std::snprintf(name, 40, "%.39s", g.name);
  return 1;
}

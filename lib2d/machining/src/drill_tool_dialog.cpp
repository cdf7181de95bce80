// The drill dialog "INSTRFRSW" (tool kind 3).
#include <cstdio>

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

constexpr int kAngle = 1137, kPosition = 1135, kDiameter = 1136, kLength = 1138, kName = 1059;
constexpr int kLoad = 1160, kStore = 1161, kDelete = 1162;

struct DrillDialog {
  int position = 1;
  double angle = 30.0, diameter = 10.0, length = 10.0;
  char name[260] = "default";
  zor::shell::DialogPlace place;
};

DrillDialog& G() {
  static DrillDialog g;
  return g;
}

// Accepted angles run from -45 to 45. The order here is only that of showing and checking; the
// stored text has its own.
struct DrillFields {
  FieldSpec f[4];
  explicit DrillFields(DrillDialog& g)
      : f{RealField(kAngle, &g.angle, -45, 45), IntField(kPosition, &g.position, 1, 1000),
          RealField(kDiameter, &g.diameter, 0, kFloatMax), RealField(kLength, &g.length, 0, kFloatMax)} {}
};

void fill(HWND dlg) {
  DrillDialog& g = G();
  ShowFields(dlg, DrillFields(g).f);
  SetDlgItemTextA(dlg, kName, g.name);
  OpenCutterDatabase(kKindDrill);
}

// Fields are written one by one, so a false return may leave g partly updated, with its old name.
bool read_all(HWND dlg) {
  DrillDialog& g = G();
  if (!ReadFields(dlg, DrillFields(g).f)) return false;
  ReadName(dlg, kName, g.name, sizeof g.name);
  return true;
}

void load(HWND dlg) {
  DrillDialog& g = G();
  if (!LoadChosenTool(dlg, g.name)) return;
  HandoverLines in;
  // Reads position, diameter, angle and length as store() writes them after the kind. A failed
  // read ends the chain and the members after it keep their earlier values; the dialog is refilled
  // either way.
  if (in.open() && in.skip()) {
    (void)(in.integer(&g.position) && in.real(&g.diameter) && in.real(&g.angle) && in.real(&g.length));
  }
  RemoveCutterHandover();
  fill(dlg);
}

void store(HWND dlg) {
  DrillDialog& g = G();
  if (!read_all(dlg)) return;
  HandoverText t;
  // load() depends on this order: the kind first, which it skips, and the diameter before the
  // angle.
  t.integer(kKindDrill).integer(g.position).real(g.diameter).real(g.angle).real(g.length);
  StoreTool(t, g.name);
}

INT_PTR drill_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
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
          if (read_all(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
  }
  return FALSE;
}

}  // namespace

// Assigning a fresh object also discards the remembered dialog place, not only the tool values.
void ResetDrillDialog() { G() = DrillDialog{}; }

}  // namespace zor2d

// Seeds the static state from the caller, runs the dialog and copies back only when it ends with
// 1. On any other result it returns 0 and leaves the arguments alone. The name is not passed, so
// it carries over from the previous run.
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

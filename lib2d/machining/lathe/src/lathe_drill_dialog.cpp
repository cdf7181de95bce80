// The lathe drilling dialog "LTH_DRILL": the drill of kind 11 with its
// database buttons, the strategy heights, and picks of three heights and
// the start point that close the dialog, take the point and open it again.
#include <algorithm>
#include <cstring>

#include "base/dialog_framework.h"
#include "base/entry_table.h"
#include "base/resources.h"
#include "dialog_field_table.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/cutter_handover.h"
#include "lib2d/machining/operation_dialogs.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "base/shell_state.h"
#include "utils/dialog_fields.h"
#include "utils/dialog_params.h"

namespace zor2d {
namespace {

constexpr int kAppRet[2] = {1193, 1194};
constexpr int kCycle = 1202, kName = 1059, kUpDown = 1364, kNumber = 1060;
constexpr int kSaveDefaults = 3, kLoad = 1160, kStore = 1161, kDelete = 1162;
constexpr int kPickSafe = 1368, kPickBegin = 1369, kPickDepth = 1372, kPickStart = 1375;
constexpr int kPromptPick = 43;

// Shared by the dialog procedure and the loop in LatheDrillDialog. The fields are read into these
// working copies, so the caller's records change only on OK or when the defaults are saved.
struct LatheDrill {
  DrillTool tool;
  LatheDrillStrategy strategy;
  int pick = 0;  // why the dialog ended: 0 OK or Cancel, 1..4 a pick
  zor::shell::DialogPlace place;
};
LatheDrill& G() {
  return detail_context2d().parts.get<LatheDrill>();
}

// The fields in their reading order (the name and the switch between).
void tool_fields(FieldSpec (&f)[6]) {
  // The specs hold addresses inside the detail's working copy, so they are built anew for each
  // show or read instead of being kept.
  DrillTool& t = G().tool;
  // The limits on the tip keep the edge angle 90 - Tip / 2, which LatheDrillCutter derives,
  // between 0.5 and 89.95 degrees.
  const FieldSpec all[] = {RealField(1055, &t.Tip, 0.1, 179.0), IntField(kNumber, &t.Number, 0, 1000),
                           RealField(1054, &t.Diametr, 0, kFloatMax), RealField(1027, &t.Shank_diametr, 0, kFloatMax),
                           RealField(1056, &t.Length, 0, kFloatMax), RealField(1057, &t.Length_max, 0, kFloatMax)};
  std::copy(all, all + 6, f);
}
void strategy_fields(FieldSpec (&f)[6]) {
  LatheDrillStrategy& s = G().strategy;
  // H_Out alone may not be negative: it is a length whose sign LatheDrillPoints takes from AppRet.
  // The other values are positions and may lie on either side of zero.
  const FieldSpec all[] = {RealField(1058, &s.H_Out, 0, kFloatMax),           RealField(1063, &s.H_Safe, -kFloatMax, kFloatMax),
                           RealField(1062, &s.H_Depth, -kFloatMax, kFloatMax), RealField(1064, &s.H_Begin, -kFloatMax, kFloatMax),
                           RealField(1065, &s.X_Begin, -kFloatMax, kFloatMax), RealField(1066, &s.Y_Begin, -kFloatMax, kFloatMax)};
  std::copy(all, all + 6, f);
}

// Fills the controls from the working copy, both when the dialog opens and after a database load
// has replaced the tool.
void show(HWND dlg) {
  FieldSpec t[6], s[6];
  tool_fields(t);
  strategy_fields(s);
  ShowFields(dlg, t);
  ShowFields(dlg, s);
  ShowName(dlg, kName, G().tool.Name);
  CheckRadioGroup(dlg, kAppRet, 2, G().strategy.AppRet);
  CheckDlgButton(dlg, kCycle, G().strategy.L_Cicle ? 1 : 0);
}

// false at the first refused field, which keeps the dialog on it.
bool read(HWND dlg) {
  FieldSpec t[6], s[6];
  tool_fields(t);
  strategy_fields(s);
  // When a field of the second group is refused, the name and the switch are already in the
  // working copy. That does not reach the caller, since Cancel returns without copying anything
  // back.
  if (!ReadFields(dlg, t)) return false;
  ReadName(dlg, kName, G().tool.Name, sizeof G().tool.Name);
  G().strategy.L_Cicle = IsDlgButtonChecked(dlg, kCycle) ? 1 : 0;
  return ReadFields(dlg, s);
}

// The records the dialog works for (copied back on save as defaults) and
// the tables of their stored values.
struct DrillDialogRun {
  // Both pointers are borrowed from the caller of LatheDrillDialog, which sets them before the
  // dialog opens. save_defaults dereferences them unchecked.
  DrillTool* tool_record = nullptr;
  LatheDrillStrategy* strategy_record = nullptr;
  ZdpParam tool_table[10];
  ZdpParam strategy_table[8];
};
DrillDialogRun& dialog_run() { return session_context2d().parts.get<DrillDialogRun>(); }

// Binds each stored key to a field of the given records. The tables keep bare addresses, so they
// must be rebuilt whenever other records are meant and not used after those records are gone. A
// new entry needs the array size, the copy count and the counts passed to the ZDP calls changed
// together.
void make_tables(DrillTool& t, LatheDrillStrategy& s) {
  const ZdpParam tool[] = {{"Sys/2D/LthDrill/Instr/Diametr", ZDP_DOUBLE, &t.Diametr},
                           {"Sys/2D/LthDrill/Instr/Step", ZDP_DOUBLE, &t.Step},
                           {"Sys/2D/LthDrill/Instr/Length", ZDP_DOUBLE, &t.Length},
                           {"Sys/2D/LthDrill/Instr/Tip", ZDP_DOUBLE, &t.Tip},
                           {"Sys/2D/LthDrill/Instr/Shank_diametr", ZDP_DOUBLE, &t.Shank_diametr},
                           {"Sys/2D/LthDrill/Instr/Length_max", ZDP_DOUBLE, &t.Length_max},
                           {"Sys/2D/LthDrill/Instr/Number", ZDP_INT, &t.Number},
                           {"Sys/2D/LthDrill/Instr/Type", ZDP_INT, &t.Type},
                           {"Sys/2D/LthDrill/Instr/Uidentificator", ZDP_INT, &t.Uidentificator},
                           {"Sys/2D/LthDrill/Instr/Name", ZDP_TEXT_BUF, t.Name}};
  const ZdpParam strategy[] = {{"Sys/2D/LthDrill/Strateg/AppRet", ZDP_INT, &s.AppRet},
                               {"Sys/2D/LthDrill/Strateg/L_Cicle", ZDP_INT, &s.L_Cicle},
                               {"Sys/2D/LthDrill/Strateg/H_Out", ZDP_DOUBLE, &s.H_Out},
                               {"Sys/2D/LthDrill/Strateg/H_Safe", ZDP_DOUBLE, &s.H_Safe},
                               {"Sys/2D/LthDrill/Strateg/H_Depth", ZDP_DOUBLE, &s.H_Depth},
                               {"Sys/2D/LthDrill/Strateg/H_Begin", ZDP_DOUBLE, &s.H_Begin},
                               {"Sys/2D/LthDrill/Strateg/X_Begin", ZDP_DOUBLE, &s.X_Begin},
                               {"Sys/2D/LthDrill/Strateg/Y_Begin", ZDP_DOUBLE, &s.Y_Begin}};
  std::copy(tool, tool + 10, dialog_run().tool_table);
  std::copy(strategy, strategy + 8, dialog_run().strategy_table);
}

// Writes through to the caller's records as well as to the stored defaults, so a later Cancel does
// not take these values back.
void save_defaults() {
  DrillDialogRun& run = dialog_run();
  *run.tool_record = G().tool;
  *run.strategy_record = G().strategy;
  // The tables are bound to the caller's records, not to the working copy, which is why the
  // copying comes first.
  make_tables(*run.tool_record, *run.strategy_record);
  ZDP_UpdateIni(run.tool_table, 10);
  ZDP_UpdateIni(run.strategy_table, 8);
}

// The tool travels between the dialog and the database through the handover. Storing writes it
// there and then stores it by name; loading has the database fill it and then reads it into the
// working copy.
void database_button(HWND dlg, int id) {
  char name[32] = {};
  if (id == kStore) {
    // A refused field ends the button before anything is handed over, so values that fail their
    // limits are not stored.
    if (!read(dlg)) return;
    if (WriteDrillCutterMemory(G().tool, kKindLatheDrill)) StoreCutterInDatabase(G().tool.Name);
    // Removed even when writing it failed, so that no leftover is there for the next exchange.
    RemoveCutterHandover();
    return;
  }
  // Load and delete both need a chosen name; without one the tool and the database stay as they
  // are.
  if (ChooseCutterName(dlg, name) != 1) return;
  if (id == kDelete) {
    DeleteCutterFromDatabase(name);
  } else if (LoadCutterFromDatabase(name) == 1) {
    // The handover has to be read before it is removed, and the fields are refreshed last because
    // they still show the previous tool.
    ReadDrillCutterMemory(G().tool, kKindLatheDrill);
    RemoveCutterHandover();
    show(dlg);
  }
}

// Serves both as the test for a pick button and as the code that take_pick acts on, so 0 must stay
// reserved for "no pick".
int pick_of(int id) {
  switch (id) {
    case kPickSafe: return 1;
    case kPickBegin: return 2;
    case kPickDepth: return 3;
    case kPickStart: return 4;
    default: return 0;
  }
}

INT_PTR proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      // The creation parameter is taken as the dialog's name, so whoever opens this dialog must
      // pass a string there.
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      G().place.restore(dlg);
      OpenCutterDatabase(kKindLatheDrill);
      show(dlg);
      CreateUpDown(dlg, kNumber, kUpDown, G().tool.Number, 1, 256);
      SetDlgItemTextA(dlg, 1349, "LTH_DRILL");
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // A pick closes the dialog with the same result as OK and differs only in the pick code. The
      // fields are read first, so typed values survive the closing and show again on reopening.
      if (id == IDOK || pick_of(id)) {
        if (!read(dlg)) return TRUE;
        G().pick = pick_of(id);
        EndDialog(dlg, 1);
      } else if (id == IDCANCEL) {
        // With the pick at 0 the loop in LatheDrillDialog ends instead of opening the dialog
        // again.
        G().pick = 0;
        EndDialog(dlg, 0);
      } else if (id == kSaveDefaults) {
        if (read(dlg)) save_defaults();
      } else if (id == kLoad || id == kStore || id == kDelete) {
        database_button(dlg, id);
      } else if (HIWORD(wp) == BN_CLICKED) {
        // The direction is stored at the click, because read() does not look at these radio
        // buttons.
        SetRadioGroupValue(dlg, id, kAppRet, 2, &G().strategy.AppRet);
      }
      return TRUE;
    }
    case WM_DESTROY:
      // Kept at each closing, so the dialog comes back in the same place after a pick.
      G().place.keep(dlg);
      return FALSE;
  }
  return FALSE;
}

// A pick of the dialog: the value changes only when a point was picked.
void take_pick(int pick) {
  LatheDrillStrategy& s = G().strategy;
  double x = 0, y = 0;
  if (pick == 4) {
    // The picking functions are found by their registered names; if one is not registered, the
    // pick does nothing and the dialog just opens again.
    auto pick_xy = zor::shell::entry<int(int, double*, double*)>("PickCoordinateXY");
    if (pick_xy && pick_xy(kPromptPick, &x, &y) == 1) s.X_Begin = x, s.Y_Begin = y;
    return;
  }
  auto pick_x = zor::shell::entry<int(int, double*)>("PickCoordinateX");
  if (!pick_x || pick_x(kPromptPick, &x) != 1) return;
  // Heights are stored relative to X_Begin, which LatheDrillPoints adds again: a point picked at x
  // = 120 with X_Begin = 100 gives 20. Picking a new start point later therefore shifts the
  // heights along with it.
  double* target = pick == 1 ? &s.H_Safe : pick == 2 ? &s.H_Begin : &s.H_Depth;
  *target = x - s.X_Begin;
}

}  // namespace
}  // namespace zor2d

namespace zor2d {

int LatheDrillParams(DrillTool* tool, LatheDrillStrategy* strategy, bool store) {
  make_tables(*tool, *strategy);
  DrillDialogRun& run = dialog_run();
  // The single | makes both tables go through whatever the first call returns, and merges the two
  // results.
  if (store) return ZDP_Set(run.tool_table, 10) | ZDP_Set(run.strategy_table, 8);
  return ZDP_Get(run.strategy_table, 8) | ZDP_Get(run.tool_table, 10);
}

}  // namespace zor2d

using namespace zor2d;

// Returns 1 with both records updated after OK, otherwise 0. Each pick ends one pass of the loop,
// and the next pass shows the dialog with the new value.
extern "C" int LatheDrillDialog(DrillTool* tool, LatheDrillStrategy* strategy) {
  LatheDrill& g = G();
  g.tool = *tool;
  g.strategy = *strategy;
  dialog_run().tool_record = tool;
  dialog_run().strategy_record = strategy;
  for (;;) {
    // Cleared before each opening, so that a dialog that fails to open is not mistaken for the
    // previous pick and the loop can end.
    g.pick = 0;
    const INT_PTR r = ZorDialogBox(GetResInstance2D(), "LTH_DRILL", GethWndGW(), proc);
    if (g.pick == 0) {
      if (r != 1) return 0;
      *tool = g.tool;
      *strategy = g.strategy;
      return 1;
    }
    take_pick(g.pick);
  }
}

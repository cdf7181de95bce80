// The machining command groups of the 2D mode.
#include "lib2d/machining/machining_groups.h"

#include <filesystem>
#include <string>

#include "lib2d/machining/centre_milling.h"
#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/cutter_dialogs.h"
#include "lib2d/machining/cutting_command.h"
#include "lib2d/machining/drilling_command.h"
#include "lib2d/machining/edm_commands.h"
#include "lib2d/machining/engraving_commands.h"
#include "lib2d/machining/equidistant_milling.h"
#include "lib2d/machining/lathe_commands.h"
#include "lib2d/machining/marking_command.h"
#include "lib2d/machining/pocket_command.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/serial_marking.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/machining/toolpath_transform.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Message numbers for JobTreeCommand: the first is shown with the library name, the second with
// the entry name and then the library name.
constexpr int kLibraryMissing = 525;
constexpr int kEntryMissing = 526;
constexpr const char* kJobTreeLibrary = "jobtree.dll";

// Commands are held by name and looked up when run, so each name must match its registered entry
// exactly. The argument separates variants of one command: DrillingCommand runs with 0, 1 and 2
// under sub-codes 6, 15 and 11.
const MillRow2D kMillRows[] = {
    {1, "ContourMillingCommand", 0, MillRun2D::Loop},
    {2, "MillContEqwCommand", 0, MillRun2D::Loop},
    {3, "Engraving2dCommand", 0, MillRun2D::Save},
    {4, "PocketCommand", 0, MillRun2D::SavesItself},
    {5, "PocketCommand", 1, MillRun2D::SavesItself},
    {6, "DrillingCommand", 0, MillRun2D::Loop},
    {7, "Engraving3dCommand", 0, MillRun2D::Save},
    {8, "CuttingCommand", 0, MillRun2D::SavesItself},
    {9, "LatheRoughingCommand", 0, MillRun2D::Save},
    {10, "LatheContourCommand", 0, MillRun2D::Save},
    {11, "DrillingCommand", 2, MillRun2D::Save},
    {12, "Edm2AxisCommand", 0, MillRun2D::SavesItself},
    {13, "Edm4AxisCommand", 0, MillRun2D::SavesItself},
    {14, "Engraving2dCommand", 1, MillRun2D::Save},
    {15, "DrillingCommand", 1, MillRun2D::Save},
    {16, "LatheDrillingCommand", 0, MillRun2D::LoopToEnd},
    {17, "CongraveCommand", 0, MillRun2D::Save},
    {18, "SpiderCommand", 0, MillRun2D::Save},
    {19, "SerialMarkingCommand", 0, MillRun2D::SavesItself},
};

using Command = int (*)(int);

// Entries are registered as bare void pointers, so a command named in kMillRows must really take
// one int and return int.
Command command_of(const char* name) { return zor::shell::entry<int(int)>(name); }

// One run under the next toolpath name; the command's result, or 0 when no
// name was free.
int named_run(Command command, int argument, bool confirm) {
  // Leaves before BeginToolpathRun2D, so there is no begun run that would still need finishing.
  if (InitPathName2D(CurrentToolpathFile()) < 0) return 0;
  BeginToolpathRun2D();
  const int result = command(argument);
  // Results 0 and -1 both close the run with 0, while any other value, negative ones included,
  // closes it with 1.
  if (confirm && result != 0 && result != -1) FinishToolpathRun2D(1);
  else if (confirm) FinishToolpathRun2D(0);
  return result;
}

int run_mill_row(const MillRow2D& row) {
  Command command = command_of(row.command);
  // Checked once before the switch, so a missing command is reported a single time and never
  // enters one of the loops.
  if (!command) return zor::shell::command_unavailable(row.command);
  switch (row.run) {
    case MillRun2D::SavesItself: return command(row.argument);
    case MillRun2D::Save: return named_run(command, row.argument, true);
    // With results 1, 1, 0 the first two runs are confirmed, the third is closed unconfirmed, and
    // the row ends.
    case MillRun2D::Loop:
      while (named_run(command, row.argument, true) != 0) {
      }
      return 0;
    // With results 1, 0, -1 the first run is confirmed, the second is closed unconfirmed but the
    // loop goes on, and the third ends it.
    case MillRun2D::LoopToEnd:
      while (named_run(command, row.argument, true) != -1) {
      }
      return 0;
  }
  return 0;
}

// The order is the sub-code order: M2D_TranPath takes the name at sub_code - 1, so a new entry
// also needs its range check widened.
const char* const kTranPathCommands[] = {"ScaleToolpathCommand", "MoveToolpathCommand", "MirrorToolpathCommand",
                                         "RotateToolpathCommand", "CopyToolpathToPointsCommand"};

// Calls the entry of that name with the arguments, or shows that it is not
// available.
template <class Fn, class... Args>
void call_or_unavailable(const char* name, Args... args) {
  // Fn has to be spelled out by the caller, because the looked-up entry carries no type of its
  // own. The entry's result is dropped.
  if (auto f = zor::shell::entry<Fn>(name)) f(args...);
  else zor::shell::command_unavailable(name);
}

// The work file of the work tree: the detail file with the extension "jtr".
std::string job_tree_file() { return std::filesystem::path(DetailPath2D()).replace_extension(".jtr").string(); }

}  // namespace
}  // namespace zor2d

using namespace zor2d;

// Returns null for a code without a row, which includes 20 and 21. The pointer refers to the
// static table, so the caller must not free it.
const MillRow2D* FindMillRow2D(int sub_code) {
  for (const MillRow2D& r : kMillRows)
    if (r.sub_code == sub_code) return &r;
  return nullptr;
}

extern "C" {

// Codes 20 and 21 are handled before the table lookup. EndCommand2D follows in each case, even for
// an unknown code, which gives 0.
int M2D_Mill(int sub_code) {
  int result = 0;
  if (sub_code == 20) result = ChooseCutterDatabase();
  else if (sub_code == 21) result = JobTreeCommand(0);
  else if (const MillRow2D* row = FindMillRow2D(sub_code)) result = run_mill_row(*row);
  EndCommand2D();
  return result;
}

int M2D_TranPath(int sub_code) {
  // Keeps the index into the five names in range, and rejects a bad code before a toolpath name is
  // taken.
  if (sub_code < 1 || sub_code > 5) return 0;
  if (InitPathName2D(CurrentToolpathFile()) < 0) return 0;
  const char* name = kTranPathCommands[sub_code - 1];
  auto command = zor::shell::entry<int(char*)>(name);
  BeginToolpathRun2D();
  // 260 bytes is the size the transform commands expect for the path they write here.
  char source[260] = {};
  const int result = command ? command(source) : zor::shell::command_unavailable(name);
  // The command is ended before the run is finished, whereas M2D_Mill finishes its runs first and
  // ends the command last.
  EndCommand2D();
  if (result != 0) FinishToolpathRun2D(1);
  else {
    FinishToolpathRun2D(0);
    RedrawDetail();
  }
  return result;
}

// Codes 1 to 5 return 0 whatever their entry returned, while 6 to 10 pass on the result of the
// call they make.
int M2D_ZorE2d(int sub_code) {
  HWND gw = GethWndGW();
  switch (sub_code) {
    case 1:
      // The start point goes back to the origin, as the core sets it.
      call_or_unavailable<void(int, double, double, double)>("Set_startpoint", 1, 0.0, 0.0, 0.0);
      RedrawDetail();
      return 0;
    case 2:
    case 3:
    case 5:
      // These three entries share one signature and differ only in name. APT_Params takes a
      // further int and so has its own case.
      call_or_unavailable<int(HWND)>(sub_code == 2 ? "SetBlock" : sub_code == 3 ? "S_Params" : "APT_Settings", gw);
      return 0;
    case 4: call_or_unavailable<int(HWND, int)>("APT_Params", gw, 0); return 0;
    case 6: return EditCurrentCylindricalCutter();
    case 7: return EditCurrentConicalCutter();
    case 8: return EditCurrentDrillTool();
    // Codes 9 and 10 are forwarded to other groups under those groups' own numbering: 10 here
    // becomes 3 in M2D_Import.
    case 9: return zor::shell::call_entry("M2D_Trans", 9);
    case 10: return zor::shell::call_entry("M2D_Import", 3);
    default: return 0;
  }
}

// Looks the entries up anew at each call and needs only ZorShowJobTree; each of the others is
// tested before use and skipped when absent. The int argument is ignored and is there so that the
// command has the common signature.
int JobTreeCommand(int) {
  using zor::shell::entry;
  auto show = entry<int(HWND, const char*)>("ZorShowJobTree");
  auto init = entry<void()>("ZorInitJobTree");
  auto destroy = entry<void()>("ZorDestroyJobTree");
  auto geometry = entry<void(int)>("ZorJobTreeSetGeometry");
  auto generate = entry<void()>("ZorJobTreeGenerate");
  auto toolpath = entry<void()>("ZorJobTreeShowToolpath");
  // The library registers its entries when it is there at all.
  if (!show && !init && !destroy && !geometry && !generate && !toolpath) {
    error_message2d(kLibraryMissing, kJobTreeLibrary);
    return 0;
  }
  if (!show) {
    error_message2d(kEntryMissing, "ZorShowJobTree", kJobTreeLibrary);
    return 0;
  }
  // Kept in a named string because show receives its c_str() on each pass of the loop, so the text
  // must outlive a single call.
  const std::string work_file = job_tree_file();
  if (init) init();
  // The dialog is shown again after each action until it returns 1. Results 7, 8, 1 generate, show
  // the toolpath and then leave; a code with no action, or whose entry is absent, just shows the
  // dialog again.
  for (;;) {
    const int r = show(GethWndGW(), work_file.c_str());
    if (r == 1) break;
    if (r == 6 && geometry) geometry(0);
    else if (r == 7 && generate) generate();
    else if (r == 8 && toolpath) toolpath();
  }
  // Matches the init call above: each runs at most once per command, however often the dialog was
  // reopened.
  if (destroy) destroy();
  return 1;
}

}  // extern "C"

// Must run before a group is used, since command_of finds commands only by registered name. Names
// in kMillRows that are not listed here, such as DrillingCommand, have to come from the register
// functions called at the end.
void Zor2DRegisterMachiningGroups() {
  ZorRegisterEntry("M2D_Mill", reinterpret_cast<void*>(&M2D_Mill));
  ZorRegisterEntry("M2D_TranPath", reinterpret_cast<void*>(&M2D_TranPath));
  ZorRegisterEntry("M2D_ZorE2d", reinterpret_cast<void*>(&M2D_ZorE2d));
  ZorRegisterEntry("JobTreeCommand", reinterpret_cast<void*>(&JobTreeCommand));
  ZorRegisterEntry("PocketCommand", reinterpret_cast<void*>(&PocketCommand));
  ZorRegisterEntry("CuttingCommand", reinterpret_cast<void*>(&CuttingCommand));
  ZorRegisterEntry("ContourMillingCommand", reinterpret_cast<void*>(&ContourMillingCommand));
  ZorRegisterEntry("CylinderContourMillingCommand", reinterpret_cast<void*>(&CylinderContourMillingCommand));
  ZorRegisterEntry("MillContEqwCommand", reinterpret_cast<void*>(&MillContEqwCommand));
  ZorRegisterEntry("Engraving2dCommand", reinterpret_cast<void*>(&Engraving2dCommand));
  Zor2DRegisterLatheCommands();
  Zor2DRegisterToolpathTransforms();
  Zor2DRegisterDrilling();
  Zor2DRegisterPunching();
  Zor2DRegisterSerialMarking();
  Zor2DRegisterEdmCommands();
  zor2d::Zor2DRegisterEngravingCommands();
}

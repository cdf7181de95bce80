/*
 * Asks the user for an IGES file and the translator's options, and appends those options as text
 * to the caller's argument vector. DlgIGES_Params runs the main dialog, which can open the
 * settings dialog on top of itself. Both work on one IgesSettings object of the session: the
 * ticked values stay there between calls, while the pending list belongs to a single opening. The
 * settings dialog fills pending on OK, the main dialog adds its own options on OK, and only then
 * are the texts copied to the vector.
 */
#include "shell/iges_options.h"

#include <cfloat>
#include <cmath>
#include <deque>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "shell/file_dialogs.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "utils/dialog_fields.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kPath = 3107;
constexpr int kBrowse = 3108;
constexpr int kSettings = 3181;
constexpr int kAllTypes = 3109;
constexpr int kTolMode[] = {3115, 3116};
constexpr int kTolerance = 3117;
constexpr int kCoordinates[] = {3331, 3332, 3333};
constexpr int kAssociativity = 3134, kSubfigureInstances = 3137, kSubfigureDefinitions = 3139;

struct Flag {
  int box;
  const char* option;
};
// Paired by index with IgesSettings::first, whose size and the loops over it are written as a
// literal 6; a new entry needs all of them changed.
constexpr Flag kFirstOptions[] = {{3113, "-ntf"}, {3133, "-nsw"}, {3135, "-npe"}, {3118, "-t"}, {3114, "-p"}, {3138, "-bb"}};
// The row order is the order of the options and of IgesSettings::types, not that of the box ids:
// 3129 stands before 3128.
constexpr Flag kTypes[] = {{3110, "100"}, {3111, "102"}, {3112, "104"}, {3119, "106"}, {3120, "108"}, {3121, "110"},
                           {3122, "112"}, {3123, "114"}, {3124, "116"}, {3125, "118"}, {3126, "120"}, {3127, "122"},
                           {3129, "126"}, {3128, "128"}, {3130, "140"}, {3131, "143"}, {3132, "144"}, {3136, "186"}};
constexpr int kTypeCount = static_cast<int>(std::size(kTypes));

// The settings kept while the process runs, and the option texts handed
// out (the translator reads them after the dialog has ended).
struct IgesSettings {
  std::mutex mutex;
  bool first[6] = {};
  bool all_types = true;
  // One true for each row of kTypes. A row added there without a value here would start unticked,
  // because missing initialisers become false.
  bool types[kTypeCount] = {true, true, true, true, true, true, true, true, true,
                            true, true, true, true, true, true, true, true, true};
  bool associativity = false, subfigure_instances = false, subfigure_definitions = false;
  int tol_mode = 0;
  double tolerance = 0.1;
  int coordinates = 0;
  std::vector<std::string> pending;  // options of the current opening
  // A deque, since push_back leaves existing elements where they are. A vector would move the
  // strings when it grows and leave the caller's char pointers dangling. Nothing here removes
  // entries, so the texts live as long as the settings.
  std::deque<std::string> kept;      // every option text handed out (stable addresses)
  DialogPlace main_place, set_place;
};

IgesSettings& ig() { return zor::model::session().state<IgesSettings>(); }

void enable_types(HWND dlg, bool all) {
  for (const auto& t : kTypes) EnableWindow(GetDlgItem(dlg, t.box), !all);
}

void show_settings(HWND dlg) {
  IgesSettings& s = ig();
  for (int i = 0; i < 6; ++i) CheckDlgButton(dlg, kFirstOptions[i].box, s.first[i]);
  CheckDlgButton(dlg, kAllTypes, s.all_types);
  for (int i = 0; i < kTypeCount; ++i) CheckDlgButton(dlg, kTypes[i].box, s.types[i]);
  CheckDlgButton(dlg, kAssociativity, s.associativity);
  CheckDlgButton(dlg, kSubfigureInstances, s.subfigure_instances);
  CheckDlgButton(dlg, kSubfigureDefinitions, s.subfigure_definitions);
  CheckRadioGroup(dlg, kTolMode, 2, s.tol_mode);
  SetDlgItemDoubleText(dlg, kTolerance, s.tolerance);
  CheckRadioGroup(dlg, kCoordinates, 3, s.coordinates);
  enable_types(dlg, s.all_types);
  EnableWindow(GetDlgItem(dlg, kTolerance), s.tol_mode == 1);
}

// OK of the settings dialog: false when the tolerance is out of range.
bool take_settings(HWND dlg) {
  IgesSettings& s = ig();
  double tol = s.tolerance;
  int mode = IsDlgButtonChecked(dlg, kTolMode[1]) ? 1 : 0;
  // Checked before anything is stored, so a refused tolerance leaves settings and pending
  // untouched and the dialog open. In mode 0 the field is not read and the earlier tolerance is
  // kept.
  if (mode == 1 && !GetDlgItemDoubleRange(dlg, kTolerance, &tol, FLT_MIN, FLT_MAX)) return false;
  for (int i = 0; i < 6; ++i) s.first[i] = IsDlgButtonChecked(dlg, kFirstOptions[i].box);
  s.all_types = IsDlgButtonChecked(dlg, kAllTypes);
  for (int i = 0; i < kTypeCount; ++i) s.types[i] = IsDlgButtonChecked(dlg, kTypes[i].box);
  s.associativity = IsDlgButtonChecked(dlg, kAssociativity);
  s.subfigure_instances = IsDlgButtonChecked(dlg, kSubfigureInstances);
  s.subfigure_definitions = IsDlgButtonChecked(dlg, kSubfigureDefinitions);
  s.tol_mode = mode;
  s.tolerance = tol;
  s.coordinates = IsDlgButtonChecked(dlg, kCoordinates[2]) ? 2 : IsDlgButtonChecked(dlg, kCoordinates[1]) ? 1 : 0;
  // The options in their fixed order.
  for (int i = 0; i < 6; ++i)
    if (s.first[i]) s.pending.emplace_back(kFirstOptions[i].option);
  // The list names the types that are not ticked: with only the box of "110" cleared, the options
  // are "-b" and "110". With all types on, nothing is added, whatever the single boxes say.
  if (!s.all_types) {
    s.pending.emplace_back("-b");
    for (int i = 0; i < kTypeCount; ++i)
      if (!s.types[i]) s.pending.emplace_back(kTypes[i].option);
  }
  if (s.tol_mode == 1) {
    char buf[64];
    // The value follows the letter without a space, so a tolerance of 0.1 gives "-r0.1".
    std::snprintf(buf, sizeof buf, "-r%-lg", s.tolerance);
    s.pending.emplace_back(buf);
  }
  if (s.coordinates == 1) s.pending.emplace_back("-cuv");
  if (s.coordinates == 2) s.pending.emplace_back("-cxyz");
  return true;
}

INT_PTR settings_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      ig().set_place.restore(dlg);
      show_settings(dlg);
      return TRUE;
    case WM_DESTROY:
      ig().set_place.keep(dlg);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kAllTypes: enable_types(dlg, IsDlgButtonChecked(dlg, kAllTypes)); return TRUE;
        // The two ids of kTolMode; either click re-evaluates whether the tolerance field is
        // enabled.
        case 3115:
        case 3116: EnableWindow(GetDlgItem(dlg, kTolerance), IsDlgButtonChecked(dlg, kTolMode[1])); return TRUE;
        case IDOK:
          if (take_settings(dlg)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      break;
  }
  return FALSE;
}

void choose_file(HWND dlg) {
  char file[kPathSize] = "";
  GetDlgItemTextA(dlg, kPath, file, sizeof file);
  if (IgesOpenDialog(dlg, file, nullptr)) SetDlgItemTextA(dlg, kPath, file);
}

INT_PTR main_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer; it is used only on OK, which comes later.
  auto** args = reinterpret_cast<char**>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      ZorSetDlgName(dlg, "IMPORT_IGES");
      ig().main_place.restore(dlg);
      SetDlgItemTextA(dlg, kPath, reinterpret_cast<char**>(lp)[1]);
      CheckDlgButton(dlg, 3135, 0);
      for (int id : {3133, 3134, 3138}) EnableWindow(GetDlgItem(dlg, id), FALSE);
      // The file chooser opens during initialisation, so the path is normally filled in before the
      // main dialog is used. Cancelling it leaves the proposed path in place.
      choose_file(dlg);
      return TRUE;
    case WM_DESTROY:
      ig().main_place.keep(dlg);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kBrowse: choose_file(dlg); return TRUE;
        case kSettings: {
          // Options of an earlier opening of the settings are dropped.
          std::vector<std::string> before;
          // Pending is emptied first because take_settings only appends; a second OK would
          // otherwise repeat the options of the first. If the dialog does not end with 1, the
          // earlier options are swapped back.
          before.swap(ig().pending);
          if (DialogBoxParamA(GetResInstance(), "IMPORT_IGES_SET", dlg, settings_proc,
                              reinterpret_cast<LPARAM>("IMPORT_IGES_SET")) != 1)
            ig().pending.swap(before);
          return TRUE;
        }
        case IDOK: {
          char path[kPathSize] = "";
          GetDlgItemTextA(dlg, kPath, path, sizeof path);
          // Copies up to kPathSize characters, so the caller's args[1] must be a writable buffer
          // of that size.
          std::snprintf(args[1], kPathSize, "%s", path);
          IgesSettings& s = ig();
          // These three are added when their box is not ticked, and also when the settings dialog
          // was never opened. With the starting values, a plain OK therefore yields "-b402",
          // "-b408" and "-b308".
          if (!s.associativity) s.pending.emplace_back("-b402");
          if (!s.subfigure_instances) s.pending.emplace_back("-b408");
          if (!s.subfigure_definitions) s.pending.emplace_back("-b308");
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int DlgIGES_Params(char** args, int* count) {
  // The vector must arrive with the path in slot 1, and needs room for kIgesMaxOptions more
  // pointers after the first *count.
  if (!args || !count || *count < 2 || !args[1]) return 0;
  IgesSettings& s = ig();
  std::lock_guard lock(s.mutex);
  s.pending.clear();
  if (DialogBoxParamA(GetResInstance(), "IMPORT_IGES", GethWndGW(), main_proc, reinterpret_cast<LPARAM>(args)) != 1) {
    s.pending.clear();
    return 0;
  }
  // Options beyond the limit are dropped from the end without a message.
  const size_t n = std::min(s.pending.size(), static_cast<size_t>(kIgesMaxOptions));
  for (size_t i = 0; i < n; ++i) {
    s.kept.push_back(s.pending[i]);
    // With *count at 3 and three options, slots 3 to 5 are filled and *count becomes 6. The
    // pointer is taken from the copy in kept, as pending is cleared below.
    args[*count + static_cast<int>(i)] = s.kept.back().data();
  }
  *count += static_cast<int>(n);
  s.pending.clear();
  return 1;
}

}  // extern "C"

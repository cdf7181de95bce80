// The program editor's settings (the tool-axis length of APT programs, the
// NC settings of NC programs) and the split of an NC program into parts,
// each through its modal dialog over parameter-store keys.
#include <cfloat>
#include <string>
#include <vector>

#include "apt_editor_state.h"
#include "base/dialog_framework.h"
#include "base/messages.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "model/views.h"
#include "panel_fields.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "shell/apt_editor.h"
#include "shell/file_dialogs.h"
#include "shell/progress_bar.h"
#include "settings_tables.h"
#include "utils/param_store.h"

using namespace zor::toolpath;

namespace zor::shell {
namespace {

constexpr int kMsgProgress = 129;

// The two settings dialogs: constant tables, made as the library loads and
// only read after.
const SettingsDialog kAptEditPar{"APTEDITPAR", {}, {}, {{3421, "Sys/Mill/EditApt/APT/NormLen", 0.0, DBL_MAX}}};

// Control 3421 stands in both tables under different keys, so APT and NC programs keep separate
// NormLen values.
const SettingsDialog kMshParams{
    "MSHPARAMS",
    {{{3202, 3203}, "Sys/Mill/EditApt/MillType"},
     {{3204, 3206}, "Sys/Mill/EditApt/CodXYZ"},
     {{3207, 3208, 3209}, "Sys/Mill/EditApt/CodIJK"},
     {{3214, 3215, 3222}, "Sys/Mill/EditApt/CodF", 0},
     {{3223, 3224, 3225}, "Sys/Mill/EditApt/CodFLathe", 1},
     {{3217, 3219}, "Sys/Mill/EditApt/CodEOL"},
     {{3212, 3210}, "Sys/Mill/EditApt/Coor"}},
    {{3211, "Sys/Mill/EditApt/ParChk"}},
    {{3205, "Sys/Mill/EditApt/AcArc", 0.0, DBL_MAX},
     {3216, "Sys/Mill/EditApt/Scale", -DBL_MAX, DBL_MAX},
     {3421, "Sys/Mill/EditApt/MSH/NormLen", 0.0, DBL_MAX},
     {3218, "Sys/Mill/EditApt/FirstPntX", -DBL_MAX, DBL_MAX},
     {3220, "Sys/Mill/EditApt/FirstPntY", -DBL_MAX, DBL_MAX},
     {3221, "Sys/Mill/EditApt/FirstPntZ", -DBL_MAX, DBL_MAX}}};

// Decides whether confirmed NC settings call for the program to be read again. Only the fields
// compared here count: a new setting that alters how lines are recognised must be added, or the
// old drawing stays. Numbers are compared exactly, so a scale going from 1.0 to 1.001 is a change.
bool drawing_settings_changed(const NcSettings& a, const NcSettings& b) {
  return a.millType != b.millType || a.codXYZ != b.codXYZ || a.codIJK != b.codIJK ||
         a.numberCode() != b.numberCode() || a.parChk != b.parChk || a.coor != b.coor || a.acArc != b.acArc ||
         a.scale != b.scale || a.home.x != b.home.x || a.home.y != b.home.y || a.home.z != b.home.z;
}

// ---- The split dialog ----

constexpr int kSplitModes[2] = {3222, 3221};
// Control numbers are unique only within one dialog: 3220 to 3225 also occur in kMshParams, for
// other fields.
constexpr int kSplitSize = 3220, kSplitLines = 3240, kSplitFirst = 3225;
constexpr int kSplitName = 3223, kSplitExtension = 3224, kSplitBegin = 3226, kSplitEnd = 3227;
constexpr int kBrowseBegin = 3228, kBrowseEnd = 3229;
constexpr int kMaxPartNumber = 999;

// Text beyond kPathSize - 1 characters is cut off; an empty field gives an empty string.
std::string field_text(HWND dlg, int id) {
  char text[kPathSize] = "";
  GetDlgItemTextA(dlg, id, text, sizeof text);
  return text;
}

// The buffer carries the field's present text into the file dialog and the chosen path back out;
// the field is left alone when the dialog returns false.
void browse(HWND dlg, int field) {
  char file[kPathSize] = "";
  std::snprintf(file, sizeof file, "%s", field_text(dlg, field).c_str());
  if (file_dialog(dlg, file, nullptr, false, false, {get_message(762), get_message(750)}))
    SetDlgItemTextA(dlg, field, file);
}

// The SplitSettings pointer arrives with WM_INITDIALOG and is kept in DWLP_USER for later
// messages. Before that message s is null, so only the cases that follow it may use s.
INT_PTR split_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<SplitSettings*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      s = reinterpret_cast<SplitSettings*>(lp);
      ZorSetDlgName(dlg, "MSHDIV");
      // The mode is the index into kSplitModes: 0 checks control 3222, 1 checks 3221.
      CheckDlgButton(dlg, kSplitModes[0], s->mode == 0 ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, kSplitModes[1], s->mode == 1 ? BST_CHECKED : BST_UNCHECKED);
      show_field(dlg, DoubleField{kSplitSize, 0.0, DBL_MAX}, s->partSizeKb);
      show_field(dlg, IntField{kSplitLines, 0, INT_MAX}, s->maxLines);
      show_field(dlg, IntField{kSplitFirst, 0, kMaxPartNumber}, s->firstPart);
      SetDlgItemTextA(dlg, kSplitName, s->nameTemplate.c_str());
      SetDlgItemTextA(dlg, kSplitExtension, s->extensionTemplate.c_str());
      SetDlgItemTextA(dlg, kSplitBegin, s->beginTemplate.c_str());
      SetDlgItemTextA(dlg, kSplitEnd, s->endTemplate.c_str());
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          // Fields are read into a copy, so a rejected value or a cancel leaves the caller's
          // settings as they were.
          SplitSettings t = *s;
          // The first field that fails ends the reading, and returning without EndDialog keeps the
          // dialog open for a correction.
          if (!read_field(dlg, DoubleField{kSplitSize, 0.0, DBL_MAX}, &t.partSizeKb) ||
              !read_field(dlg, IntField{kSplitFirst, 0, kMaxPartNumber}, &t.firstPart) ||
              !read_field(dlg, IntField{kSplitLines, 0, INT_MAX}, &t.maxLines))
            return TRUE;
          t.mode = IsDlgButtonChecked(dlg, kSplitModes[1]) == BST_CHECKED ? 1 : 0;
          t.nameTemplate = field_text(dlg, kSplitName);
          t.extensionTemplate = field_text(dlg, kSplitExtension);
          t.beginTemplate = field_text(dlg, kSplitBegin);
          t.endTemplate = field_text(dlg, kSplitEnd);
          *s = t;
          EndDialog(dlg, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        case kBrowseBegin: browse(dlg, kSplitBegin); return TRUE;
        case kBrowseEnd: browse(dlg, kSplitEnd); return TRUE;
        default: return FALSE;
      }
  }
  return FALSE;
}

}  // namespace

int editor_settings() {
  Editor& e = editor();
  AptProgram& p = e.program;
  const NcSettings before = p.nc;
  if (e.kind == 1) {
    // The program's current parChk goes into the store before the dialog runs on it; this write
    // remains even when the user cancels.
    ZPRM_Set("Sys/Mill/EditApt/ParChk", ZPRM_INT, p.nc.parChk);
    if (!run_settings(e.window, kMshParams)) return 0;
  } else if (!run_settings(e.window, kAptEditPar)) {
    return 0;
  }
  p.nc = LoadNcSettings();
  if (e.kind == 1 && drawing_settings_changed(before, p.nc)) {
    // The program is read and drawn again from its first line to the caret.
    const int caret = e.doc.line_from_position(e.doc.caret());
    // The drawn runs go first, because each ShownRun points to a run of the program that is about
    // to be read again.
    clear_drawing();
    InitProgressBar(kMsgProgress);
    RecognizeText(p, e.doc.text(), false, ProgramKind::Nc, [](double done) { return ProgressBar(done) != 0; });
    // Closed before interpret_to, which puts up its own bar for long programs.
    EndProgressBar();
    interpret_to(caret);
  }
  if (e.window) SetFocus(GetDlgItem(e.window, kAptEditControl));
  refresh_drawing();
  return 1;
}

// Returns 0 for a program that isn't NC, has no file path yet, or whose dialog was cancelled;
// otherwise the result of SplitNcProgram.
int editor_split() {
  Editor& e = editor();
  if (e.kind != 1 || e.path.empty()) return 0;
  // The name template starts as the program's own name.
  if (!e.split_named) {
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name. Only the last extension is dropped: "dir/part.v2.nc" gives "part.v2".
    std::string name = e.path.substr(e.path.find_last_of("\\/") + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    e.split.nameTemplate = name;
    // Set even if the dialog is then cancelled; while it holds, a template the user confirmed
    // isn't overwritten by the file name.
    e.split_named = true;
  }
  if (DialogBoxParamA(GetResInstance(), "MSHDIV", e.window, split_proc, reinterpret_cast<LPARAM>(&e.split)) != IDOK)
    return 0;
  // The parts are written from the program lines: the caret's line first
  // read again.
  reread_shown_line();
  return SplitNcProgram(e.program, e.path.c_str(), e.split);
}

}  // namespace zor::shell

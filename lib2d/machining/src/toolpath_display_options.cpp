// The display options dialog "TPDRAW": the step delay of the dynamic
// display, the viewing section's height and what the drawing shows.
#include "lib2d/core_link.h"
#include "lib2d/machining/toolpath_display.h"
#include "base/dialog_framework.h"
#include "base/resources.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"

namespace zor2d {
namespace {

constexpr int kDelayField = 1227, kSectionField = 1228;
constexpr int kChecks[4] = {1147, 1148, 1149, 1150};

// The order of the four fields must match that of kChecks, since the dialog uses one index for
// both. Only 0 to 3 are valid.
int32_t* check_value(int i) {
  ToolpathDisplayOptions& o = toolpath_display_options();
  int32_t* v[4] = {&o.show_rapids, &o.show_compensation, &o.show_trace, &o.show_direction};
  return v[i];
}

INT_PTR options_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Static, so the place kept at WM_DESTROY is there when the dialog is opened again.
  static zor::shell::DialogPlace place;
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      place.restore(dlg);
      SetDlgItemIntText(dlg, kDelayField, toolpath_display_options().step_delay);
      // The field shows the level with its sign turned: a section_level of -5 appears as 5, and OK
      // turns it back.
      SetDlgItemDoubleText(dlg, kSectionField, -toolpath_display_options().section_level);
      for (int i = 0; i < 4; ++i) CheckDlgButton(dlg, kChecks[i], *check_value(i) ? 1 : 0);
      return TRUE;
    case WM_DESTROY: place.keep(dlg); return FALSE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        double delay = 0, section = 0;
        // Both fields are read into locals before anything is stored. If either is refused the
        // dialog stays open and the options are unchanged.
        if (!GetDlgItemDoubleRange(dlg, kDelayField, &delay, 0, 3.4028234663852886e38)) return TRUE;
        if (!GetDlgItemDoubleExpr(dlg, kSectionField, &section)) return TRUE;
        // The fraction is dropped, so 2.7 is stored as 2, and step_wait starts from the same
        // value.
        toolpath_display_options().step_delay = toolpath_display_options().step_wait = static_cast<int32_t>(delay);
        toolpath_display_options().section_level = -section;
        for (int i = 0; i < 4; ++i) *check_value(i) = IsDlgButtonChecked(dlg, kChecks[i]) == 1 ? 1 : 0;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// Gives 1 only when the dialog was left with OK; after Cancel the options are as before.
int EditToolpathDisplayOptions() {
  return ZorDialogBox(GetResInstance2D(), "TPDRAW", GethWndGW(), options_proc) == IDOK ? 1 : 0;
}

}  // namespace zor2d

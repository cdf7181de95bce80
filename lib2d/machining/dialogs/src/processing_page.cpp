/*
 * Runs the dialog page for feed rates and heights. The values sit in one ProcessingPageValues in
 * the detail context, which the page shows when it is created and writes back when it is saved.
 * SetTabParamsParobrc loads that copy from entries registered with the shell and
 * GetTabParamsParobrc returns it to them. The load has to come before the page is created, because
 * nothing refreshes the controls later, and the hand-back after a successful save.
 */
#include "lib2d/machining/processing_page.h"

#include "base/dialog_framework.h"
#include "base/entry_table.h"
#include "base/resources.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"
#include "lib2d/context2d.h"

namespace zor2d {
namespace {

constexpr double kFloatMax = 3.4028234663852886e38;
// The numbers in the names count from one and the arrays from zero, and the ids do not rise with
// them: kF5 (3146) goes with f[4], kF4 (3147) with f[3].
constexpr int kF2 = 3144, kF3 = 3145, kF5 = 3146, kF4 = 3147, kF8 = 3049;
constexpr int kH1 = 3027, kH2 = 3043, kH3 = 3044, kH4 = 3048;
constexpr int kHeightsSwitch = 1222, kPicture = 1343;

// f[0], f[5] and f[6] have no control here, so they go back to the shell as they were loaded.
void fill(HWND dlg) {
  const ProcessingPageValues& v = ProcessingPage();
  SetDlgItemFeed(dlg, kF2, v.f[1]);
  SetDlgItemDoubleText(dlg, kF3, v.f[2]);
  SetDlgItemDoubleText(dlg, kF5, v.f[4]);
  SetDlgItemDoubleText(dlg, kF4, v.f[3]);
  SetDlgItemDoubleText(dlg, kH1, v.h[0]);
  SetDlgItemDoubleText(dlg, kH2, v.h[1]);
  SetDlgItemDoubleOrDash(dlg, kH3, v.h[2]);
  SetDlgItemDoubleText(dlg, kH4, v.h[3]);
  SetDlgItemDoubleText(dlg, kF8, v.f[7]);
  CheckDlgButton(dlg, kHeightsSwitch, v.heights_switch ? 1 : 0);
  SetDlgItemTextA(dlg, kPicture, "HEIGHTS_BMP");
}

INT_PTR page_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    fill(dlg);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

ProcessingPageValues& ProcessingPage() {
  return detail_context2d().parts.get<ProcessingPageValues>();
}

HWND CreateDlgParobrc(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "PAROBRC", parent, page_proc); }

// The chain stops at the first refusal, so the fields after it and the heights switch keep their
// old values. The comma expression yields true even for an unticked box, which therefore cannot
// fail the save.
int TabSaveDlgParobrc(HWND dlg) {
  ProcessingPageValues& v = ProcessingPage();
  // In the order of the page; the first refused field keeps the user on it.
  return GetDlgItemFeed(dlg, kF2, &v.f[1]) && GetDlgItemDoubleRange(dlg, kF3, &v.f[2], 0, kFloatMax) &&
                 GetDlgItemDoubleRange(dlg, kF5, &v.f[4], 0, kFloatMax) &&
                 GetDlgItemDoubleRange(dlg, kF4, &v.f[3], 0, kFloatMax) && GetDlgItemDoubleExpr(dlg, kH1, &v.h[0]) &&
                 GetDlgItemDoubleExpr(dlg, kH2, &v.h[1]) && GetDlgItemDoubleOrDash(dlg, kH3, &v.h[2]) &&
                 GetDlgItemDoubleRange(dlg, kH4, &v.h[3], 0, kFloatMax) &&
                 GetDlgItemDoubleRange(dlg, kF8, &v.f[7], 0, kFloatMax) &&
                 ((v.heights_switch = IsDlgButtonChecked(dlg, kHeightsSwitch) ? 1 : 0), true)
             ? 1
             : 0;
}

// The switch is the return value of Get_heights, while the heights come through the pointers. If
// an entry is not registered, its part of the copy keeps what it held.
void SetTabParamsParobrc() {
  ProcessingPageValues& v = ProcessingPage();
  if (auto get = zor::shell::entry<int(double*, double*, double*, double*)>("Get_heights"))
    v.heights_switch = get(&v.h[0], &v.h[1], &v.h[2], &v.h[3]);
  if (auto get = zor::shell::entry<int(double*, double*, double*, double*, double*, double*, double*, double*)>(
          "Get_feedrates"))
    get(&v.f[0], &v.f[1], &v.f[2], &v.f[3], &v.f[4], &v.f[5], &v.f[6], &v.f[7]);
}

void GetTabParamsParobrc() {
  const ProcessingPageValues& v = ProcessingPage();
  zor::shell::call_if_registered<const double*, const double*, const double*, const double*, int>(
      "Set_heights", &v.h[0], &v.h[1], &v.h[2], &v.h[3], v.heights_switch);
  zor::shell::call_if_registered<const double*, const double*, const double*, const double*, const double*,
                                 const double*, const double*, const double*>(
      "Set_feedrates", &v.f[0], &v.f[1], &v.f[2], &v.f[3], &v.f[4], &v.f[5], &v.f[6], &v.f[7]);
}

}  // namespace zor2d

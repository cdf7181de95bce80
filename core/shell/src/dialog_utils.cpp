/*
 * Helpers for dialogs: a modal prompt for a number with a check box, a style that lets keyboard
 * navigation enter a child window, and track bars used as fractions. NewPathNumber passes the
 * address of a local PathNumber to its dialog procedure, which changes it when the input is
 * accepted; the caller's variables are written after the dialog has returned 1. The two track bar
 * functions share one range and one way of reversing, so a fraction from 0 to 1 is read back to
 * within 1/512.
 */
#include "shell/dialog_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/dialog.h"
#include "platform/dialog_buttons.h"
#include "shell/command_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "utils/dialog_fields.h"

namespace zor::shell {
namespace {

constexpr int kNumberField = 3387;
constexpr int kNumberUpDown = 3388;
constexpr int kKeepCheck = 3386;
constexpr int kTrackbarRange = 256;

struct PathNumber {
  int number;
  int maximum;
  int flag;
};

INT_PTR path_number_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer, so that case takes it from lp instead.
  auto* p = reinterpret_cast<PathNumber*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      p = reinterpret_cast<PathNumber*>(lp);
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      SendDlgItemMessageA(dlg, kNumberUpDown, UDM_SETRANGE32, 0, p->maximum);
      SetDlgItemInt(dlg, kNumberField, static_cast<UINT>(p->number), TRUE);
      CheckDlgButton(dlg, kKeepCheck, p->flag ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      if (EndOnOkCancel(dlg, LOWORD(wp), [&] {
            // Out of range: the field takes the nearest bound, the message
            // is shown and the dialog stays open.
            int v = 0;
            if (!GetDlgItemIntRange(dlg, kNumberField, &v, 0, p->maximum)) return false;
            p->number = static_cast<int>(v);
            p->flag = IsDlgButtonChecked(dlg, kKeepCheck) == BST_CHECKED;
            return true;
          }))
        return TRUE;
      break;
  }
  return FALSE;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {


int NewPathNumber(int* number, int maximum, int* flag) {
  PathNumber p{number ? *number : 0, maximum, flag ? *flag : 0};
  // A cancelled dialog, or one that could not be opened, leaves both of the caller's variables
  // untouched.
  if (DialogBoxParamA(GetResInstance(), "NEWPATHNUM", GethWndGW(), path_number_proc, reinterpret_cast<LPARAM>(&p)) != 1)
    return 0;
  if (number) *number = p.number;
  if (flag) *flag = p.flag;
  return 1;
}

void SetControlParent(HWND window) {
  if (!window) return;
  SetWindowLongPtrA(window, GWL_EXSTYLE, GetWindowLongPtrA(window, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
}

void SetTrackbarFraction(HWND dialog, int id, double value, int reversed) {
  value = std::clamp(value, 0.0, 1.0);
  // Reversed after the clamp, so the result still lies between 0 and 1.
  if (reversed) value = 1.0 - value;
  SendDlgItemMessageA(dialog, id, TBM_SETRANGE, TRUE, MAKELPARAM(0, kTrackbarRange));
  // For example 0.25 reversed is 0.75, position 192, and GetTrackbarFraction gives (256 - 192) /
  // 256 = 0.25 again.
  SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, static_cast<LPARAM>(std::lround(value * kTrackbarRange)));
}

double GetTrackbarFraction(HWND dialog, int id, int reversed) {
  const auto pos = static_cast<double>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
  return reversed ? (kTrackbarRange - pos) / kTrackbarRange : pos / kTrackbarRange;
}

}  // extern "C"

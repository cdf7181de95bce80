#pragma once
// Dialogs built from the templates of the resource tables, by name.
// A modal dialog runs in the calling thread: after WM_INITDIALOG the UI
// driver fills its fields and presses its button, one queued answer at a
// time, until the dialog procedure ends it with EndDialog. The procedure
// sees what a person's actions would send: EN_CHANGE and EN_KILLFOCUS,
// BN_CLICKED, LBN_/CBN_SELCHANGE, TCN_SELCHANGING/TCN_SELCHANGE, the
// scroll messages of up-down controls and trackbars, and last the
// WM_COMMAND of the pressed button.
#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/ui_driver.h"

// Returns the dialog's EndDialog result, or -1 when the template is missing.
// Throws plat::ui::DriverError when the driver has no fitting answer (the
// dialog is destroyed first).
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc, LPARAM init);
inline INT_PTR DialogBoxParam(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc, LPARAM init) {
  return DialogBoxParamA(instance, template_name, owner, proc, init);
}
inline INT_PTR DialogBoxA(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc) {
  return DialogBoxParamA(instance, template_name, owner, proc, 0);
}
// A modeless dialog of the calling thread; null when the template is missing.
HWND CreateDialogParamA(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc, LPARAM init);
inline HWND CreateDialogParam(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc, LPARAM init) {
  return CreateDialogParamA(instance, template_name, owner, proc, init);
}
inline HWND CreateDialogA(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc) {
  return CreateDialogParamA(instance, template_name, owner, proc, 0);
}
BOOL EndDialog(HWND dlg, INT_PTR result);
LRESULT DefDlgProcA(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// Takes the message when it is for the dialog or one of its controls.
BOOL IsDialogMessageA(HWND dlg, MSG* msg);
inline BOOL IsDialogMessage(HWND dlg, MSG* msg) { return IsDialogMessageA(dlg, msg); }

HWND GetDlgItem(HWND dlg, int id);
BOOL SetDlgItemTextA(HWND dlg, int id, const char* text);
inline BOOL SetDlgItemText(HWND dlg, int id, const char* text) { return SetDlgItemTextA(dlg, id, text); }
UINT GetDlgItemTextA(HWND dlg, int id, char* buf, int size);
inline UINT GetDlgItemText(HWND dlg, int id, char* buf, int size) { return GetDlgItemTextA(dlg, id, buf, size); }
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed);
BOOL CheckDlgButton(HWND dlg, int id, UINT state);
UINT IsDlgButtonChecked(HWND dlg, int id);
BOOL CheckRadioButton(HWND dlg, int first, int last, int checked);
LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp);
inline LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  return SendDlgItemMessageA(dlg, id, msg, wp, lp);
}

// Scroll codes the driver sends for up-down controls and trackbars.
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBPOSITION = 4;

namespace plat {

// Fills an open dialog's fields and presses its button as a person would
// (modal dialogs do this by themselves; modeless ones are answered with
// this). Throws plat::ui::AnswerMismatch for a control the dialog lacks, a
// disabled control, an item a list does not hold.
void apply_dialog_answer(HWND dlg, const ui::DialogAnswer& answer);

// The values of a dialog's controls in words ("\"12\"", "check=1",
// "sel=2 \"Фреза\"", "pos=5"), static texts included.
std::vector<std::pair<int, std::string>> dialog_fields(HWND dlg);
// The template a dialog was built from (empty for other windows).
std::string dialog_template_name(HWND dlg);

}  // namespace plat

#include "base/comment_dialog.h"

#include <cstdio>

#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "base/resources.h"
#include "base/shell_state.h"

namespace {

constexpr int kCommentField = 3300;
constexpr int kCommentLimit = 255;

HWND g_dialog = nullptr;

INT_PTR comment_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dlg, kCommentField, EM_LIMITTEXT, kCommentLimit, 0);
      SetDlgItemTextA(dlg, kCommentField, reinterpret_cast<const char*>(lp));
      return TRUE;
    case WM_COMMAND:
      // Enter keeps the dialog open: the text is taken when the command asks.
      return LOWORD(wp) == IDOK ? TRUE : FALSE;
  }
  return FALSE;
}

// Headless, the person's edit is the driver's next answer for this dialog.
void take_driver_edit() {
  auto pending = plat::ui::pending_answers();
  if (pending.empty() || pending.front().kind != plat::ui::AnswerKind::Dialog ||
      pending.front().dialog.name != "SETCOMMENT")
    return;
  plat::apply_dialog_answer(g_dialog, plat::ui::take_dialog("SETCOMMENT"));
}

}  // namespace

extern "C" {

void InitCommentDialog(const char* text) {
  EndCommentDialog();
  char kept[kCommentLimit + 1];
  std::snprintf(kept, sizeof kept, "%s", text ? text : "");
  g_dialog = CreateDialogParamA(GetResInstance(), "SETCOMMENT", GethWnd(), comment_proc, reinterpret_cast<LPARAM>(kept));
  if (g_dialog) take_driver_edit();
}

void GetCommentDialog(char* buffer, int size) {
  if (size <= 0) return;
  buffer[0] = '\0';
  if (g_dialog) GetDlgItemTextA(g_dialog, kCommentField, buffer, size);
}

void EndCommentDialog() {
  if (g_dialog) DestroyWindow(g_dialog);
  g_dialog = nullptr;
}

}  // extern "C"

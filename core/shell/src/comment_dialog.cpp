#include "shell/comment_dialog.h"

#include <cstdio>

#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "shell/dialog_framework.h"

namespace {

constexpr int kCommentField = 3300;
constexpr int kCommentLimit = 255;

// The text the dialog opens with; the window thread creates the dialog.
char g_initial[kCommentLimit + 1] = "";
zor::shell::DialogPlace g_place;

INT_PTR comment_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_place.restore(dlg, zor::shell::FirstPlace::LowerRight);
      SendDlgItemMessageA(dlg, kCommentField, EM_LIMITTEXT, kCommentLimit, 0);
      SetDlgItemTextA(dlg, kCommentField, g_initial);
      return TRUE;
    case WM_DESTROY:
      g_place.keep(dlg);
      return FALSE;
    case WM_COMMAND:
      // Enter keeps the dialog open: the text is taken when the command asks.
      return LOWORD(wp) == IDOK ? TRUE : FALSE;
  }
  return FALSE;
}

ModelessDialog g_dialog{"SETCOMMENT", nullptr, -1, comment_proc, nullptr};

}  // namespace

extern "C" {

void InitCommentDialog(const char* text) {
  EndCommentDialog();
  std::snprintf(g_initial, sizeof g_initial, "%s", text ? text : "");
  zor::shell::modeless_request(0, &g_dialog);
  // Headless, the person's edit is the driver's next answer for this dialog.
  zor::shell::take_queued_answer(g_dialog.window, "SETCOMMENT");
}

void GetCommentDialog(char* buffer, int size) {
  if (size <= 0) return;
  buffer[0] = '\0';
  if (g_dialog.window) GetDlgItemTextA(g_dialog.window, kCommentField, buffer, size);
}

void EndCommentDialog() {
  zor::shell::modeless_request(1, &g_dialog);
}

}  // extern "C"

#include "base/comment_dialog.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/ui_driver.h"
#include "base/command_queries.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "base/dialog_framework.h"
#include "base/session_states.h"

namespace {

constexpr int kCommentField = 3300;
constexpr int kAccept = 1, kRefuse = -1;
constexpr int kCommentLimit = 255;

constexpr int kNoAnswer = -100;

INT_PTR comment_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// The run's comment dialog.
struct CommentDialog {
  // The text the dialog opens with (UTF-8, as the dialog shows it); the
  // window thread creates the dialog.
  char initial[4 * kCommentLimit + 1] = "";
  zor::shell::DialogPlace place;
  // The driver's answer is applied as the dialog opens, before the question
  // waits: its button is kept for the question (kNoAnswer: none).
  bool answering = false;
  std::atomic<int> answer{kNoAnswer};
  ModelessDialog dialog{"SETCOMMENT", nullptr, -1, comment_proc, nullptr};
};
CommentDialog& cd() { return zor::base::session_state<CommentDialog>(); }

// OK (or Enter in the comment) accepts what the question asks, Esc
// refuses it, as the buttons of the view would.
void answer(int status) {
  if (cd().answering)
    cd().answer = status;
  else
    SetRetStat(status);
}

INT_PTR comment_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  CommentDialog& d = cd();
  switch (msg) {
    case WM_INITDIALOG:
      d.place.restore(dlg, zor::shell::FirstPlace::LowerRight);
      SendDlgItemMessageA(dlg, kCommentField, EM_LIMITTEXT, kCommentLimit, 0);
      SetDlgItemTextA(dlg, kCommentField, d.initial);
      return TRUE;
    case WM_DESTROY:
      d.place.keep(dlg);
      return FALSE;
    case WM_COMMAND:
      // The dialog stays open: the text is taken when the command asks.
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        answer(LOWORD(wp) == IDOK ? kAccept : kRefuse);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

extern "C" {

void InitCommentDialog(const char* text) {
  EndCommentDialog();
  CommentDialog& d = cd();
  // Comments are kept in the program's code page; the dialog shows UTF-8.
  plat::copy_bounded(plat::cp1251_to_utf8(text ? text : ""), d.initial, sizeof d.initial);
  zor::shell::modeless_request(0, &d.dialog);
  // Headless, the person's edit is the driver's next answer for this dialog.
  d.answer = kNoAnswer;
  d.answering = true;
  zor::shell::take_queued_answer(d.dialog.window, "SETCOMMENT");
  d.answering = false;
}

int TakeCommentDialogAnswer(int* status) {
  const int kept = cd().answer.exchange(kNoAnswer);
  if (kept == kNoAnswer) return 0;
  if (status) *status = kept;
  return 1;
}

void GetCommentDialog(char* buffer, int size) {
  if (size <= 0) return;
  buffer[0] = '\0';
  HWND dlg = cd().dialog.window;
  if (!dlg) return;
  // Typed in UTF-8, kept in the program's code page (a character it lacks
  // becomes '?').
  std::vector<char> typed(static_cast<size_t>(size) * 4 + 1, '\0');
  GetDlgItemTextA(dlg, kCommentField, typed.data(), static_cast<int>(typed.size()));
  plat::copy_bounded(plat::utf8_to_cp1251(typed.data()), buffer, size);
}

void EndCommentDialog() {
  CommentDialog& d = cd();
  d.answer = kNoAnswer;
  zor::shell::modeless_request(1, &d.dialog);
}

}  // extern "C"

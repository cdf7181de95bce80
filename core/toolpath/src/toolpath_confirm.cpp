/*
 * Shows a toolpath file on the screen, asks the user about it and cleans the display again.
 * CommentToolpath3D wraps the question in a comment dialog and stores the comment when the answer
 * is positive. The frame, the active flag, the tool symbol and the drawn path are shared display
 * state, so each is set up before the drawing and taken down after the answer.
 */
#include "toolpath/toolpath_confirm.h"

#include <cstdlib>
#include <cstring>

#include "base/command_queries.h"
#include "base/comment_dialog.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "base/command_queries.h"
#include "base/entry_table.h"
#include "model/session.h"
#include "toolpath/path_records.h"
#include "toolpath/toolpath_files.h"
#include "toolpath/toolpath_store.h"

namespace zor::toolpath {
namespace {
// How many confirmations are open (a host call may ask again inside one):
// the tool symbol is built by the first and freed by the last.
struct Confirmations {
  int open = 0;
};
int& nesting() { return model::session().state<Confirmations>().open; }
constexpr int kAccepted = 1970;
}  // namespace

int confirm_nesting() { return nesting(); }

}  // namespace zor::toolpath

extern "C" {

// The result is -1 unless the question is reached; then it is the answer. The question is asked
// only when the drawing reports success.
int ConfirmToolpathEx(const char* path, int, int prompt) {
  if (!IsTextToolpath(path)) return zor_error_message(828);
  const char* dot = std::strrchr(path, '.');
  // The path number is what follows the last dot: part.12 gives 12, and a name without a dot gives
  // 0.
  int number = dot ? std::atoi(dot + 1) : 0;
  std::FILE* f = zor::toolpath::open_file(path, "r");
  if (f == nullptr) return zor_error_message(120, path);
  ResetPathFrame();
  double D = 0, R = 0, L = 0, height = 0, taper = 0;
  int code = 0;
  int result = -1;
  bool raised = false;
  // A file that ends within the header never raises the nesting count, and raised keeps the
  // decrement below in step with that.
  if (ReadPathHeaderBasic(f, &D, &R, &L, &code, &height, &taper) != kRecordEnd) {
    raised = true;
    if (++zor::toolpath::nesting() == 1 && !BuildToolSymbol(D, R, L, taper)) {
      zor_error_message(201);
    } else {
      SetPathDisplayActive(1);
      int moves = 0;
      if (DrawToolpath3DFile(f, &moves) > 0)
        result = zor_get_alternative_u(zor_make_message_tmp(prompt, number, code, D, R, moves));
    }
  }
  SetPathDisplayActive(0);
  EndPathFrame();
  std::fclose(f);
  if (raised && --zor::toolpath::nesting() == 0) FreeToolSymbol();
  EnterDisplay();
  // The path is cleared only after the answer, so it stays visible while the question is open.
  ClearPathDisplay();
  LeaveDisplay();
  RedrawView();
  return result;
}

int ConfirmToolpath3D(const char* path, int prompt) { return ConfirmToolpathEx(path, 0, prompt); }

int CommentToolpath3D(const char* path, int prompt) {
  char comment[256];
  if (!ReadToolpathComment(path, comment, sizeof comment)) return 0;
  InitCommentDialog(comment);
  int result = ConfirmToolpathEx(path, 0, prompt);
  // The text must be fetched before EndCommentDialog closes the dialog; it is written once the
  // drawing has closed the file. Answers above 1 store the comment too, but without the closing
  // message.
  if (result > 0) GetCommentDialog(comment, sizeof comment);
  EndCommentDialog();
  if (result >= 1) WriteToolpathComment(path, comment);
  // An acceptance is said where the question stood.
  if (result == 1) {
    const char* dot = std::strrchr(path, '.');
    zor_closing_message(zor::toolpath::kAccepted, dot ? std::atoi(dot + 1) : 0);
  }
  return result;
}

}  // extern "C"

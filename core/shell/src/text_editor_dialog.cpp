/*
 * Runs a modal text editor around a TextEditor object, which holds the text, the selection and the
 * file commands, while the dialog's edit control displays them. Typing flows from the control to
 * the object through take_text, and commands that change the text flow back through show_text. The
 * window rectangle and search texts are kept in the model session, so the next opening finds them
 * again.
 */
#include "shell/text_editor_dialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "shell/file_dialogs.h"
#include "base/shell_state.h"
#include "utils/text_editor.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kEdit = utils::TextEditor::kEditControlId;
constexpr int kSelectAll = 25;
constexpr int kMinExtent = 50;

// What outlives one opening: the window rectangle and the search texts.
struct EditorState {
  // A left edge of -1 means that no rectangle has been kept yet, and place then computes one.
  RECT rect{-1, 0, 0, 0};
  std::string find;
  std::string replace;
};

EditorState& es() { return zor::model::session().state<EditorState>(); }

// Lives on the stack of TextEditorDialog for the length of the modal dialog; the window holds only
// a pointer to it.
struct Session {
  std::string path;
  std::unique_ptr<utils::TextEditor> editor;
  bool updating = false;  // the dialog itself is changing the control
};

std::optional<std::string> choose_text_file(HWND owner, bool save) {
  char file[kPathSize] = "";
  const std::vector<std::string> filters = {"Text Files (*.TXT)\r*.txt", "All Files (*.*)\r*.*"};
  if (!file_dialog(owner, file, nullptr, save, false, filters)) return std::nullopt;
  return std::string(file);
}

// Setting the control's text raises EN_CHANGE, which would send the text straight back into the
// editor; the updating flag makes editor_proc ignore it.
void show_text(HWND dlg, Session& s) {
  s.updating = true;
  // A text longer than the usual limit stays whole in the control.
  SendDlgItemMessageA(dlg, kEdit, EM_LIMITTEXT, std::max(utils::TextEditor::kTextLimit, s.editor->text().size()), 0);
  SetDlgItemTextA(dlg, kEdit, s.editor->text().c_str());
  SetWindowTextA(dlg, s.editor->caption().c_str());
  s.updating = false;
}

void take_text(HWND dlg, Session& s) {
  const int length = GetWindowTextLengthA(GetDlgItem(dlg, kEdit));
  // GetDlgItemTextA writes a terminating zero, so the buffer has one character more than the text
  // and is cut back afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetDlgItemTextA(dlg, kEdit, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  s.editor->set_text(std::move(text));
}

// The first opening takes half the width and the middle eight tenths of the height of the graphics
// window. For 800 by 600 at the screen origin that is left 200, right 600, top 60 and bottom 540.
// Later openings reuse the kept rectangle.
void place(HWND dlg) {
  RECT& r = es().rect;
  if (r.left == -1) {
    int x = 0, y = 0, w = 0, h = 0;
    GetGWRect(&x, &y, &w, &h);
    POINT tl{x, y};
    if (HWND main = GethWnd()) ClientToScreen(main, &tl);
    r.left = tl.x + w / 4;
    r.right = r.left + std::max(w / 2, kMinExtent);
    r.top = tl.y + h / 10;
    r.bottom = std::max(tl.y + h - h / 10, r.top + kMinExtent);
  }
  MoveWindow(dlg, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// Find and replace: the texts a person types into the find dialog.
bool ask(const char* prompt, std::string& value) {
  auto typed = plat::ui::take_text(prompt);
  // A cancelled prompt leaves the earlier value in place.
  if (!typed) return false;
  value = *typed;
  return true;
}

void search(HWND dlg, Session& s, int command) {
  // The search runs from the end of the editor's selection, which follows
  // every match found.
  auto& ed = *s.editor;
  // Find next without a kept search text has nothing to repeat, so it asks as Find does.
  if (command == utils::TextEditor::Find || (command == utils::TextEditor::FindNext && es().find.empty())) {
    if (!ask("Find", es().find)) return;
  }
  if (command == utils::TextEditor::Replace) {
    // Cancelling the second prompt stops the replacement, but the search text just entered is
    // already kept.
    if (!ask("Find", es().find) || !ask("Replace with", es().replace)) return;
    ed.replace(es().find, es().replace);
    show_text(dlg, s);
  } else {
    ed.find_next(es().find);
  }
  // Must follow show_text, because setting the control's text resets its selection.
  SendDlgItemMessageA(dlg, kEdit, EM_SETSEL, ed.selection_begin(), static_cast<LPARAM>(ed.selection_end()));
}

bool command(HWND dlg, Session& s, int id) {
  using E = utils::TextEditor;
  auto& ed = *s.editor;
  switch (id) {
    case E::New: ed.cmd_new(); show_text(dlg, s); return true;
    case E::Open: ed.cmd_open(); show_text(dlg, s); return true;
    case E::Save: ed.cmd_save(); SetWindowTextA(dlg, ed.caption().c_str()); return true;
    case E::SaveAs: ed.cmd_save_as(); SetWindowTextA(dlg, ed.caption().c_str()); return true;
    case E::Exit:
    case IDCANCEL:
      // The editor can refuse to exit, and the dialog then stays open; the command still counts as
      // handled.
      if (ed.exit()) EndDialog(dlg, 1);
      return true;
    case E::Help: ed.help(); return true;
    case kSelectAll:
      // Both selections are set, since the next search starts from the editor's own and not from
      // the control's.
      ed.select(0, ed.text().size());
      SendDlgItemMessageA(dlg, kEdit, EM_SETSEL, 0, -1);
      return true;
    case E::Find:
    case E::FindNext:
    case E::Replace: search(dlg, s, id); return true;
  }
  return false;
}

INT_PTR editor_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<Session*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      s = reinterpret_cast<Session*>(lp);
      // Stored before show_text runs: the EN_CHANGE it causes re-enters this procedure, which
      // needs the session to read the updating flag.
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      ZorSetDlgName(dlg, "Editor");
      s->editor = std::make_unique<utils::TextEditor>(dlg, [dlg](bool save) { return choose_text_file(dlg, save); });
      s->editor->open(s->path);
      show_text(dlg, *s);
      place(dlg);
      return TRUE;
    case WM_DESTROY:
      GetWindowRect(dlg, &es().rect);
      return FALSE;
    case WM_CLOSE:
      command(dlg, *s, utils::TextEditor::Exit);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == kEdit) {
        if (HIWORD(wp) == EN_CHANGE && !s->updating) take_text(dlg, *s);
        return TRUE;
      }
      return command(dlg, *s, LOWORD(wp)) ? TRUE : FALSE;
  }
  return FALSE;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int TextEditorDialog(const char* path) {
  Session s;
  s.path = path ? std::string(path).substr(0, kPathSize - 1) : std::string{};
  DialogBoxParamA(GetResInstance(), "Editor", GethWndGW(), editor_proc, reinterpret_cast<LPARAM>(&s));
  return 1;
}

int TextEditorTakesMessage(MSG*) { return 0; }

}  // extern "C"

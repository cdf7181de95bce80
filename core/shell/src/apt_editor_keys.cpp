// The program editor's edit control: its keys and buttons through the
// editor's own procedure, line-aware editing that keeps the program lines
// in step with the text lines, and (headless) the answers a person gives
// the open editor window.
#include <algorithm>
#include <string_view>

#include "apt_editor_state.h"
#include "base/dialog_framework.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/screen.h"
#include "platform/ui_driver.h"
#include "shell/apt_editor.h"

using namespace zor::toolpath;

namespace zor::shell {
namespace {

constexpr LPARAM kTextLimit = 268435440;
constexpr int kPageLines = 20;
// Virtual keys of the paging and cursor keys.
constexpr int kFirstCursorKey = 33;
constexpr int kLastCursorKey = 40;
enum : int { kPageUp = 33, kPageDown, kEnd, kHome, kLeft, kUp, kRight, kDown };

std::vector<std::string_view> lines_of(const std::string& text) {
  std::vector<std::string_view> out;
  std::string_view rest = text;
  for (;;) {
    const size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  return out;
}

ProgramLine* line_at(const AptProgram& p, int n) {
  ProgramLine* line = p.first;
  for (int k = 0; line && k < n; ++k) line = line->next;
  return line;
}

// The line end of the program's text, for Enter.
const char* line_end() { return editor().program.lineEnd == 1 ? "\r\n" : "\n"; }

// The bytes one Backspace (before) or Delete (after) removes at pos: a
// line end counts as one.
long char_width(const utils::TextBuffer& doc, long pos, bool before) {
  const std::string& t = doc.text();
  if (before) {
    if (pos <= 0) return 0;
    return pos >= 2 && t[static_cast<size_t>(pos) - 1] == '\n' && t[static_cast<size_t>(pos) - 2] == '\r' ? 2 : 1;
  }
  if (pos >= doc.length()) return 0;
  return t[static_cast<size_t>(pos)] == '\r' && pos + 1 < doc.length() && t[static_cast<size_t>(pos) + 1] == '\n' ? 2
                                                                                                                  : 1;
}

void erase(bool before) {
  utils::TextBuffer& doc = editor().doc;
  long start = doc.selection_start(), end = doc.selection_end();
  if (start == end) {
    const long w = char_width(doc, doc.caret(), before);
    if (w == 0) return;
    if (before)
      start -= w;
    else
      end += w;
  }
  line_aware_edit([&] { doc.replace(start, end, ""); });
  doc.goto_pos(start);
}

void move_caret(int key) {
  utils::TextBuffer& doc = editor().doc;
  const long caret = doc.caret();
  const int line = doc.line_from_position(caret);
  const long column = caret - doc.line_start(line);
  auto to_line = [&](int n) {
    n = std::clamp(n, 0, doc.line_count() - 1);
    return std::min(doc.line_start(n) + column, doc.line_end(n));
  };
  long pos = caret;
  switch (key) {
    case kPageUp: pos = to_line(line - kPageLines); break;
    case kPageDown: pos = to_line(line + kPageLines); break;
    case kEnd: pos = doc.line_end(line); break;
    case kHome: pos = doc.line_start(line); break;
    case kLeft: pos = std::max(0L, caret - char_width(doc, caret, true)); break;
    case kUp: pos = to_line(line - 1); break;
    case kRight: pos = std::min(doc.length(), caret + char_width(doc, caret, false)); break;
    case kDown: pos = to_line(line + 1); break;
    default: break;
  }
  doc.goto_pos(pos);
}

bool key_held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

LRESULT key_down(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Editor& e = editor();
  const int key = static_cast<int>(wp);
  switch (key) {
    case VK_BACK: erase(true); break;
    case VK_DELETE:
      if (key_held(VK_SHIFT))
        line_aware_edit([&] { e.doc.cut(); });
      else
        erase(false);
      break;
    case VK_INSERT:
      if (key_held(VK_SHIFT))
        line_aware_edit([&] { e.doc.paste(); });
      else if (key_held(VK_CONTROL))
        e.doc.copy();
      break;
    case 'V':
      if (key_held(VK_CONTROL)) line_aware_edit([&] { e.doc.paste(); });
      break;
    case VK_RETURN: return 0;  // the character Enter does the work
    default:
      if (key >= kFirstCursorKey && key <= kLastCursorKey) {
        move_caret(key);
        CallWindowProcA(e.edit_proc, hwnd, msg, wp, lp);
        request_action(kActionFollow);
        return 0;
      }
      return CallWindowProcA(e.edit_proc, hwnd, msg, wp, lp);
  }
  mirror_text();
  return 0;
}

LRESULT typed(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Editor& e = editor();
  const char ch = static_cast<char>(wp);
  if (ch == '\r') {
    line_aware_edit([&] {
      e.doc.replace(e.doc.selection_start(), e.doc.selection_end(), line_end());
    });
  } else if (static_cast<unsigned char>(ch) < 32 && ch != '\t') {
    // Backspace and the Ctrl characters come as key presses.
    return 0;
  } else {
    line_aware_edit([&] { e.doc.type(ch); });
  }
  mirror_text();
  (void)hwnd, (void)msg, (void)lp;
  return 0;
}

void press_key(int code) {
  HWND edit = GetDlgItem(editor().window, kAptEditControl);
  if (!edit) return;
  const bool virtual_key = code == VK_BACK || code == VK_RETURN || code == VK_INSERT || code == VK_DELETE ||
                           (code >= kFirstCursorKey && code <= kLastCursorKey);
  if (virtual_key) {
    SendMessageA(edit, WM_KEYDOWN, static_cast<WPARAM>(code), 0);
    if (code == VK_RETURN) SendMessageA(edit, WM_CHAR, '\r', 0);
    SendMessageA(edit, WM_KEYUP, static_cast<WPARAM>(code), 0);
  } else {
    SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(code), 0);
  }
}

// The control's selection becomes the text's: the control places the
// caret where the person clicked or dragged. The end away from where the
// button went down is the caret.
void take_control_selection(HWND edit, bool button_down) {
  Editor& e = editor();
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const long a = static_cast<long>(start), b = static_cast<long>(end);
  if (button_down && a == b) e.click_anchor = a;
  if (a == e.click_anchor) e.doc.set_selection(a, b);
  else e.doc.set_selection(b, a);
}

}  // namespace

void sync_program_with_text(const std::string& before, int shown_before) {
  Editor& e = editor();
  AptProgram& p = e.program;
  const std::string& after = e.doc.text();
  if (before == after || !e.open) return;
  const auto old_lines = lines_of(before);
  const auto new_lines = lines_of(after);
  const int old_count = static_cast<int>(old_lines.size());
  const int new_count = static_cast<int>(new_lines.size());
  // The changed lines: [first, old_count - last) became [first, new_count - last).
  int first = 0;
  while (first < old_count && first < new_count && old_lines[first] == new_lines[first]) ++first;
  int last = 0;
  while (last < old_count - first && last < new_count - first &&
         old_lines[old_count - 1 - last] == new_lines[new_count - 1 - last])
    ++last;
  const int removed = old_count - first - last;
  const int added = new_count - first - last;
  // Typing in the shown line: it is read again when the caret leaves it.
  if (removed == 1 && added == 1 && first == shown_before) {
    update_status();
    return;
  }
  // The shown line as the old text has it, then the drawing back to just
  // before the first changed line.
  if (shown_before >= 0 && shown_before < old_count && p.current) {
    UndoLine(p);
    Recognize(p, old_lines[shown_before], shown_before, 0);
    InterpretLine(p);
  }
  step_drawing(std::min(first, old_count - 1), false);
  if (first < old_count) UndoLine(p);
  for (int n = 0; n < removed; ++n) {
    p.current = line_at(p, first);
    DeleteCurrentLine(p);
  }
  ProgramLine* at = line_at(p, first);
  for (int n = 0; n < added; ++n) {
    p.current = at;
    Recognize(p, new_lines[first + n], first + n, 1);
  }
  if (first < new_count) {
    p.current = line_at(p, first);
    InterpretLine(p);
    e.shown_line = first;
  } else {
    p.current = line_at(p, first - 1);
    e.shown_line = first - 1;
  }
  // The drawing brought to the caret and the last move marked.
  follow_caret();
}

void mirror_text() {
  Editor& e = editor();
  if (!e.window) return;
  HWND edit = GetDlgItem(e.window, kAptEditControl);
  if (!edit) return;
  SetWindowTextA(edit, e.doc.text().c_str());
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(e.doc.selection_start()), e.doc.selection_end());
}

void subclass_edit_control() {
  Editor& e = editor();
  HWND edit = e.window ? GetDlgItem(e.window, kAptEditControl) : nullptr;
  if (!edit || e.edit_proc) return;
  SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(kTextLimit), 0);
  // On the screen the program shows as the lines of a text.
  if (plat::screen::look()) SetWindowLongPtrA(edit, GWL_STYLE, GetWindowLongPtrA(edit, GWL_STYLE) | ES_MULTILINE);
  e.edit_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&editor_edit_proc)));
}

LRESULT editor_edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Editor& e = editor();
  const bool keyboard = msg >= WM_KEYDOWN && msg <= WM_KEYDOWN + 9;  // the key messages
  if (e.busy && (keyboard || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)) return 0;
  switch (msg) {
    case WM_LBUTTONDOWN: {
      const LRESULT r = CallWindowProcA(e.edit_proc, hwnd, msg, wp, lp);
      take_control_selection(hwnd, true);
      request_action(kActionFollow);
      return r;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: {
      // A person's click or drag in the text moves the caret and the
      // selection of the program's text too.
      const LRESULT r = CallWindowProcA(e.edit_proc, hwnd, msg, wp, lp);
      if (msg != WM_MOUSEMOVE || (wp & MK_LBUTTON)) take_control_selection(hwnd, false);
      return r;
    }
    case WM_RBUTTONDOWN:
      e.program.show = !e.program.show;
      update_status();
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;  // every key is the text's
    case WM_KEYDOWN: return key_down(hwnd, msg, wp, lp);
    case WM_CHAR: return typed(hwnd, msg, wp, lp);
    default: return CallWindowProcA(e.edit_proc, hwnd, msg, wp, lp);
  }
}

bool take_editor_answer() {
  Editor& e = editor();
  const auto pending = plat::ui::pending_answers();
  if (pending.empty() || !e.window) return false;
  const plat::ui::Answer& next = pending.front();
  switch (next.kind) {
    case plat::ui::AnswerKind::Menu: {
      const int id = plat::ui::take_menu("APTEDITOR");
      if (id == 0) return true;
      if (e.menu && (GetMenuState(e.menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED))
        plat::ui::fail_mismatch("the editor's menu item " + std::to_string(id) + " is disabled");
      SendMessageA(e.window, WM_COMMAND, static_cast<WPARAM>(id), 0);
      return true;
    }
    case plat::ui::AnswerKind::Text: {
      const auto text = plat::ui::take_text("APTEDITOR");
      if (HWND edit = GetDlgItem(e.window, kAptEditControl); edit && text)
        for (char ch : *text) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(ch == '\n' ? '\r' : ch), 0);
      return true;
    }
    case plat::ui::AnswerKind::Input:
      // Keys typed into the text; Esc and clicks stay with the graphic window.
      if (next.input.key == 0 || next.input.status != 1) return false;
      press_key(plat::ui::take_input("APTEDITOR").key);
      return true;
    case plat::ui::AnswerKind::Dialog:
      if (e.find_window && (next.dialog.name == "APTFIND" || next.dialog.name == "APTREPLACE"))
        return take_queued_answer(e.find_window, next.dialog.name.c_str());
      return false;
    default: return false;
  }
}

}  // namespace zor::shell

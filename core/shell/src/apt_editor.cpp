// The program editor: loading, the command loop, saving, statistics, the
// find and replace dialogs and line-aware editing of the program text.
#include "shell/apt_editor.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "base/window_messages.h"
#include "neighbour_services.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shell/file_dialogs.h"
#include "shell/param_dialogs.h"
#include "toolpath/nc_program_writer.h"
#include "toolpath/toolpath_confirm.h"
#include "toolpath/toolpath_files.h"
#include "utils/file_utils.h"
#include "utils/text_buffer.h"

using namespace zor::toolpath;

namespace zor::shell {
namespace {

constexpr int kFilterApt = 751;
constexpr int kFilterNc = 762;
constexpr int kFilterAll = 750;
constexpr int kFindNext = 1;       // the find dialogs' find-next button
constexpr int kReplaceOne = 1024;
constexpr int kReplaceAll = 1025;
constexpr int kMsgNotFound = 827;

struct Editor {
  bool open = false;
  int kind = 0;
  std::string path;
  ProgramBytes bytes;  // the text lives in doc; the zero bytes are kept here
  AptProgram program;
  utils::TextBuffer doc;
  FindRecord find;
  HWND window = nullptr;
  HWND find_window = nullptr;
  std::string status;
  bool close = false;
};

Editor& E() {
  static Editor e;
  return e;
}

// The window's requests go through the main window, which owns it; with
// no main window (a run without one) the request is carried out here.
void editor_message(int code) {
  if (HWND main = GethWnd())
    SendMessageA(main, kMsgAptEditor, static_cast<WPARAM>(code), 0);
  else
    AptEditorCommand(code);
}

void show_status(const std::string& text) {
  E().status = text;
  if (E().window) SetDlgItemTextA(E().window, kAptStatusControl, text.c_str());
}

void show_text() {
  Editor& e = E();
  if (!e.window) return;
  SetDlgItemTextA(e.window, kAptEditControl, e.doc.text().c_str());
  const char* name = e.path.empty() ? "untitled" : std::strrchr(e.path.c_str(), '/');
  if (!e.path.empty()) {
    const char* back = std::strrchr(e.path.c_str(), '\\');
    if (!name || (back && back > name)) name = back;
    name = name ? name + 1 : e.path.c_str();
  }
  SetWindowTextA(e.window, name);
}

std::vector<std::string> filters(int kind) {
  return {get_message(kind == 0 ? kFilterApt : kFilterNc), get_message(kFilterAll)};
}

bool read_file(const std::string& path, std::string& out) {
  std::FILE* f = open_file(path.c_str(), "rb");
  if (!f) return false;
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// An NC text keeps bytes with bit 7 unless all of them have even parity
// (a parity tape); a text in a code page with letters above 127 is only
// cleared when the user says so.
void take_nc_parity(std::string& text, AptProgram& program) {
  switch (ClassifyHighBits(text)) {
    case HighBits::None: return;
    case HighBits::EvenParity:
      ClearBit7(text);
      program.nc.parChk = 1;
      return;
    case HighBits::Mixed:
      if (zor_message_wait(kMsgHighBits) == 1) ClearBit7(text);
      return;
  }
}

bool load(Editor& e) {
  std::string file;
  if (!read_file(e.path, file)) {
    zor_error_message(120, e.path.c_str());
    return false;
  }
  e.bytes = SplitProgramBytes(file);
  if (e.kind == 1) take_nc_parity(e.bytes.text, e.program);
  if (RecognizeText(e.program, e.bytes.text, true, e.kind == 1 ? ProgramKind::Nc : ProgramKind::Apt) == 0) {
    MessageBoxA(e.window, get_message(kMsgNoLines), "", MB_OK);
    return false;
  }
  e.doc.clear_all();
  e.doc.insert(0, e.bytes.text);
  e.doc.empty_undo();
  e.doc.set_save_point();
  e.doc.goto_pos(0);
  return true;
}

// Runs the program's drawing from its first line.
void interpret_first_line(AptProgram& p) {
  RewindLines(p);
  if (p.current) InterpretLine(p);
}

int save(int mode) {
  Editor& e = E();
  if (mode == 1 || e.path.empty()) {
    char file[kPathSize] = "";
    std::snprintf(file, sizeof file, "%s", e.path.c_str());
    if (!file_dialog(e.window, file, nullptr, true, false, filters(e.kind))) return 0;
    e.path = file;
  }
  int saved = 0;
  if (e.kind == 1) {
    // The NC writer writes the program lines: they follow the text first.
    AptProgram& p = e.program;
    const int parity = p.nc.parChk;
    RecognizeText(p, e.doc.text(), false, ProgramKind::Nc);
    p.nc.parChk = parity;
    saved = SaveNcProgram(p, e.path.c_str());
    interpret_first_line(p);
  } else {
    e.bytes.text = e.doc.text();
    saved = SaveAptProgram(e.path.c_str(), e.bytes);
  }
  if (saved) {
    e.doc.set_save_point();
    show_text();
  }
  return saved;
}

bool find_next(bool explicit_search) {
  Editor& e = E();
  FindRecord& f = e.find;
  if (f.find.empty()) return false;
  const int line = e.doc.line_from_position(e.doc.caret());
  long from = e.doc.line_start(line);
  if (f.last_hit >= 0 && e.doc.line_from_position(f.last_hit) == line) from = f.last_hit + 1;
  const int flags = (f.match_case ? utils::kFindMatchCase : 0) | (f.whole_word ? utils::kFindWholeWord : 0);
  long end = 0;
  const long hit = f.down ? e.doc.find(f.find, from, e.doc.length(), flags, &end)
                          : e.doc.find(f.find, e.doc.line_start(line), 0, flags, &end);
  if (hit < 0) {
    if (explicit_search) MessageBoxA(e.find_window, get_message(zor_make_message_tmp(kMsgNotFound, f.find.c_str())), "", MB_OK);
    return false;
  }
  f.last_hit = hit;
  e.doc.set_selection(hit, end);
  if (e.window) SendDlgItemMessageA(e.window, kAptEditControl, EM_SETSEL, hit, end);
  return true;
}

bool replace_selection() {
  Editor& e = E();
  if (e.doc.selection_end() == e.doc.selection_start()) return false;
  apt_editor_replace(e.doc.selection_start(), e.doc.selection_end(), e.find.replace);
  return true;
}

void take_find_fields(HWND dlg) {
  char text[256];
  GetDlgItemTextA(dlg, kFindTextControl, text, sizeof text);
  E().find.find = text;
  if (GetDlgItem(dlg, kReplaceTextControl)) {
    GetDlgItemTextA(dlg, kReplaceTextControl, text, sizeof text);
    E().find.replace = text;
  }
}

INT_PTR find_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dlg, kFindTextControl, E().find.find.c_str());
      SetDlgItemTextA(dlg, kReplaceTextControl, E().find.replace.c_str());
      return TRUE;
    case WM_COMMAND:
      // Only the buttons: the fields' change notices come while they are filled.
      if (HIWORD(wp) != 0) return FALSE;
      take_find_fields(dlg);
      switch (LOWORD(wp)) {
        case kFindNext: find_next(true); return TRUE;
        case kReplaceOne:
          if (!replace_selection()) find_next(true);
          return TRUE;
        case kReplaceAll:
          while (find_next(false)) replace_selection();
          return TRUE;
        case IDCANCEL:
          editor_message(4);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

INT_PTR editor_proc(HWND, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wp) >= 40000) return apt_editor_menu(LOWORD(wp));
  return FALSE;
}

}  // namespace

HWND apt_editor_window() { return E().window; }
HWND apt_editor_find_window() { return E().find_window; }
const FindRecord& apt_editor_find_record() { return E().find; }
std::string apt_editor_status() { return E().status; }
const AptProgram* apt_editor_program() { return E().open ? &E().program : nullptr; }

int apt_editor_replace(long begin, long end, const std::string& text) {
  Editor& e = E();
  if (!e.open) return 0;
  utils::TextBuffer& doc = e.doc;
  AptProgram& p = e.program;
  const int first = doc.line_from_position(begin);
  const int before = doc.line_count();
  doc.replace(begin, end, text);
  const int after = doc.line_count();
  // The program's lines from the first touched one: the touched line is
  // recognised again in place, added text lines become new program lines
  // after it, removed ones are deleted.
  RewindLines(p);
  for (int n = 0; n < first && p.current; ++n) NextLine(p);
  auto line_text = [&](int n) {
    std::string s = doc.range(doc.line_start(n), doc.line_end(n));
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
  };
  for (int n = after; n < before && p.current; ++n) DeleteCurrentLine(p);
  if (p.current) Recognize(p, line_text(first), first, 0);
  for (int n = before; n < after; ++n) {
    NextLine(p);
    Recognize(p, line_text(first + 1 + (n - before)), first + 1 + (n - before), 1);
  }
  if (e.window) SetDlgItemTextA(e.window, kAptEditControl, doc.text().c_str());
  return 1;
}

bool apt_editor_begin(int kind, const char* path) {
  Editor& e = E();
  if (e.open || !path) return false;
  ResetProgram(e.program);
  e.program.nc = LoadNcSettings();
  e.kind = kind == 1 ? 1 : 0;
  e.path = path;
  e.close = false;
  e.find = FindRecord{};
  editor_message(0);
  e.open = true;
  show_status(kInitialStatus);
  if (!load(e)) {
    e.open = false;
    editor_message(1);
    ResetProgram(e.program);
    return false;
  }
  show_text();
  interpret_first_line(e.program);
  RedrawView();
  return true;
}

void apt_editor_end() {
  Editor& e = E();
  e.open = false;
  editor_message(1);
  FreeProgram(e.program);
  RedrawView();
}

int apt_editor_menu(int id) {
  Editor& e = E();
  if (!e.open) return 0;
  switch (id) {
    case 40243: return save(0);
    case 40244: return save(1);
    case 40245:
      e.close = true;
      SetRetStat(-1);
      return 1;
    case 40252: editor_message(2); return 1;
    case 40253: return find_next(true) ? 1 : 0;
    case 40254: editor_message(3); return 1;
    case 40377: ShowProgramStatistics(e.program); return 1;
    default: return 0;
  }
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void AptEditorCommand(int code) {
  Editor& e = E();
  switch (code) {
    case 0:
      if (!e.window) e.window = CreateDialogParamA(GetResInstance(), "APTEDITOR", GethWnd(), editor_proc, 0);
      break;
    case 1:
    case 4:
      if (e.find_window) DestroyWindow(e.find_window);
      e.find_window = nullptr;
      if (code == 1 && e.window) {
        DestroyWindow(e.window);
        e.window = nullptr;
      }
      break;
    case 2:
    case 3:
      // At most one find or replace dialog at a time.
      if (e.find_window) DestroyWindow(e.find_window);
      e.find_window = CreateDialogParamA(GetResInstance(), code == 2 ? "APTFIND" : "APTREPLACE", e.window,
                                         find_proc, 0);
      break;
    default: break;
  }
}

int AptEditorIsDialogMessage(MSG* message) {
  Editor& e = E();
  if (e.find_window && IsDialogMessageA(e.find_window, message)) return 1;
  return e.window && IsDialogMessageA(e.window, message) ? 1 : 0;
}

int AptEditorLoad(int kind, const char* path) {
  if (!apt_editor_begin(kind, path)) return 0;
  // The editor's actions come as its own commands; Esc or closing ends it.
  while (WaitAnyInput() >= 0 && !E().close) {
  }
  apt_editor_end();
  return 1;
}

int AptEditorOpen(int kind) {
  char file[kPathSize] = "";
  if (!file_dialog(GethWnd(), file, nullptr, false, true, filters(kind))) return 0;
  return AptEditorLoad(kind, file);
}

}  // extern "C"

namespace {

[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("AptEditorOpen", reinterpret_cast<void*>(AptEditorOpen)), true);

}  // namespace

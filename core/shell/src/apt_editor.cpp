// The program editor's session: opening and loading, the window and its
// docking, the command loop with its actions, saving, the menu commands,
// statistics and the find and replace dialogs.
#include "shell/apt_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "apt_editor_state.h"
#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "base/window_messages.h"
#include "model/views.h"
#include "neighbour_services.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shell/command_thread.h"
#include "shell/file_dialogs.h"
#include "shell/param_dialogs.h"
#include "shell/progress_bar.h"
#include "shell/side_panels.h"
#include "toolpath/apt_export.h"
#include "toolpath/nc_program_writer.h"
#include "toolpath/toolpath_files.h"
#include "utils/file_utils.h"
#include "model/session.h"

using namespace zor::toolpath;

namespace zor::shell {
namespace {

constexpr int kFilterApt = 751;
constexpr int kFilterNc = 762;
constexpr int kFilterAll = 750;
constexpr int kFindNext = 1;  // the find dialogs' find-next button
constexpr int kReplaceOne = 1024;
constexpr int kReplaceAll = 1025;
constexpr int kMsgNotFound = 827;
constexpr int kMsgProgramChanged = 242;
constexpr int kMsgProgress = 129;
constexpr int kErrOpen = 120;
constexpr int kStatusHeight = 12;
// Commands the editor passes on to the main window.
constexpr int kFirstMainCommand = 40554;
constexpr int kLastMainCommand = 40559;

std::vector<std::string> filters(int kind) {
  return {get_message(kind == 0 ? kFilterApt : kFilterNc), get_message(kFilterAll)};
}

const char* recent_subkey(int kind) { return kind == 0 ? "\\LastAptFiles" : "\\LastMshFiles"; }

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

// The text recognised into program lines under progress bar 129; 0 when
// it holds no program line or the user cancelled.
size_t recognize(Editor& e, const std::string& text, bool detect) {
  InitProgressBar(kMsgProgress);
  const size_t longest = RecognizeText(e.program, text, detect, e.kind == 1 ? ProgramKind::Nc : ProgramKind::Apt,
                                       [](double done) { return ProgressBar(done) != 0; });
  EndProgressBar();
  return longest;
}

// Reads the program file at path into the editor: the program lines, the
// text (without the zero bytes around it) and the recent list. False after
// a message when the file cannot be read or holds no program line.
bool load_file(Editor& e, const std::string& path) {
  std::string file;
  if (!read_file(path, file)) {
    zor_error_message(kErrOpen, path.c_str());
    return false;
  }
  e.recent.push(path);
  if (e.menu) e.recent.fill_menu(e.menu);
  clear_drawing();
  e.shown_line = -1;
  ProgramBytes bytes = SplitProgramBytes(file);
  if (e.kind == 1) take_nc_parity(bytes.text, e.program);
  if (recognize(e, bytes.text, true) == 0) {
    MessageBoxA(e.window, get_message(kMsgNoLines), "", MB_OK);
    return false;
  }
  e.path = path;
  e.bytes = std::move(bytes);
  e.doc.clear_all();
  e.doc.insert(0, e.bytes.text);
  e.doc.empty_undo();
  e.doc.set_save_point();
  e.doc.goto_pos(0);
  return true;
}

// The drawing from the program's first line, which is interpreted.
void show_from_first_line(Editor& e) {
  show_text();
  RewindLines(e.program);
  e.shown_line = -1;
  step_drawing(0, false);
  go_to_line(0);
  refresh_drawing();
}

int save(int mode) {
  Editor& e = editor();
  if (mode == 1 || e.path.empty()) {
    char file[kPathSize] = "";
    std::snprintf(file, sizeof file, "%s", e.path.c_str());
    if (!file_dialog(e.window, file, nullptr, true, false, filters(e.kind))) return 0;
    e.path = file;
  }
  int saved = 0;
  if (e.kind == 1) {
    // The NC writer writes the program lines: the shown line, which may
    // have been typed in, is read again first.
    reread_shown_line();
    saved = SaveNcProgram(e.program, e.path.c_str());
    refresh_drawing();
  } else {
    e.bytes.text = e.doc.text();
    saved = SaveAptProgram(e.path.c_str(), e.bytes);
  }
  set_title();
  if (saved) {
    e.doc.set_save_point();
    e.recent.push(e.path);
    if (e.menu) e.recent.fill_menu(e.menu);
  }
  return saved;
}

bool find_next(bool explicit_search) {
  Editor& e = editor();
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
    if (explicit_search)
      MessageBoxA(e.find_window, get_message(zor_make_message_tmp(kMsgNotFound, f.find.c_str())), "", MB_OK);
    return false;
  }
  f.last_hit = hit;
  e.doc.set_selection(hit, end);
  if (e.window) SendDlgItemMessageA(e.window, kAptEditControl, EM_SETSEL, hit, end);
  request_action(kActionFollow);
  return true;
}

bool replace_selection() {
  Editor& e = editor();
  if (e.doc.selection_end() == e.doc.selection_start()) return false;
  const long start = e.doc.selection_start(), end = e.doc.selection_end();
  line_aware_edit([&] { e.doc.replace(start, end, e.find.replace); });
  mirror_text();
  return true;
}

void take_find_fields(HWND dlg) {
  char text[256];
  GetDlgItemTextA(dlg, kFindTextControl, text, sizeof text);
  editor().find.find = text;
  if (GetDlgItem(dlg, kReplaceTextControl)) {
    GetDlgItemTextA(dlg, kReplaceTextControl, text, sizeof text);
    editor().find.replace = text;
  }
}

INT_PTR find_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dlg, kFindTextControl, editor().find.find.c_str());
      SetDlgItemTextA(dlg, kReplaceTextControl, editor().find.replace.c_str());
      return TRUE;
    case WM_COMMAND:
      // Only the buttons: the fields' change notices come while they are filled.
      if (HIWORD(wp) != 0) return FALSE;
      if (editor().busy) {
        MessageBeep(64);
        return TRUE;
      }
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

// The edit control fills the client area above the status line, which
// keeps its height at the bottom; the pane's width goes to the docking.
void lay_out(HWND dlg, int width, int height) {
  MoveWindow(GetDlgItem(dlg, kAptEditControl), 0, 0, width, std::max(0, height - kStatusHeight), TRUE);
  MoveWindow(GetDlgItem(dlg, kAptStatusControl), 0, std::max(0, height - kStatusHeight), width, kStatusHeight, TRUE);
  RECT r{};
  GetWindowRect(dlg, &r);
  if (r.right > r.left) SetEditWindowWidth(r.right - r.left);
}

// The pane stays docked: a move puts it back, and of its edges only the
// left one sizes it (and shows the sizing cursor).
INT_PTR keep_docked(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  RECT docked{};
  GetEditWindowRect(&docked);
  auto* want = reinterpret_cast<RECT*>(lp);
  switch (msg) {
    case WM_MOVING:
      if (want) *want = docked;
      return TRUE;
    case WM_SIZING:
      if (!want) return TRUE;
      if (wp == WMSZ_LEFT) {
        const LONG left = std::min(want->left, docked.right - 40);
        *want = docked;
        want->left = left;
      } else {
        *want = docked;
      }
      return TRUE;
    case WM_NCHITTEST: {
      LRESULT hit = DefWindowProcA(dlg, msg, wp, lp);
      if (hit == HTTOPLEFT || hit == HTBOTTOMLEFT) hit = HTLEFT;
      else if (hit >= HTRIGHT && hit <= HTBOTTOMRIGHT) hit = HTBORDER;
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, hit);
      return TRUE;
    }
    default: return FALSE;
  }
}

INT_PTR editor_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_MOVING:
    case WM_SIZING:
    case WM_NCHITTEST: return keep_docked(dlg, msg, wp, lp);
    case WM_SIZE: lay_out(dlg, LOWORD(lp), HIWORD(lp)); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) >= 40000) {
        apt_editor_menu(LOWORD(wp));
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// Action 3: another program, from the recent entry asked for or through
// the file dialog; the old drawing goes once the new file is read.
void open_another() {
  Editor& e = editor();
  std::string path;
  std::swap(path, e.open_path);
  if (path.empty()) {
    char file[kPathSize] = "";
    std::snprintf(file, sizeof file, "%s", e.path.c_str());
    if (!file_dialog(e.window, file, nullptr, false, true, filters(e.kind))) return;
    path = file;
  }
  // A file that cannot be shown leaves the program that was there.
  if (!load_file(e, path)) recognize(e, e.doc.text(), false);
  show_from_first_line(e);
}

void carry_out(int action) {
  switch (action) {
    case kActionPick: go_to_element(); break;
    case kActionFollow: follow_caret(); break;
    case kActionOpen: open_another(); break;
    case kActionNew: new_program(); break;
    default: break;
  }
}

void command_loop() {
  Editor& e = editor();
  for (;;) {
    int status = 1;
    // Headless, the person's answers to the window come from the driver.
    if (!take_editor_answer()) status = WaitAnyInput();
    if (e.close) break;
    if (status < 0) {
      // Esc in the graphic window closes the editor as its close command does.
      if (ask_save_changes()) break;
      continue;
    }
    const int action = e.action.exchange(kActionNone);
    if (action == kActionNone) continue;
    CancelTransparentCommand();
    e.busy = true;
    carry_out(action);
    e.busy = false;
  }
}

int pass_to_main_window(int id) {
  if (HWND main = GethWnd()) PostMessageA(main, WM_COMMAND, static_cast<WPARAM>(id), 0);
  return 1;
}

// Commands 40519, 40552 (to the model) and 40520, 40553 (NC to an APT file):
// the selection's lines, or the whole program.
int export_program(int id) {
  Editor& e = editor();
  const bool whole = id == 40552 || id == 40553;
  const bool to_file = id == 40520 || id == 40553;
  const int first = e.doc.line_from_position(e.doc.selection_start());
  const int last = e.doc.line_from_position(e.doc.selection_end()) + 1;
  char file[kPathSize] = "";
  if (to_file) {
    if (e.kind != 1) return 0;
    if (!file_dialog(e.window, file, nullptr, true, false, filters(0))) return 0;
  }
  const int caret = e.doc.line_from_position(e.doc.caret());
  clear_drawing();
  const int done = ExportSelection(e.program, (whole ? -1 : 1) * (to_file ? 2 : 1), first, last, file);
  // The export drew the program up to its end line: back to the caret.
  rewind_drawing();
  interpret_to(caret);
  RedrawView();
  return done;
}

int edit_command(int id) {
  Editor& e = editor();
  switch (id) {
    case 40246: line_aware_edit([&] { e.doc.undo(); }); break;
    case 40247: line_aware_edit([&] { e.doc.cut(); }); break;
    case 40248: e.doc.copy(); return 1;
    case 40249: line_aware_edit([&] { e.doc.paste(); }); break;
    case 40250:
      if (HWND edit = GetDlgItem(e.window, kAptEditControl)) {
        SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 0);
        SendMessageA(edit, WM_KEYUP, VK_DELETE, 0);
      }
      return 1;
    case 40251: e.doc.set_selection(0, e.doc.length()); return 1;
    default: return 0;
  }
  mirror_text();
  return 1;
}

}  // namespace

Editor& editor() { return zor::model::session().state<Editor>(); }

// The window's requests go through the main window, which owns it; with
// no main window (a run without one) the request is carried out here.
void editor_message(int code) {
  if (HWND main = GethWnd())
    SendMessageA(main, kMsgAptEditor, static_cast<WPARAM>(code), 0);
  else
    AptEditorCommand(code);
}

void show_status(const std::string& text) {
  editor().status = text;
  if (editor().window) SetDlgItemTextA(editor().window, kAptStatusControl, text.c_str());
}

void set_title() {
  Editor& e = editor();
  if (!e.window) return;
  std::string name = "untitled";
  if (!e.path.empty()) {
    const size_t cut = e.path.find_last_of("\\/");
    name = cut == std::string::npos ? e.path : e.path.substr(cut + 1);
  }
  SetWindowTextA(e.window, name.c_str());
}

void show_text() {
  mirror_text();
  set_title();
}

void request_action(int action) {
  editor().action = action;
  SetRetStat(1);
}

bool ask_save_changes() {
  Editor& e = editor();
  if (!e.doc.modified()) return true;
  const int answer = zor_confirm_pw(e.window, kMsgProgramChanged);
  if (answer < 0) return false;
  if (answer == 1) return save(1) != 0;
  return true;
}

void new_program() {
  Editor& e = editor();
  clear_drawing();
  ResetProgram(e.program);
  e.path.clear();
  e.bytes = ProgramBytes{};
  e.doc.clear_all();
  e.doc.empty_undo();
  e.doc.set_save_point();
  // The program is one empty line.
  e.program.current = nullptr;
  Recognize(e.program, "", 0, 1);
  e.shown_line = -1;
  step_drawing(0, false);
  show_text();
  update_status();
  RedrawView();
}

HWND apt_editor_window() { return editor().window; }
HWND apt_editor_find_window() { return editor().find_window; }
const FindRecord& apt_editor_find_record() { return editor().find; }
std::string apt_editor_status() { return editor().status; }
const AptProgram* apt_editor_program() { return editor().open ? &editor().program : nullptr; }
const utils::TextBuffer& apt_editor_text() { return editor().doc; }
int apt_editor_shown_line() { return editor().shown_line; }
const Obj3D* apt_editor_marker() { return editor().marker; }
std::vector<Obj3D*> apt_editor_drawn_entities() {
  std::vector<Obj3D*> out;
  for (const ShownRun& s : editor().drawn) out.push_back(s.entity);
  return out;
}

int apt_editor_replace(long begin, long end, const std::string& text) {
  Editor& e = editor();
  if (!e.open) return 0;
  line_aware_edit([&] { e.doc.replace(begin, end, text); });
  mirror_text();
  return 1;
}

bool apt_editor_begin(int kind, const char* path) {
  Editor& e = editor();
  if (e.open || !path) return false;
  ResetProgram(e.program);
  e.kind = kind == 1 ? 1 : 0;
  e.program.nc = LoadNcSettings();
  e.close = false;
  e.busy = false;
  e.action = kActionNone;
  e.find = FindRecord{};
  e.recent.load(recent_subkey(e.kind));
  editor_message(0);
  e.open = true;
  show_status(kInitialStatus);
  if (!load_file(e, path)) {
    e.open = false;
    clear_drawing();
    editor_message(1);
    ResetProgram(e.program);
    return false;
  }
  if (e.menu && e.kind == 0) {
    EnableMenuItem(e.menu, 40311, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(e.menu, 40520, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(e.menu, 40553, MF_BYCOMMAND | MF_GRAYED);
  }
  subclass_edit_control();
  show_from_first_line(e);
  show_status(kInitialStatus);
  return true;
}

void apt_editor_end() {
  Editor& e = editor();
  e.open = false;
  clear_drawing();
  editor_message(1);
  FreeProgram(e.program);
  e.shown_line = -1;
  RedrawView();
}

void apt_editor_command_loop() { command_loop(); }

int apt_editor_menu(int id) {
  Editor& e = editor();
  if (!e.open) return 0;
  if (e.busy) return 0;
  if (id >= static_cast<int>(kFirstRecentCommand) && id < static_cast<int>(kFirstRecentCommand) + kRecentFiles) {
    auto path = e.recent.get(id - static_cast<int>(kFirstRecentCommand) + 1);
    if (!path || !ask_save_changes()) return 0;
    e.open_path = *path;
    request_action(kActionOpen);
    return 1;
  }
  if (id >= kFirstMainCommand && id <= kLastMainCommand) return pass_to_main_window(id);
  switch (id) {
    case 40241:
      if (!ask_save_changes()) return 0;
      request_action(kActionNew);
      return 1;
    case 40242:
      if (!ask_save_changes()) return 0;
      e.open_path.clear();
      request_action(kActionOpen);
      return 1;
    case 40243: return save(0);
    case 40244: return save(1);
    case 40245:
      if (!ask_save_changes()) return 0;
      e.close = true;
      SetRetStat(-1);
      return 1;
    case 40252: editor_message(2); return 1;
    case 40253: return find_next(true) ? 1 : 0;
    case 40254: editor_message(3); return 1;
    case 40255: request_action(kActionPick); return 1;
    case 40256:
      go_to_line(0);
      request_action(kActionFollow);
      return 1;
    case 40257:
      go_to_line(e.doc.line_count() - 1);
      request_action(kActionFollow);
      return 1;
    case 40309: return editor_settings();
    case 40311: return editor_split();
    case 40377: ShowProgramStatistics(e.program); return 1;
    case 40519:
    case 40552:
    case 40520:
    case 40553: return export_program(id);
    default: return edit_command(id);
  }
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void AptEditorCommand(int code) {
  Editor& e = editor();
  switch (code) {
    case 0:
      if (e.window) break;
      e.window = CreateDialogParamA(GetResInstance(), "APTEDITOR", GethWnd(), editor_proc, 0);
      if (!e.window) break;
      e.menu = LoadMenuA(GetResInstance(), "APTEDITMENU");
      if (e.menu) {
        SetMenu(e.window, e.menu);
        e.recent.fill_menu(e.menu);
      }
      DockEditWindow(e.window);
      break;
    case 1:
    case 4:
      if (e.find_window) DestroyWindow(e.find_window);
      e.find_window = nullptr;
      if (code == 1 && e.window) {
        UndockEditWindow();
        DestroyWindow(e.window);
        e.window = nullptr;
        if (e.menu) DestroyMenu(e.menu);
        e.menu = nullptr;
        e.edit_proc = nullptr;
      }
      break;
    case 2:
    case 3:
      // At most one find or replace dialog at a time.
      if (e.find_window) DestroyWindow(e.find_window);
      e.find_window =
          CreateDialogParamA(GetResInstance(), code == 2 ? "APTFIND" : "APTREPLACE", e.window, find_proc, 0);
      break;
    default: break;
  }
}

int AptEditorIsDialogMessage(MSG* message) {
  Editor& e = editor();
  if (e.find_window && IsDialogMessageA(e.find_window, message)) return 1;
  return e.window && IsDialogMessageA(e.window, message) ? 1 : 0;
}

int AptEditorLoad(int kind, const char* path) {
  if (!apt_editor_begin(kind, path)) return 0;
  command_loop();
  apt_editor_end();
  return 1;
}

int AptEditorOpen(int kind) {
  char file[kPathSize] = "";
  // The dialog starts in the model's folder with the model's name ("*"
  // for a model without one), without an extension.
  std::string base = ZorGetPath() ? ZorGetPath() : "";
  const size_t slash = base.find_last_of("\\/");
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  if (base.empty() || base.size() == slash + 1) base += "*";
  std::snprintf(file, sizeof file, "%s", base.c_str());
  if (!file_dialog(GethWnd(), file, nullptr, false, true, filters(kind))) return 0;
  return AptEditorLoad(kind, file);
}

}  // extern "C"

namespace {

[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("AptEditorOpen", reinterpret_cast<void*>(AptEditorOpen)), true);

}  // namespace

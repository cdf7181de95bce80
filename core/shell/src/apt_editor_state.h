#pragma once
// The program editor's state and the steps its parts share: the session
// (apt_editor.cpp), the drawing that follows the caret
// (apt_editor_drawing.cpp), the edit control's keys and line-aware editing
// (apt_editor_keys.cpp) and the settings dialogs (apt_editor_settings.cpp).
//
// One editor at a time. The window and its procedures belong to the window
// thread; the command thread carries out the actions the window requests
// (action code, then SetRetStat(1)) with the busy flag set, and the window
// refuses input meanwhile.
#include <atomic>
#include <string>
#include <vector>

#include "model/obj3d.h"
#include "platform/window.h"
#include "recent_files.h"
#include "toolpath/apt_editor_text.h"
#include "toolpath/nc_program_writer.h"
#include "utils/text_buffer.h"

namespace zor::shell {

// Actions the window asks of the command thread.
enum EditorAction : int { kActionNone = 0, kActionPick = 1, kActionFollow = 2, kActionOpen = 3, kActionNew = 4 };

// A drawn run as a pending model entity, with the points it was made from.
struct ShownRun {
  const zor::toolpath::PathRun* run = nullptr;
  Obj3D* entity = nullptr;
  std::vector<zor::toolpath::Point3> points;
  zor::toolpath::EntityForm form = zor::toolpath::EntityForm::None;
  int colour = 0;
};

struct Editor {
  bool open = false;
  int kind = 0;  // 0 APT, 1 NC
  std::string path;
  zor::toolpath::ProgramBytes bytes;  // the text lives in doc; the zero bytes are kept here
  zor::toolpath::AptProgram program;
  utils::TextBuffer doc;
  zor::toolpath::FindRecord find;
  HWND window = nullptr;
  HWND find_window = nullptr;
  HMENU menu = nullptr;
  WNDPROC edit_proc = nullptr;  // the edit control's own procedure
  long click_anchor = 0;         // where the person's mouse button went down in the text
  std::string status;
  std::atomic<bool> close{false};
  std::atomic<int> action{kActionNone};
  std::atomic<bool> busy{false};
  // The line up to which the drawing is interpreted (its line included);
  // -1 before anything is.
  int shown_line = -1;
  std::vector<ShownRun> drawn;
  Obj3D* marker = nullptr;
  RecentFileList recent;
  zor::toolpath::SplitSettings split;
  bool split_named = false;
  // A path the next open action loads (a recent entry); empty: ask for one.
  std::string open_path;
};

Editor& editor();

// ---- Session (apt_editor.cpp) ----
// The main window's editor message (0 create, 1 destroy, 2 find, 3
// replace, 4 close the find dialog); carried out here without a main window.
void editor_message(int code);
void show_status(const std::string& text);
// The window title and the edit control from the text.
void show_text();
void set_title();
// Asks the window thread for an action and wakes the command thread.
void request_action(int action);
// Message 242 when the text is modified: false when the user cancels (or
// saving failed), true to go on.
bool ask_save_changes();
// New program: no file name, no drawing, one empty line.
void new_program();

// ---- Drawing (apt_editor_drawing.cpp) ----
// Steps the drawing to the target line (the caret's line when -1): the
// shown line is read again first; progress bar 129 when more than 500
// lines are stepped. Then the runs are drawn, the last move marked, the
// status line updated.
void follow_caret(int target = -1);
// The shown line undone, recognised again from the edit control's text
// and interpreted.
void reread_shown_line();
// Steps the drawing to line target without reading any text again; false
// when the user cancelled the progress bar (the drawing stands at the
// line reached).
bool step_drawing(int target, bool with_progress);
// The drawing taken back to the program start (nothing interpreted).
void rewind_drawing();
// Interprets the program from its first line up to target (progress bar
// 129 beyond line 500).
void interpret_to(int target);
// Draws the runs that changed, marks the last move, updates the status line.
void refresh_drawing();
// Removes every drawn run and the marker from the model.
void clear_drawing();
void update_status();
// The caret on the line, the view scrolled so that it stands 10 lines
// below the top.
void go_to_line(int line);
// Action 1: a picked move's line.
void go_to_element();

// ---- Editing (apt_editor_keys.cpp) ----
// Runs edit on the text and brings the program lines in step with the
// lines it changed (line-aware edit); then marks the last move.
template <class Edit>
void line_aware_edit(Edit edit);
void sync_program_with_text(const std::string& before, int shown_before);
// Puts the edit control's text from the document (its own procedure).
void mirror_text();
void subclass_edit_control();
LRESULT editor_edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Headless: a queued answer a person would give the open editor window (a
// menu choice, a typed text, a key, a find dialog's fields); false when
// the next answer is none of these.
bool take_editor_answer();

// ---- Settings (apt_editor_settings.cpp) ----
// Command 40309: 1 when the settings were confirmed.
int editor_settings();
// Command 40311: the NC program split into part files.
int editor_split();

template <class Edit>
void line_aware_edit(Edit edit) {
  Editor& e = editor();
  const std::string before = e.doc.text();
  const int shown = e.shown_line;
  edit();
  sync_program_with_text(before, shown);
}

}  // namespace zor::shell

#pragma once
// The tabbed frame of the 2D operation dialogs ("GR3_TAB", for cutting
// "REZKA"): one page at a time, made when its tab is selected and destroyed
// when another is; a page whose check refuses a field keeps its tab, and OK
// closes only when the current page's check accepts. The pages' loaders run
// before the dialog, their storers after OK or on "save as defaults"
// (control 3), which also writes the operation's tables.
#include <string>

#include "base/dialog_framework.h"
#include "lib2d/context2d.h"
#include "platform/win_types.h"

namespace zor2d {

struct OperationPage {
  HWND (*create)(HWND parent);
  int (*check)(HWND page);  // non-zero: the page's fields were accepted
};

struct OperationTabSpec {
  const char* template_name = "GR3_TAB";
  int tab_control = 1359;
  int caption = 0;    // message id of the caption, 0: the template's
  int tab_names = 0;  // message id: the names separated by carriage returns
  int page_count = 0;
  const OperationPage* pages = nullptr;
  bool start_at_first = true;  // else the dialog reopens on its last page
  void (*load)() = nullptr;
  void (*store)() = nullptr;
  void (*write_defaults)() = nullptr;  // writes the tables into the parameter file
  HINSTANCE (*resources)() = nullptr;  // the library holding the frame; null: the 2D one
};

// What an instance keeps between its openings.
struct OperationTabState {
  int current = 0;
  HWND page = nullptr;
  int last_check = 1;
  zor::shell::DialogPlace place;
};

// The state of the dialog Dialog (a function) for the session: it reopens
// on the page that was shown last, where it was.
template <auto Dialog>
OperationTabState& kept_tab_state() {
  struct Kept {
    OperationTabState state;
  };
  return session_context2d().parts.get<Kept>().state;
}

// 1 after OK (the storers ran), 0 after Cancel or when the dialog could not
// be made.
int RunOperationTabDialog(const OperationTabSpec& spec, OperationTabState& state, HWND owner);

// The name of tab i (from 0) in a names text: the last name stands for the
// tabs beyond it; empty when the text has no name.
std::string OperationTabName(const char* names, int i);

}  // namespace zor2d

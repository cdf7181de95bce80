#pragma once
// The common frame of the small modal dialogs of the machining commands:
// the copy shown on opening, button clicks into the copy, OK after the
// fields were read (a refused field keeps the dialog open), the dialog's
// place kept for the process.
#include "base/dialog_framework.h"
#include "platform/win_types.h"

namespace zor2d {

struct SmallDialog {
  zor::shell::DialogPlace place;
  void (*show)(HWND) = nullptr;
  bool (*read)(HWND) = nullptr;
  void (*click)(HWND, int) = nullptr;
  // WM_DRAWITEM of an owner-drawn list (a colour list): true when drawn.
  bool (*draw)(WPARAM, LPARAM) = nullptr;
};

// Shows the template over the graphic window; 1 after OK, 0 after Cancel.
int run_small(SmallDialog& d, const char* name);

}  // namespace zor2d

#pragma once
#include "utils/export.h"
// The few things the utility library needs from the window system: show a
// numbered message, read and write the text of a dialog field, move the
// focus, check a button, read a window's whole text, ask a question in a
// message box, a window's placement. The library calls them through one
// process-wide table. By default the table is the platform layer's
// (GetDlgItemTextA, SetDlgItemTextA, MessageBoxA, ...; an error message is
// string id + 20000 under the title string 61 in a one-button box, which
// the UI driver records); the core plugs in its own error window, tests
// plug in fakes.
//
// A table member set to null: a numbered message goes to the report sink
// (plat::report) with its id and argument; every other request fails fast
// with std::logic_error naming it.
#include <string>

namespace utils {

// Any window handle of the window layer; HWND-like pointers convert to it.
using WindowRef = const void*;

// A window's placement as the registry keeps it: the placement flags, the
// show command and the normal-position rectangle.
struct WindowPlacement {
  int flags = 0;
  int show_cmd = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct UiHooks {
  // Error message id (shown as the system's numbered error text) with an
  // optional argument text (may be null), owned by the dialog dlg (null: none).
  void (*error_message)(WindowRef dlg, int id, const char* arg) = nullptr;
  // Text of control id of dialog dlg, at most size - 1 bytes, always ended
  // with a zero. Returns the number of bytes copied.
  int (*get_item_text)(WindowRef dlg, int id, char* buffer, int size) = nullptr;
  // Replaces the text of control id of dialog dlg; 1 done, 0 no such control.
  int (*set_item_text)(WindowRef dlg, int id, const char* text) = nullptr;
  // Gives the focus to control id of dialog dlg.
  void (*set_focus)(WindowRef dlg, int id) = nullptr;
  // Checks (1) or unchecks (0) button id of dialog dlg.
  void (*check_button)(WindowRef dlg, int id, int checked) = nullptr;
  // The whole text of a window, and replacing it (1 done, 0 refused).
  std::string (*get_window_text)(WindowRef wnd) = nullptr;
  int (*set_window_text)(WindowRef wnd, const std::string& text) = nullptr;
  // Text of numbered message id; empty when the table has no such text.
  std::string (*get_message)(int id) = nullptr;
  // A message box: text, caption, style flags (as the window layer's
  // MB_ values); returns the button pressed (IDYES, IDNO, IDCANCEL, ...).
  int (*message_box)(WindowRef owner, const char* text, const char* caption, unsigned flags) = nullptr;
  // A window's placement, and setting it; 1 done, 0 failed.
  int (*get_placement)(WindowRef wnd, WindowPlacement* placement) = nullptr;
  int (*set_placement)(WindowRef wnd, const WindowPlacement* placement) = nullptr;
  // Screen width and height, and the icon width and height, in pixels.
  void (*screen_metrics)(int* width, int* height, int* icon_width, int* icon_height) = nullptr;
};

// Replaces the whole table (see above for null members); returns the
// previous one. platform_ui_hooks() gives the default table back.
UTILS_API UiHooks set_ui_hooks(const UiHooks& hooks);
UTILS_API UiHooks platform_ui_hooks();
UTILS_API const UiHooks& ui_hooks();

// Calls through the table with the defaults described above.
UTILS_API void show_error(WindowRef dlg, int id, const char* arg = nullptr);
UTILS_API int get_item_text(WindowRef dlg, int id, char* buffer, int size);
UTILS_API int set_item_text(WindowRef dlg, int id, const char* text);
UTILS_API void set_item_focus(WindowRef dlg, int id);
UTILS_API void check_item(WindowRef dlg, int id, int checked);
UTILS_API std::string get_window_text(WindowRef wnd);
UTILS_API int set_window_text(WindowRef wnd, const std::string& text);
UTILS_API std::string message_text(int id);
UTILS_API int ask_message_box(WindowRef owner, const char* text, const char* caption, unsigned flags);
UTILS_API int get_window_placement(WindowRef wnd, WindowPlacement* placement);
UTILS_API int set_window_placement(WindowRef wnd, const WindowPlacement* placement);
UTILS_API void screen_metrics(int* width, int* height, int* icon_width, int* icon_height);

}  // namespace utils

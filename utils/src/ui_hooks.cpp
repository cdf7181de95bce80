/*
 * Passes requests about dialogs and windows on to a table of replaceable hooks, so that callers
 * need no window system of their own. The table lives in the session states and starts out as the
 * platform's hooks; set_ui_hooks replaces it whole. The wrappers look it up again at each call, so
 * a new table counts from the next request. A request whose hook is empty throws std::logic_error,
 * except for an error message, which goes to plat::report instead.
 */
#include "utils/ui_hooks.h"

#include <stdexcept>

#include "platform/report_sink.h"
#include "platform_hooks.h"
#include "utils/typed_states.h"

namespace utils {
namespace {

struct Hooks {
  UiHooks hooks = detail::platform_ui_hooks();
};
UiHooks& hooks() { return utils::session_states().get<Hooks>().hooks; }

// The name of the hook goes into the text, for example "utils: no window layer answers
// get_message".
[[noreturn]] void unanswered(const char* what) {
  throw std::logic_error(std::string("utils: no window layer answers ") + what);
}

}  // namespace

// The old table must be copied before the assignment, because hooks() refers to the very object
// that is overwritten. The caller can hand the returned copy back later to restore it. Empty
// members are installed as they are and not filled in from the platform.
UiHooks set_ui_hooks(const UiHooks& installed) {
  UiHooks old = hooks();
  hooks() = installed;
  return old;
}

// Refers to the live table, so its contents change with the next set_ui_hooks; copy it to keep a
// state.
const UiHooks& ui_hooks() { return hooks(); }

void show_error(WindowRef dlg, int id, const char* arg) {
  if (hooks().error_message) {
    hooks().error_message(dlg, id, arg);
    return;
  }
  plat::report(id, arg ? arg : "");
}

int get_item_text(WindowRef dlg, int id, char* buffer, int size) {
  if (!hooks().get_item_text) unanswered("get_item_text");
  if (!buffer || size <= 0) return 0;
  // Emptied first, so the caller has a valid string even if the hook writes nothing.
  buffer[0] = 0;
  int n = hooks().get_item_text(dlg, id, buffer, size);
  // Ends the text whatever the hook did: a buffer of 8 holds at most 7 characters.
  buffer[size - 1] = 0;
  return n;
}

int set_item_text(WindowRef dlg, int id, const char* text) {
  if (!hooks().set_item_text) unanswered("set_item_text");
  return hooks().set_item_text(dlg, id, text ? text : "");
}

void set_item_focus(WindowRef dlg, int id) {
  if (!hooks().set_focus) unanswered("set_focus");
  hooks().set_focus(dlg, id);
}

void check_item(WindowRef dlg, int id, int checked) {
  if (!hooks().check_button) unanswered("check_button");
  hooks().check_button(dlg, id, checked);
}

std::string get_window_text(WindowRef wnd) {
  if (!hooks().get_window_text) unanswered("get_window_text");
  return hooks().get_window_text(wnd);
}

int set_window_text(WindowRef wnd, const std::string& text) {
  if (!hooks().set_window_text) unanswered("set_window_text");
  return hooks().set_window_text(wnd, text);
}

std::string message_text(int id) {
  if (!hooks().get_message) unanswered("get_message");
  return hooks().get_message(id);
}

int ask_message_box(WindowRef owner, const char* text, const char* caption, unsigned flags) {
  if (!hooks().message_box) unanswered("message_box");
  return hooks().message_box(owner, text, caption, flags);
}

int get_window_placement(WindowRef wnd, WindowPlacement* placement) {
  if (!hooks().get_placement) unanswered("get_placement");
  return hooks().get_placement(wnd, placement);
}

int set_window_placement(WindowRef wnd, const WindowPlacement* placement) {
  if (!hooks().set_placement) unanswered("set_placement");
  return hooks().set_placement(wnd, placement);
}

void screen_metrics(int* width, int* height, int* icon_width, int* icon_height) {
  if (!hooks().screen_metrics) unanswered("screen_metrics");
  hooks().screen_metrics(width, height, icon_width, icon_height);
}

}  // namespace utils

namespace utils {
UiHooks platform_ui_hooks() { return detail::platform_ui_hooks(); }
}  // namespace utils

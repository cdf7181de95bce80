#include "utils/ui_hooks.h"

#include <stdexcept>

#include "platform/report_sink.h"
#include "platform_hooks.h"

namespace utils {
namespace {

UiHooks g_hooks = detail::platform_ui_hooks();

[[noreturn]] void unanswered(const char* what) {
  throw std::logic_error(std::string("utils: no window layer answers ") + what);
}

}  // namespace

UiHooks set_ui_hooks(const UiHooks& hooks) {
  UiHooks old = g_hooks;
  g_hooks = hooks;
  return old;
}

const UiHooks& ui_hooks() { return g_hooks; }

void show_error(WindowRef dlg, int id, const char* arg) {
  if (g_hooks.error_message) {
    g_hooks.error_message(dlg, id, arg);
    return;
  }
  plat::report(id, arg ? arg : "");
}

int get_item_text(WindowRef dlg, int id, char* buffer, int size) {
  if (!g_hooks.get_item_text) unanswered("get_item_text");
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  int n = g_hooks.get_item_text(dlg, id, buffer, size);
  buffer[size - 1] = 0;
  return n;
}

int set_item_text(WindowRef dlg, int id, const char* text) {
  if (!g_hooks.set_item_text) unanswered("set_item_text");
  return g_hooks.set_item_text(dlg, id, text ? text : "");
}

void set_item_focus(WindowRef dlg, int id) {
  if (!g_hooks.set_focus) unanswered("set_focus");
  g_hooks.set_focus(dlg, id);
}

void check_item(WindowRef dlg, int id, int checked) {
  if (!g_hooks.check_button) unanswered("check_button");
  g_hooks.check_button(dlg, id, checked);
}

std::string get_window_text(WindowRef wnd) {
  if (!g_hooks.get_window_text) unanswered("get_window_text");
  return g_hooks.get_window_text(wnd);
}

int set_window_text(WindowRef wnd, const std::string& text) {
  if (!g_hooks.set_window_text) unanswered("set_window_text");
  return g_hooks.set_window_text(wnd, text);
}

std::string message_text(int id) {
  if (!g_hooks.get_message) unanswered("get_message");
  return g_hooks.get_message(id);
}

int ask_message_box(WindowRef owner, const char* text, const char* caption, unsigned flags) {
  if (!g_hooks.message_box) unanswered("message_box");
  return g_hooks.message_box(owner, text, caption, flags);
}

int get_window_placement(WindowRef wnd, WindowPlacement* placement) {
  if (!g_hooks.get_placement) unanswered("get_placement");
  return g_hooks.get_placement(wnd, placement);
}

int set_window_placement(WindowRef wnd, const WindowPlacement* placement) {
  if (!g_hooks.set_placement) unanswered("set_placement");
  return g_hooks.set_placement(wnd, placement);
}

void screen_metrics(int* width, int* height, int* icon_width, int* icon_height) {
  if (!g_hooks.screen_metrics) unanswered("screen_metrics");
  g_hooks.screen_metrics(width, height, icon_width, icon_height);
}

}  // namespace utils

namespace utils {
UiHooks platform_ui_hooks() { return detail::platform_ui_hooks(); }
}  // namespace utils

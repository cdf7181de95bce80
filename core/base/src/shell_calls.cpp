#include "base/shell_calls.h"

#include "base/entry_table.h"

namespace zor::base {
namespace {

// Hooks the shell fills once as it starts, the same for every session.
// Zero until the shell registers: constant-initialised, so registering from
// the shell's start-up never meets an unconstructed table.
ShellCalls g_calls{};

}  // namespace

void register_shell_calls(const ShellCalls& calls) { g_calls = calls; }

void status_show_depth(double value) {
  if (g_calls.status_show_depth) g_calls.status_show_depth(value);
}
void status_show_number(int n) {
  if (g_calls.status_show_number) g_calls.status_show_number(n);
}
int push_last_file_menu(const char* path) {
  return g_calls.push_last_file_menu ? g_calls.push_last_file_menu(path) : 0;
}
void set_grid_button_state(int pressed) {
  if (g_calls.set_grid_button_state) g_calls.set_grid_button_state(pressed);
}
void press_view_button(int view) {
  if (g_calls.press_view_button) g_calls.press_view_button(view);
}
int pending_view_requests() { return g_calls.pending_view_requests ? g_calls.pending_view_requests() : 0; }
unsigned current_command_id() { return g_calls.current_command_id ? g_calls.current_command_id() : 0; }
void enable_undo_button(int on) {
  if (g_calls.enable_undo) g_calls.enable_undo(on);
}
void enable_redo_button(int on) {
  if (g_calls.enable_redo) g_calls.enable_redo(on);
}
void* find_entry(const char* name) { return zor::shell::find_entry(name); }
int command_unavailable(const char* handler) { return zor::shell::command_unavailable(handler); }

}  // namespace zor::base

#pragma once
// Calls of the lower layers of the core (model, toolpath) into the shell at
// run time: the status bar, the toolbar, the recent-files menu, the redraw
// queue and the entry points registered by libraries the core does not link.
// The layers below the shell cannot include its headers; the shell fills
// this table when the core is loaded. Until then each call does nothing and
// answers 0 (no entry, no pending redraw).
namespace zor::base {

struct ShellCalls {
  void (*status_show_depth)(double value);
  void (*status_show_number)(int n);
  int (*push_last_file_menu)(const char* path);
  void (*set_grid_button_state)(int pressed);
  void (*press_view_button)(int view);
  int (*pending_view_requests)();
  // The id of the command the calling thread dispatches (0 outside one).
  unsigned (*current_command_id)();
  // The undo and redo menu items and toolbar buttons.
  void (*enable_undo)(int on);
  void (*enable_redo)(int on);
};
void register_shell_calls(const ShellCalls& calls);

// The status bar's depth and number parts.
void status_show_depth(double value);
void status_show_number(int n);
// Puts path on top of the recent-files list.
int push_last_file_menu(const char* path);
void set_grid_button_state(int pressed);
void press_view_button(int view);
// View requests the redraw thread has not handled yet.
int pending_view_requests();
// The id of the command the calling thread dispatches (0 outside one).
unsigned current_command_id();
// Enables or greys the undo (redo) menu item and toolbar button.
void enable_undo_button(int on);
void enable_redo_button(int on);
// The registered entry point of that name, or null (base/entry_table.h).
void* find_entry(const char* name);
// Shows that the running command's part of the system is not available;
// returns 0.
int command_unavailable(const char* handler);

}  // namespace zor::base

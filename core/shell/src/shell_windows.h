#pragma once
// Child windows of the main window that the start-up and the layout make.
namespace zor::shell {

// The tool-tip window of the side panels.
void create_tool_tips();
void destroy_tool_tips();
// Copies the status texts into the status window (window thread).
void refresh_status_window();
// Height of a toolbar button for the panel size setting.
int toolbar_button_height();

}  // namespace zor::shell

#pragma once
// Child windows of the main window that the start-up and the layout make.
#include "platform/win_types.h"

extern "C" {
// The tool tips of a side panel's buttons: registered when the panel is
// made, removed when it is destroyed, their texts asked for on demand.
void AddPanelTools(HWND panel);
void RemovePanelTools(HWND panel);
void PanelToolTipText(void* notification);
}  // extern "C"

namespace zor::shell {

// The tool-tip window of the side panels.
void create_tool_tips();
void destroy_tool_tips();
// Copies the status texts into the status window (window thread).
void refresh_status_window();
// Height of a toolbar button for the panel size setting.
int toolbar_button_height();

}  // namespace zor::shell

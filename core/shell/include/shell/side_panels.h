#pragma once
// The side panels of bitmap buttons inside the graphic window: the
// machining panels on the left (side 0), the modelling panels on the right
// (side 1), each side a stack of a main panel and its open sub-panels,
// kept in the registry per mode; and the edit window that can be docked at
// the right in place of the right-hand panels.
#include <string>
#include <vector>

#include "platform/win_types.h"

extern "C" {

// Pops the side's panels deeper than level, then pushes the named panel
// (nothing for an empty name). Any thread; the window thread does the work.
void OpenSidePanel(const char* name, int level, int side);
// The window thread's message 1286: 0 push the panel of the shared name,
// 1 pop, 2 re-create the toolbar.
void PanelStackMessage(int action, int side);
HWND CreatePanelWindow(const char* name);
// 1 added; 0 for an unknown panel, or when the list cannot grow (the
// panel's list is then emptied).
int AddPanelButton(const char* name, unsigned id, int strip, int image);
void InitPanelButtons();
void FreePanelBitmaps();
void FreePanelButtons();
// Mode 0 3D, 1 and 2 the 2D modes.
void RestoreSidePanels(int mode);
void RestoreSidePanel(int mode, int side);
void SavePanelState(int mode);
void SaveAndClosePanels(int free_buttons);
void RebuildSidePanels();
void LayoutSidePanels();
void RelayoutMainWindow();
void MarkPanelButton(int running);
void ClearPendingPanelButton();
void FocusNextPanel(HWND window);
int IsPanelChild(HWND window);
int RoutePanelMessage(MSG* message);
void DockEditWindow(HWND window);
void UndockEditWindow();
void SetEditWindowWidth(int width);
void GetEditWindowRect(RECT* rect);
void PlaceEditWindow();
// The docked edit window's width, 0 when none is docked.
int GetEditWindowWidth();
void SetEditWindowMode2D(int flag);
int GetMenuSize();
void SetMenuSize(int size);
int ReadMenuSize();
double GetMenuScale();

}  // extern "C"

namespace zor::shell {
// The names of a side's open panels, main panel first.
std::vector<std::string> panel_stack(int side);
// The window of the panel at index of a side (null none).
HWND panel_window(int side, int index);
// The checked button id of the panel at index of a side (0 none).
unsigned checked_panel_button(int side, int index);
// The number of buttons registered for a panel (-1 unknown).
int panel_button_count(const char* name);
// A panel button was pressed: its command is about to be sent (tests and
// the panel dialog procedure).
void press_panel_button(int side, int index, unsigned id);
// Back to the state at load: no panels, no docked window (tests).
void reset_side_panels();
}  // namespace zor::shell

#pragma once
// The toolbar of the main window and the command-state buttons.
#include <string>

#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

void CreateToolbar();
HWND GetToolbarWnd();
// Checks button 2101 + view and unchecks the other view buttons.
void PressViewButton(int view);
void SetShadingButtons();
void SetMode2DButtons(int entering);
void SetGridButtonState(int pressed);
// Marks the buttons (and menu items) of a starting or ending command.
void UpdateCommandButtons(unsigned id, int running, int transparent);
void ReleaseToolbarButton(unsigned id);
// Answers a toolbar tool-tip request (NMTTDISPINFOA).
void ToolbarTipText(void* notification);
ZOR3D_API void EnableUndo(int flag);
ZOR3D_API void EnableRedo(int flag);

}  // extern "C"

namespace zor::shell {

inline constexpr int kToolbarId = 5;
inline constexpr int kTipBufferSize = 1023;

// Line n (from 0) of the toolbar tip buffer; empty past its last line.
std::string toolbar_tip_line(int n);
// Shading state read by the shading buttons; the OpenGL display sets it.
void set_shading_on(bool on);

}  // namespace zor::shell

#pragma once
// The host interface of the core: the host program hands every message of
// the main window (kind 1) and of the graphic window (kind 0) to ZorMP.
// The main window's creation message starts the whole user interface.
#include <cstdio>

#include "base/export.h"
#include "base/model_file_stream.h"
#include "base/window_messages.h"
#include "platform/window.h"

extern "C" {

ZOR3D_API LRESULT ZorMP(int kind, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Offered every message of the host's loop first; nonzero when consumed.
ZOR3D_API int TestUDlgMsg(MSG* msg);
// After the message loop: closes the input events, stops the redraw
// thread's objects and ends the locks' use.
ZOR3D_API void EndAllProc();
int WprocMain();
int WprocGW();
// Chooses the start mode from the module setting (the 2D-only mode when it
// offers neither 3D modelling nor 3D toolpaths, unless the model is a .dsw
// drawing) and hands the command table and its size in bytes to the host.
struct CommandEntry;
void ZorSetBackColor(int host_value, CommandEntry** table, size_t* size_bytes);
// Command threads started and not yet ended (the host's script waits for 0).
ZOR3D_API int ZorCommandsRunning();

// Entity popup menu of the graphic window (window thread); 1 when it took
// the click, 0 when the click is ordinary input. button: 2 right, 16 middle.
int EntityPopupMenu(HWND window, int button, int x, int y);

// Appends text and a line feed to "track.txt" in the current folder.
void TrackLine(const char* text);

}  // extern "C"

namespace zor::shell {

// Asks the window thread to copy the status texts into the status window.
inline constexpr UINT kMsgStatusRefresh = WM_APP + 0x51;

// The list item double-clicked last in the graphic window's list (control 4).
int selected_list_item();

}  // namespace zor::shell

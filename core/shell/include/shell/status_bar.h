#pragma once
// The status bar of the main window: axis labels, cursor coordinates,
// depth, polygon setting and the owner-drawn message pane (pane 8).
#include <string>

#include "platform/win_types.h"

extern "C" {

void CreateStatusBar(HWND parent);
HWND GetStatusBarWnd();
// Owner draw of pane 8; 1 when the record belongs to the status bar.
int StatusBarDrawItem(const void* draw_item);
// x, y in graphic-window pixels, shown as model coordinates.
void StatusBarShowCursor(int x, int y);
// Label pair of panes 0 and 2 by view plane: 0 X/Y, 1 X/Z, 2 Y/Z; others X/Y.
void StatusBarSetAxes(int plane);
void StatusBarShowDepth(double value);
void StatusBarShowNumber(int n);

}  // extern "C"

namespace zor::shell {

inline constexpr int kStatusPanes = 9;
inline constexpr int kMessagePane = 8;

// The text a pane shows now (empty for a pane outside 0..8).
std::string status_pane_text(int pane);
void set_status_pane(int pane, const std::string& text);
// Right edges of panes 0..7 for a character width; pane 8 reaches the edge.
void status_pane_edges(int char_width, int edges[kStatusPanes]);

// Turns graphic-window pixels into model coordinates for the cursor
// display; the 3D view and the 2D library install theirs.
// Returns false when no conversion is available (the panes stay as they are).
using CursorToModel = bool (*)(int x, int y, double* u, double* v);
void set_cursor_converter(int mode_kind, CursorToModel fn);  // 0 3D, 1 2D

}  // namespace zor::shell

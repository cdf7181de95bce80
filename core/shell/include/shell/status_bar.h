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
// With the widths of the panes' texts (pixels, 0 for none) a pane is made
// as wide as its text where the character cells would cut it.
void status_pane_edges(int char_width, int edges[kStatusPanes], const int* text_widths = nullptr);

// Turns graphic-window pixels into model coordinates for the cursor
// display. Without one set, the 3D mode shows the point of the view's
// plane (in the arbitrary view: of the work plane) under the cursor and
// the 2D modes the drawing's point (tests set their own).
// Returns false when no conversion is available (the panes stay as they are).
using CursorToModel = bool (*)(int x, int y, double* u, double* v);
void set_cursor_converter(int mode_kind, CursorToModel fn);  // 0 3D, 1 2D
// The 3D cursor's point: u, v in the axis pair of plane (0 XY, 1 XZ,
// 2 YZ); false when the cursor's ray runs along the work plane.
bool cursor_on_view_plane(int x, int y, double* u, double* v, int* plane);

}  // namespace zor::shell

#pragma once
// The parts of the screen the layer paints around and over the windows'
// own pixels: frames, captions and menu bars of top-level windows, the
// caret, and the composition of windows into pictures; where a point lies
// in a window's frame.
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace plat::screen {

// What the screen needs of a window, copied under the window lock.
struct Snapshot {
  bool ok = false;
  RECT rect{}, frame{};
  DWORD style = 0;
  bool visible = false, enabled = true;
  std::string text, cls;
  UINT class_style = 0;
  std::vector<HWND> children;
};
Snapshot snapshot(HWND hwnd);

// The top-level window the desktop window shows (its frame is the desktop
// window's own: only its menu bar is the layer's); null before open().
ZORPLATFORM_API HWND desktop_main();
ZORPLATFORM_API void set_desktop_main(HWND main);

// One item of a menu bar, in screen coordinates.
struct MenuBarItem {
  RECT rect;
  std::string text;
  bool popup;
  bool grayed;
};
std::vector<MenuBarItem> menu_bar_layout(HWND hwnd);
// The menu-bar item shown pressed (an open popup), -1 none.
int menu_bar_hot(HWND hwnd);
void set_menu_bar_hot(HWND hwnd, int item);

// Where a screen point lies in a top-level window: HTCLIENT, HTCAPTION,
// HTMENU, HTCLOSE, the sizing edges of a thick frame, HTBORDER, HTNOWHERE.
ZORPLATFORM_API int default_hit_test(HWND hwnd, POINT screen_point);

// The window's picture (with its frame when top-level) drawn through the
// memory context target at origin (its window rectangle's top left
// corner), within clip (target coordinates).
void compose_window(HDC target, HWND hwnd, POINT origin, RECT clip);

// The client area of a window with its visible children, as shown.
gdi::Image client_picture(HWND hwnd);

// A memory context over a fresh bitmap of the size, for pictures.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  gdi::Image image() const;
};

// The desktop's area in screen coordinates (the main window's), and the
// desktop composed into a canvas of its size.
RECT desktop_area();
void compose_desktop(const Canvas& c, RECT area);

}  // namespace plat::screen

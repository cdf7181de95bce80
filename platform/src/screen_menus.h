#pragma once
// Menus a person uses on the screen: the menu bar of a top-level window and
// popup menus, each item list in a popup window of its own, tracked in a
// modal loop of the calling thread until an item is chosen or the menu is
// dismissed (Esc, a click elsewhere).
#include "platform/export.h"
#include "platform/window.h"

namespace plat::screen {

// Opens item of hwnd's menu bar (-1: the first, by keyboard) and tracks it;
// a chosen item is sent to hwnd as WM_COMMAND.
ZORPLATFORM_API void track_menu_bar(HWND hwnd, int item, bool keyboard);
// Shows menu at the screen point and returns the chosen item's id (0 none).
int track_popup(HMENU menu, int x, int y, HWND owner);

}  // namespace plat::screen

#pragma once
// Menus and accelerator tables, kept as data that code changes and tests
// inspect. Menus load from the resource tables by name; a popup menu shown
// with TrackPopupMenu takes its choice from the UI driver.
#include <string>
#include <vector>

#include "platform/window.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its popups
// With MF_POPUP, id_or_popup is the popup menu.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_popup, const char* text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, const char* text);
// MF_BYCOMMAND searches the popups too. DeleteMenu destroys a removed
// popup; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position);  // (UINT)-1 for a popup or no item
HMENU GetSubMenu(HMENU menu, int position);
// The previous check / enable state; (DWORD)-1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, char* buf, int size, UINT flags);
HMENU LoadMenuA(HINSTANCE instance, const char* name);  // null when the tables have no such menu
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// The UI driver chooses (an item id, or none). With TPM_RETURNCMD the id
// is returned (0: none); otherwise the choice is sent to owner as
// WM_COMMAND and the result is nonzero when an item was chosen. A choice
// the menu does not offer enabled is a plat::ui::AnswerMismatch.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

HACCEL LoadAcceleratorsA(HINSTANCE instance, const char* name);
BOOL DestroyAcceleratorTable(HACCEL accel);
// A key message that matches an entry is sent to hwnd as WM_COMMAND with
// high word 1; returns 1 then, else 0. Ctrl, Shift and Alt are taken from
// GetKeyState.
int TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG* msg);
inline int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg) { return TranslateAcceleratorA(hwnd, accel, msg); }
// High bit set while the key is held; headless, keys are held only when
// a test or the host says so (plat::set_key_down).
short GetKeyState(int virtual_key);

namespace plat {

struct MenuEntry {
  int id = 0;  // 0 for a separator or popup
  std::string text;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  std::vector<MenuEntry> items;  // of a popup
};

// The items of a menu, popups included.
std::vector<MenuEntry> menu_items(HMENU menu);
void set_key_down(int virtual_key, bool down);

// The keys of the main window (its accelerator table): a menu on the
// screen shows each command's key after the item's text, as "Ctrl+Z",
// unless the text names one itself after a tab. Null forgets them.
void set_menu_key_hints(HACCEL keys);
// An item that the keys reach through another command (a mode that takes
// the command's key for an item of its own) shows that command's key.
void set_menu_key_alias(int item, int command);
// The key shown for command id; empty when it has none.
std::string menu_key_hint(int id);
// A key as a menu shows it: "Ctrl+Z", "F5", "Del"; empty for a key with
// no printable name.
std::string key_name(int key, bool virt, bool ctrl, bool shift, bool alt);

}  // namespace plat

/*
 * Loads the main menu bar and fits it to the current mode and module mask. LoadMainMenu drives the
 * sequence: it installs the new bar, fills in the recent files, removes commands the mask does not
 * cover, prunes what that leaves empty, and adds the STL popup last. The other functions find the
 * bar through GetMainMenu, so it must be registered before they run. Items are found by command id
 * at whatever depth they sit.
 */
#include "shell/main_menu.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/menu.h"
#include "platform/paths.h"
#include "recent_files.h"
#include "shell/command_table.h"
#include "base/shell_state.h"

namespace zor::shell {
namespace {

// The model's new, open and save, and the drawing's.
constexpr std::pair<unsigned, unsigned> kDrawingFileKeys[] = {{2001, 40291}, {2002, 40062}, {2004, 40289}};

// The hidden test items of the 3D menu and where they come back.
struct HiddenItem {
  unsigned id;
  unsigned before;
  const char* text;
};
constexpr HiddenItem kHidden[] = {{2314, 40263, "Section Old"}, {40518, 2306, "Test Button"}, {2312, 40240, "Proj crv Old"}};

// Finds the menu and position of an item by command id, popups included.
bool locate(HMENU menu, unsigned id, HMENU* owner, int* pos) {
  // Searches depth first and stops at the first match; owner and pos are written only when the
  // item is found.
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (locate(sub, id, owner, pos)) return true;
    } else if (GetMenuItemID(menu, i) == id) {
      *owner = menu;
      *pos = i;
      return true;
    }
  }
  return false;
}

bool is_separator(HMENU menu, int pos) {
  // For a popup, GetMenuState returns its item count in the high byte, so one with 8 items would
  // give 0x800, the same bit as MF_SEPARATOR. Popups are therefore ruled out first.
  return !GetSubMenu(menu, pos) && (GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION) & MF_SEPARATOR);
}

void prune(HMENU menu) {
  // Runs backwards so that a deletion does not shift the positions still to visit. Each popup is
  // pruned before it is counted, so nested popups that become empty disappear too.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      prune(sub);
      if (GetMenuItemCount(sub) == 0) DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
  }
  for (int i = 0; i < GetMenuItemCount(menu);) {
    const int n = GetMenuItemCount(menu);
    if (is_separator(menu, i) && (i == 0 || i == n - 1 || (i + 1 < n && is_separator(menu, i + 1)))) {
      DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
      // Steps back because the deletion can leave the separator before it at the end. With item,
      // separator, separator, the first separator goes as a double, then the other as the last
      // entry, leaving the item alone.
      i = i > 0 ? i - 1 : 0;
      continue;
    }
    ++i;
  }
}

// The items "&1 path" ... replace the placeholder once the list has entries.
void fill_recent() { recent_files().fill_menu(GetMainMenu()); }

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void LoadMainMenu(const char* name) {
  HMENU menu = LoadMenuA(GetResInstance(), name);
  HMENU old = GetMainMenu();
  if (HWND main = GethWnd()) SetMenu(main, menu);
  // The old bar is destroyed only after the window has received the new one, since a menu still
  // attached to a window must not be destroyed.
  if (old && old != menu) DestroyMenu(old);
  set_main_menu(menu);
  InitLastFileMenu();
  ApplyModuleMaskToMenu();
  if (IsMode2D() == 2) Enable2DOnlyMenu();
  InsertStlMenu();
}

int RemoveMenuCommand(unsigned id) {
  HMENU owner = nullptr;
  int pos = 0;
  HMENU bar = GetMainMenu();
  if (!bar || !locate(bar, id, &owner, &pos)) return 0;
  return DeleteMenu(owner, static_cast<UINT>(pos), MF_BYPOSITION) ? 1 : 0;
}

int InsertMenuCommand(unsigned before_id, unsigned id, const char* text) {
  HMENU owner = nullptr;
  int pos = 0;
  HMENU bar = GetMainMenu();
  if (!bar || !locate(bar, before_id, &owner, &pos)) return 0;
  return InsertMenuA(owner, static_cast<UINT>(pos), MF_BYPOSITION | MF_STRING, id, text ? text : "") ? 1 : 0;
}

void PruneMenuBar() {
  HMENU bar = GetMainMenu();
  if (!bar) return;
  prune(bar);
  if (HWND main = GethWnd()) DrawMenuBar(main);
}

void ApplyModuleMaskToMenu() {
  if (IsMode2D() == 0)
    for (const auto& h : kHidden) RemoveMenuCommand(h.id);
  unsigned mask = 0;
  GetModuleMask(&mask);
  size_t bytes = 0;
  const CommandEntry* rows = GetCommandTable(&bytes);
  // A row stays if it shares at least one bit with the mask: module_mask 6 stays under mask 2 and
  // goes under mask 1. The inner loop repeats because a command may appear in several popups.
  for (size_t i = 0; i < bytes / sizeof(CommandEntry); ++i)
    if (!(rows[i].module_mask & mask))
      while (RemoveMenuCommand(rows[i].id)) {
      }
  PruneMenuBar();
}

int ShowHiddenMenuItems(int flag) {
  if (IsMode2D() != 0) return 0;
  for (const auto& h : kHidden) {
    // Removing first keeps a repeated call with the flag set from adding the item twice.
    RemoveMenuCommand(h.id);
    if (flag) InsertMenuCommand(h.before, h.id, h.text);
  }
  return 0;
}

void InsertStlMenu() {
  if (IsMode2D() != 0 || !GetMainMenu()) return;
  std::string exe = ZorGetExePath();
  std::filesystem::path folder = std::filesystem::path(plat::to_posix_separators(exe)).parent_path();
  std::error_code ec;
  // With the error code overload a failed lookup does not throw but counts as no folder.
  if (!std::filesystem::exists(plat::resolve_path("stl", folder), ec)) return;
  HMENU stl = LoadMenuA(GetResInstance(), "STLCMDS");
  HMENU popup = stl ? GetSubMenu(stl, 0) : nullptr;
  if (!popup) {
    if (stl) DestroyMenu(stl);
    return;
  }
  // DestroyMenu also destroys attached popups, so the popup is detached before its carrier menu
  // goes.
  RemoveMenu(stl, 0, MF_BYPOSITION);
  DestroyMenu(stl);
  InsertMenuA(GetMainMenu(), 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "STL");
}

void Enable2DOnlyMenu() {
  for (unsigned id : {40291u, 40062u, 40289u, 40288u}) EnableCommandMenuItem(id, 1);
  EnableCommandMenuItem(40068, 0);
  for (const auto& [model, drawing] : kDrawingFileKeys) plat::set_menu_key_alias(static_cast<int>(drawing), static_cast<int>(model));
}

void InitLastFileMenu() {
  const int mode = IsMode2D();
  if (mode == 1) return;
  load_recent_files(mode == 0 ? "\\Last3DFiles" : "\\Last2DFiles");
  fill_recent();
}

int PushLastFileMenu(const char* path) {
  // The 2D drafting on a work plane keeps no list of its own.
  if (IsMode2D() == 1 || !path) return 0;
  push_recent_file(path);
  fill_recent();
  return 1;
}

int EnableCommandMenuItem(unsigned id, int enable) {
  HMENU bar = GetMainMenu();
  if (!bar) return 0;
  // EnableMenuItem answers -1 when the item does not exist, which becomes 0 here.
  return EnableMenuItem(bar, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED)) != static_cast<BOOL>(-1) ? 1 : 0;
}

}  // extern "C"

namespace zor::shell {

// In mode 2, 2001 becomes 40291, while an id outside the table comes back unchanged.
unsigned key_command_of_mode(unsigned id) {
  if (IsMode2D() != 2) return id;
  for (const auto& [model, drawing] : kDrawingFileKeys)
    if (id == model) return drawing;
  return id;
}

}  // namespace zor::shell

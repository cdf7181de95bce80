/*
 * Keeps menus, accelerator tables, window menus, key states and key hints in process-wide maps
 * behind one mutex. Handles are numbers looked up in those maps, so a stale handle is simply not
 * found. Helpers ending in _locked expect the mutex to be held; the public functions take it and
 * let go of it before they send messages or turn to the screen or the UI driver. A popup choice
 * comes from a person or from the driver and is checked against the menu before it becomes a
 * WM_COMMAND; an accelerator reaches the same message from a key press and the modifier state.
 */
#include "platform/menu.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/ui_driver.h"
#include "platform/window_input.h"
#include "screen_menus.h"
#include "window_impl.h"

namespace plat {
namespace {

// A popup entry is known by its non-null popup handle and keeps id 0; the search and the listings
// test that handle, not MF_POPUP.
struct Item {
  UINT flags = 0;
  UINT id = 0;
  HMENU popup = nullptr;
  std::string text;
};

struct Menu {
  std::vector<Item> items;
};

// The mutex guards g_next as well as these maps. It is not recursive, so a function that holds it
// must not call one that locks it.
struct MenuTables {
  std::mutex mutex;
  std::map<uintptr_t, std::shared_ptr<Menu>> menus;
  std::map<uintptr_t, res::AccelTable> accels;
  std::map<HWND, HMENU> window_menus;
  std::map<int, bool> keys;
  std::map<int, std::string> key_hints;  // command id -> its key's name
  std::map<int, int> key_aliases;        // item id -> the command whose key it shows
};
MenuTables& menu_tables() {
  static MenuTables* t = new MenuTables;  // never destroyed: threads may still use menus while the process exits
  return *t;
}
std::mutex& g_mutex = menu_tables().mutex;
auto& g_menus = menu_tables().menus;
auto& g_accels = menu_tables().accels;
auto& g_window_menus = menu_tables().window_menus;
auto& g_keys = menu_tables().keys;
auto& g_key_hints = menu_tables().key_hints;
auto& g_key_aliases = menu_tables().key_aliases;
// Menus and accelerator tables draw handles from this one counter, raised by 4 before use: the
// first handle is 0x20004, and a number given to a menu is not given to a table too.
uintptr_t g_next = 0x20000;

// The handle is only a map key and is not dereferenced here, so null or a destroyed menu gives
// null.
Menu* menu_locked(HMENU h) {
  auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
  return it == g_menus.end() ? nullptr : it->second.get();
}

HMENU new_menu_locked() {
  g_next += 4;
  g_menus[g_next] = std::make_shared<Menu>();
  return reinterpret_cast<HMENU>(g_next);
}

// The item at a position, or of a command searched through the popups.
Item* find_item_locked(HMENU h, UINT item, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr) {
  // The pointer returned points into the menu's vector: use it only under the lock and before
  // items are inserted or erased.
  Menu* m = menu_locked(h);
  if (!m) return nullptr;
  // A position counts separators and popups too and looks at this menu alone.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = h;
    if (index) *index = item;
    return &m->items[item];
  }
  // The search by command goes depth first in item order, so with duplicate ids the first one met
  // wins. A popup entry itself is not matched, only what it holds; owner receives the menu that
  // directly contains the item, which is the one index applies to.
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    if (it.popup) {
      if (Item* found = find_item_locked(it.popup, item, flags, owner, index)) return found;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
      if (owner) *owner = h;
      if (index) *index = i;
      return &it;
    }
  }
  return nullptr;
}

void destroy_locked(HMENU h) {
  auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
  if (it == g_menus.end()) return;
  auto m = it->second;
  // Leaves the map before its popups are visited, so a menu reachable from itself ends the
  // recursion at the failed lookup above. The shared pointer m keeps the items alive for the loop.
  g_menus.erase(it);
  for (auto& i : m->items)
    if (i.popup) destroy_locked(i.popup);
}

BOOL insert(HMENU menu, size_t at, UINT flags, UINT_PTR id_or_popup, const char* text) {
  std::lock_guard lk(g_mutex);
  Menu* m = menu_locked(menu);
  if (!m) return FALSE;
  Item i;
  // MF_BYPOSITION tells how to find the place and is no property of the item, so it is not stored.
  i.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP) {
    // The popup must already exist. Its handle is stored, not its contents, so items added to it
    // later show up under this entry.
    i.popup = reinterpret_cast<HMENU>(id_or_popup);
    if (!menu_locked(i.popup)) return FALSE;
  } else {
    i.id = static_cast<UINT>(id_or_popup);
  }
  // For separators and owner-drawn items the text argument is not read, as it need not point to a
  // string.
  if (text && !(flags & (MF_SEPARATOR | MF_OWNERDRAW))) i.text = text;
  // A place past the end appends: position 9 in a menu of 3 items becomes 3, and SIZE_MAX from
  // AppendMenuA works the same way.
  at = std::min(at, m->items.size());
  m->items.insert(m->items.begin() + static_cast<long>(at), std::move(i));
  return TRUE;
}

BOOL remove(HMENU menu, UINT position, UINT flags, bool destroy_popup) {
  std::lock_guard lk(g_mutex);
  HMENU owner = nullptr;
  size_t index = 0;
  if (!find_item_locked(menu, position, flags, &owner, &index)) return FALSE;
  // By command the item may lie in a popup below, so it is erased from the owner found, not from
  // the menu passed in.
  Menu* m = menu_locked(owner);
  // Read before the erase, which destroys the item. With destroy_popup false the popup lives on
  // under its own handle.
  HMENU popup = m->items[index].popup;
  m->items.erase(m->items.begin() + static_cast<long>(index));
  if (popup && destroy_popup) destroy_locked(popup);
  return TRUE;
}

void build_locked(HMENU h, const std::vector<res::MenuItemTemplate>& items) {
  for (const auto& t : items) {
    Item i;
    i.text = t.text;
    switch (t.kind) {
      case res::MenuItemTemplate::Kind::Separator: i.flags = MF_SEPARATOR; break;
      case res::MenuItemTemplate::Kind::Popup:
        i.flags = MF_POPUP;
        // The popup is created and filled before its entry joins the parent, nested popups by
        // recursion.
        i.popup = new_menu_locked();
        build_locked(i.popup, t.items);
        break;
      case res::MenuItemTemplate::Kind::Item: i.id = static_cast<UINT>(t.id); break;
    }
    if (t.grayed) i.flags |= MF_GRAYED;
    if (t.checked) i.flags |= MF_CHECKED;
    menu_locked(h)->items.push_back(std::move(i));
  }
}

// Copies a menu tree into plain entries that can be used after the lock is released; an unknown
// handle gives an empty list.
std::vector<MenuEntry> entries_locked(HMENU h) {
  std::vector<MenuEntry> out;
  Menu* m = menu_locked(h);
  if (!m) return out;
  for (const auto& i : m->items) {
    MenuEntry e;
    e.id = i.popup ? 0 : static_cast<int>(i.id);
    e.text = i.text;
    e.separator = (i.flags & MF_SEPARATOR) != 0;
    // Grayed and disabled are one state to the readers of entries.
    e.grayed = (i.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    e.checked = (i.flags & MF_CHECKED) != 0;
    if (i.popup) e.items = entries_locked(i.popup);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

std::vector<MenuEntry> menu_items(HMENU menu) {
  std::lock_guard lk(g_mutex);
  return entries_locked(menu);
}

// Feeds the table that GetKeyState falls back on when the thread has no valid input state or the
// key is not among the modifiers and buttons.
void set_key_down(int virtual_key, bool down) {
  std::lock_guard lk(g_mutex);
  g_keys[virtual_key] = down;
}

}  // namespace plat

using namespace plat;

HMENU CreateMenu() {
  std::lock_guard lk(g_mutex);
  return new_menu_locked();
}

HMENU CreatePopupMenu() { return CreateMenu(); }

// Popups below the menu go with it, so their handles are invalid afterwards too. Destroying the
// same menu twice returns FALSE.
BOOL DestroyMenu(HMENU menu) {
  std::lock_guard lk(g_mutex);
  if (!menu_locked(menu)) return FALSE;
  destroy_locked(menu);
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_popup, const char* text) {
  return insert(menu, SIZE_MAX, flags, id_or_popup, text);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, const char* text) {
  // Position -1 means at the end.
  if (flags & MF_BYPOSITION) return insert(menu, position == static_cast<UINT>(-1) ? SIZE_MAX : position, flags, id_or_popup, text);
  HMENU owner = nullptr;
  size_t index = 0;
  {
    // Finds the item to insert before, perhaps inside a popup: if it is the second entry there,
    // owner is that popup and index 1. The scope ends the lock because insert takes it again.
    std::lock_guard lk(g_mutex);
    if (!find_item_locked(menu, position, MF_BYCOMMAND, &owner, &index)) return FALSE;
  }
  return insert(owner, index, flags, id_or_popup, text);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return remove(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return remove(menu, position, flags, false); }

// An unknown menu gives -1, an empty one 0.
int GetMenuItemCount(HMENU menu) {
  std::lock_guard lk(g_mutex);
  Menu* m = menu_locked(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard lk(g_mutex);
  Menu* m = menu_locked(menu);
  // Popup entries have no command id and give -1, like a bad menu or position.
  if (!m || position < 0 || position >= static_cast<int>(m->items.size()) || m->items[position].popup) return static_cast<UINT>(-1);
  return m->items[position].id;
}

// Null means a bad menu or position, or an item that opens no popup.
HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard lk(g_mutex);
  Menu* m = menu_locked(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[position].popup;
}

// The flags do two jobs: MF_BYPOSITION chooses how item is looked up, MF_CHECKED is the new state.
// Returns the old check bit, or -1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lk(g_mutex);
  Item* i = find_item_locked(menu, item, flags);
  if (!i) return static_cast<DWORD>(-1);
  DWORD old = i->flags & MF_CHECKED;
  i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lk(g_mutex);
  Item* i = find_item_locked(menu, item, flags);
  if (!i) return -1;
  BOOL old = static_cast<BOOL>(i->flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so flags with neither of them enable the item whichever bit
  // had disabled it.
  i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lk(g_mutex);
  Item* i = find_item_locked(menu, item, flags);
  // A plain enabled item has state 0, so a missing one must be told apart by -1.
  return i ? (i->flags & ~MF_POPUP) : static_cast<UINT>(-1);
}

int GetMenuStringA(HMENU menu, UINT item, char* buf, int size, UINT flags) {
  std::string text;
  {
    std::lock_guard lk(g_mutex);
    Item* i = find_item_locked(menu, item, flags);
    if (!i) return 0;
    // Copied so that the caller's buffer is filled after the lock is released.
    text = i->text;
  }
  // Without a buffer the answer is the text's length in bytes, terminator not counted.
  if (!buf) return static_cast<int>(text.size());
  return copy_bounded(text, buf, size);
}

HMENU LoadMenuA(HINSTANCE instance, const char* name) {
  if (!name) return nullptr;
  // A null instance searches with an empty library name. The lookup runs before the lock is taken;
  // only building the tree needs it.
  auto t = res::find_menu(name, instance ? res::library_of(instance) : std::string{});
  if (!t) return nullptr;
  std::lock_guard lk(g_mutex);
  HMENU h = new_menu_locked();
  build_locked(h, t->items);
  return h;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  if (!IsWindow(hwnd)) return FALSE;
  {
    // Held for the map alone: if frame_changed came back to GetMenu on this thread with the lock
    // held, it would deadlock.
    std::lock_guard lk(g_mutex);
    g_window_menus[hwnd] = menu;
  }
  // On the screen the menu bar takes its room above the client area.
  win::frame_changed(hwnd);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  std::lock_guard lk(g_mutex);
  auto it = g_window_menus.find(hwnd);
  return it == g_window_menus.end() ? nullptr : it->second;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (screen::look()) screen::changed();
  return IsWindow(hwnd);
}

// Returns the chosen id with TPM_RETURNCMD, otherwise whether something was chosen; id 0 stands
// for no choice.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  std::string offered;
  std::vector<std::pair<int, std::string>> items;
  {
    std::lock_guard lk(g_mutex);
    if (!menu_locked(menu)) return FALSE;
    for (const auto& e : entries_locked(menu)) {
      // Builds the list of the top level for the record and the driver, for example "Open, -,
      // Exit". Separators appear in this text but not among the items to choose from.
      offered += (offered.empty() ? "" : ", ") + (e.separator ? std::string("-") : e.text);
      if (!e.separator) items.emplace_back(static_cast<int>(e.id), e.text);
    }
  }
  int id = 0;
  if (ui::person_answers()) {
    id = screen::track_popup(menu, x, y, owner);
    ui::record({ui::ShownKind::Menu, {}, "at " + std::to_string(x) + "," + std::to_string(y) + ": " + offered, "person: " + std::to_string(id)});
  } else {
    id = ui::take_menu("at " + std::to_string(x) + "," + std::to_string(y) + ": " + offered, items);
  }
  if (id != 0) {
    // The answer is looked up in the menu again, popups included, so an id that is absent, grayed
    // or disabled is reported as a mismatch, whoever gave it.
    UINT state = GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)))
      ui::fail_mismatch("popup menu offers no enabled item " + std::to_string(id) + " (" + offered + ")");
  }
  if (flags & TPM_RETURNCMD) return id;
  // Sent without the lock, so the owner's handler may call menu functions. The high word stays 0,
  // unlike the 1 of an accelerator.
  if (id != 0 && owner && !(flags & TPM_NONOTIFY)) SendMessageA(owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
  return id != 0;
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, const char* name) {
  if (!name) return nullptr;
  auto t = res::find_accelerators(name, instance ? res::library_of(instance) : std::string{});
  if (!t) return nullptr;
  std::lock_guard lk(g_mutex);
  // Same counter as the menus, see g_next.
  g_next += 4;
  g_accels[g_next] = std::move(*t);
  return reinterpret_cast<HACCEL>(g_next);
}

namespace plat {

// Gives the text shown beside a menu item, or an empty string for a key without a name here, which
// set_menu_key_hints then skips.
std::string key_name(int key, bool virt, bool ctrl, bool shift, bool alt) {
  std::string name;
  if (virt) {
    if (key >= 'A' && key <= 'Z') name = std::string(1, static_cast<char>(key));
    else if (key >= '0' && key <= '9') name = std::string(1, static_cast<char>(key));
    else if (key >= VK_F1 && key <= VK_F1 + 11) name = "F" + std::to_string(key - VK_F1 + 1);
    else if (key == VK_DELETE) name = "Del";
    else if (key == VK_INSERT) name = "Ins";
    else if (key == VK_RETURN) name = "Enter";
    else if (key == VK_ESCAPE) name = "Esc";
    else if (key == VK_BACK) name = "Backspace";
    else if (key == VK_TAB) name = "Tab";
    else if (key == VK_HOME) name = "Home";
    else if (key == VK_END) name = "End";
    else if (key == VK_PRIOR) name = "PgUp";
    else if (key == VK_NEXT) name = "PgDn";
    else return {};
  } else {
    // Character entries are named only for visible ASCII, codes 33 to 126.
    if (key <= ' ' || key >= 127) return {};
    name = std::string(1, static_cast<char>(key));
  }
  // Prefixes are put in front one after another, so the last one added stands first: S with all
  // three becomes "Ctrl+Alt+Shift+S".
  if (shift) name = "Shift+" + name;
  if (alt) name = "Alt+" + name;
  if (ctrl) name = "Ctrl+" + name;
  return name;
}

void set_menu_key_hints(HACCEL keys) {
  std::lock_guard lk(g_mutex);
  // Cleared before the lookup, so an unknown or null table leaves no hints. Aliases are kept.
  g_key_hints.clear();
  auto it = g_accels.find(reinterpret_cast<uintptr_t>(keys));
  if (it == g_accels.end()) return;
  for (const auto& e : it->second.entries) {
    std::string name = key_name(e.key, e.virt, e.ctrl, e.shift, e.alt);
    // The first key of a command names it.
    if (!name.empty() && !g_key_hints.count(e.command)) g_key_hints[e.command] = std::move(name);
  }
}

// The alias counts only while the item has no hint of its own.
void set_menu_key_alias(int item, int command) {
  std::lock_guard lk(g_mutex);
  g_key_aliases[item] = command;
}

std::string menu_key_hint(int id) {
  std::lock_guard lk(g_mutex);
  auto it = g_key_hints.find(id);
  // One step only: the alias's command is looked up among the hints, not among the aliases again.
  if (it == g_key_hints.end())
    if (auto alias = g_key_aliases.find(id); alias != g_key_aliases.end()) it = g_key_hints.find(alias->second);
  return it == g_key_hints.end() ? std::string{} : it->second;
}

}  // namespace plat

BOOL DestroyAcceleratorTable(HACCEL accel) {
  std::lock_guard lk(g_mutex);
  return g_accels.erase(reinterpret_cast<uintptr_t>(accel)) ? TRUE : FALSE;
}

short GetKeyState(int virtual_key) {
  // A thread that takes a person's input knows the modifiers and buttons
  // as they were at its last input message.
  if (const DWORD keys = win::input_keys_of_thread(); keys & win::kInputKeysValid) {
    DWORD bit = 0;
    switch (virtual_key) {
      case VK_SHIFT: bit = MK_SHIFT; break;
      case VK_CONTROL: bit = MK_CONTROL; break;
      case VK_MENU: bit = win::kInputAlt; break;
      case VK_LBUTTON: bit = MK_LBUTTON; break;
      case VK_RBUTTON: bit = MK_RBUTTON; break;
      case VK_MBUTTON: bit = MK_MBUTTON; break;
      default: break;
    }
    // 0x8000 is the sign bit of a short, so a key that is down reads as negative. Other keys leave
    // bit at 0 and go on to the table.
    if (bit) return (keys & bit) ? static_cast<short>(0x8000) : 0;
  }
  std::lock_guard lk(g_mutex);
  auto it = g_keys.find(virtual_key);
  return (it != g_keys.end() && it->second) ? static_cast<short>(0x8000) : 0;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG* msg) {
  if (!msg) return 0;
  const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool chr = msg->message == WM_CHAR;
  if (!key && !chr) return 0;
  // A copy, because GetKeyState below takes the same mutex and the command's handler may destroy
  // the table.
  res::AccelTable table;
  {
    std::lock_guard lk(g_mutex);
    auto it = g_accels.find(reinterpret_cast<uintptr_t>(accel));
    if (it == g_accels.end()) return 0;
    table = it->second;
  }
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const auto& e : table.entries) {
    // Virtual-key entries answer only to key-down messages, character entries only to WM_CHAR.
    if (e.virt ? !key : !chr) continue;
    if (e.key != static_cast<int>(msg->wParam)) continue;
    // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S. Character
    // entries skip this test.
    if (e.virt && (e.ctrl != ctrl || e.shift != shift || e.alt != alt)) continue;
    // The 1 in the high word marks the command as coming from an accelerator. The first matching
    // entry ends the search, and the result 1 tells the message loop that the message has been
    // used.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(e.command), 1), 0);
    return 1;
  }
  return 0;
}

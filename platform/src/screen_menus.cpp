// Menu bars and popup menus on the screen.
#include "screen_menus.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/screen.h"
#include "platform/window_input.h"
#include "screen_frames.h"
#include "window_impl.h"

namespace plat::screen {
namespace {

// Shows popup menus and menu-bar popups and turns the person's choice into a command id. Each open
// popup is a window whose items, rectangles and highlight sit in a map shared under g_mutex;
// painting and hit testing work on copies. A Session holds the chain of open popups, takes the
// mouse capture and runs its own message loop until an item is chosen or the menu dismissed.
// Something must be opened before run(), which otherwise returns 0 at once. A menu bar's choice is
// sent as WM_COMMAND, a free popup's is returned.
constexpr const char* kPopupClass = "#32768";
constexpr int kItemHeight = 20;
// The line is drawn one pixel high at offset 3, which leaves three pixels above and three below.
constexpr int kSeparatorHeight = 7;
constexpr int kCheckColumn = 22;
constexpr int kArrowColumn = 20;
constexpr int kTextGap = 8;  // between the longest text and the arrow

// items and rects run in parallel, one rectangle per entry, separators included; hot indexes both,
// and -1 means nothing is highlighted.
struct Popup {
  HMENU menu = nullptr;
  std::vector<MenuEntry> items;
  std::vector<RECT> rects;  // client coordinates
  int hot = -1;
};

std::mutex g_mutex;
// The map is never freed, so a window message that comes during static destruction still finds it.
std::map<HWND, Popup>& popups() {
  static auto* p = new std::map<HWND, Popup>;
  return *p;
}

// Returns a copy, so callers may draw or send messages without holding the lock. An unknown or
// destroyed window gives an empty Popup with no items.
Popup popup_of(HWND hwnd) {
  std::lock_guard lk(g_mutex);
  auto it = popups().find(hwnd);
  return it == popups().end() ? Popup{} : it->second;
}

// "Open\tCtrl+O" gives "Open" and "Ctrl+O"; without a tab the second part is empty.
std::pair<std::string, std::string> split_tab(const std::string& t) {
  const size_t tab = t.find('\t');
  if (tab == std::string::npos) return {t, {}};
  return {t.substr(0, tab), t.substr(tab + 1)};
}

LRESULT popup_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    const Popup p = popup_of(hwnd);
    RECT all{};
    GetClientRect(hwnd, &all);
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    FrameRect(dc, &all, GetSysColorBrush(COLOR_BTNSHADOW));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < p.items.size(); ++i) {
      const MenuEntry& e = p.items[i];
      RECT r = p.rects[i];
      if (e.separator) {
        RECT line{r.left + 4, r.top + 3, r.right - 4, r.top + 4};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        continue;
      }
      const bool lit = static_cast<int>(i) == p.hot;
      if (lit) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      // Gray wins over the highlight: a grayed item can be lit, but its text stays gray.
      SetTextColor(dc, GetSysColor(e.grayed ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
      auto [label, accel] = split_tab(e.text);
      // Label and key hint share this rectangle, one at its left and one at its right, so neither
      // enters the check or arrow column.
      RECT t{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
      DrawTextA(dc, label.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER);
      if (!accel.empty()) DrawTextA(dc, accel.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
      if (e.checked) {
        RECT c{r.left, r.top, r.left + kCheckColumn, r.bottom};
        DrawTextA(dc, "\xE2\x9C\x93", -1, &c, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      }
      if (!e.items.empty()) {
        RECT a{r.right - kArrowColumn, r.top, r.right, r.bottom};
        DrawTextA(dc, "\xE2\x96\xB8", -1, &a, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      }
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (msg == WM_DESTROY) {
    // Dropping the record here keeps a later window with the same handle value from showing old
    // items.
    std::lock_guard lk(g_mutex);
    popups().erase(hwnd);
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void register_popup_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = popup_proc;
    wc.lpszClassName = kPopupClass;
    RegisterClassA(&wc);
  });
}

// The area popups stay inside: the desktop window's.
RECT desktop_area() {
  // Without a main window the whole screen is the limit.
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (HWND main = desktop_main()) GetWindowRect(main, &r);
  return r;
}

// Opens a popup window for menu with its top left at (x, y), kept inside
// the desktop (beside = the item it opens from, to flip to its left).
HWND open_popup(HMENU menu, int x, int y, HWND owner, const RECT* beside) {
  register_popup_class();
  Popup p;
  p.menu = menu;
  p.items = menu_items(menu);
  // An item whose text has no tab of its own gets its shortcut appended. This must come before
  // measuring, or the width would leave no room for it.
  for (MenuEntry& e : p.items)
    if (e.id && e.text.find('\t') == std::string::npos)
      if (std::string key = menu_key_hint(e.id); !key.empty()) e.text += "\t" + key;
  HDC dc = GetDC(nullptr);
  // The height starts at 2 for one pixel above and below the items. Item, separator, item make 2 +
  // 20 + 7 + 20 = 49, with rows at 1-21, 21-28 and 28-48.
  int width = 80, height = 2;
  for (const MenuEntry& e : p.items) {
    if (e.separator) {
      height += kSeparatorHeight;
      continue;
    }
    auto [label, accel] = split_tab(e.text);
    SIZE a{}, b{};
    GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &a);
    GetTextExtentPoint32A(dc, accel.c_str(), static_cast<int>(accel.size()), &b);
    // A label of 60 and a hint of 40 need 60 + (40 + 24) + 22 + 20 + 8 = 174 pixels; without a
    // hint its gap of 24 falls away too.
    width = std::max<int>(width, a.cx + (b.cx ? b.cx + 24 : 0) + kCheckColumn + kArrowColumn + kTextGap);
    height += kItemHeight;
  }
  ReleaseDC(nullptr, dc);
  int top = 1;
  for (const MenuEntry& e : p.items) {
    const int h = e.separator ? kSeparatorHeight : kItemHeight;
    p.rects.push_back(RECT{1, top, width - 1, top + h});
    top += h;
  }
  const RECT area = desktop_area();
  // A submenu that does not fit flips to the left of its parent, while a first popup is only
  // pushed back: width 174 at a right edge of 1000 starts at 826.
  if (x + width > area.right) x = beside ? beside->left - width : area.right - width;
  if (y + height > area.bottom) y = std::max<LONG>(area.top, area.bottom - height);
  // The left limit comes last, so a popup too wide for the area keeps its left side visible.
  x = std::max<int>(x, area.left);
  HWND w = CreateWindowExA(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP | WS_BORDER, x, y, width, height, owner, nullptr, nullptr, nullptr);
  if (!w) return nullptr;
  {
    // The handle is the key, so the record can only be stored after creation; it must be there
    // before ShowWindow, or the first painting would find no items. The lock is not held while
    // creating, since popup_proc takes it too.
    std::lock_guard lk(g_mutex);
    popups()[w] = std::move(p);
  }
  ShowWindow(w, SW_SHOWNOACTIVATE);
  return w;
}

void set_hot(HWND popup, int hot) {
  {
    std::lock_guard lk(g_mutex);
    auto it = popups().find(popup);
    // An unchanged highlight returns early, which spares a repaint for each mouse move within one
    // item.
    if (it == popups().end() || it->second.hot == hot) return;
    it->second.hot = hot;
  }
  // Done after the lock is released. No erasing is asked for, as WM_PAINT fills the whole client
  // area itself.
  InvalidateRect(popup, nullptr, FALSE);
}

// Separators are returned like other items; choose() turns them down. -1 means the border or
// outside.
int item_at(HWND popup, POINT screen) {
  POINT c = screen;
  ScreenToClient(popup, &c);
  const Popup p = popup_of(popup);
  for (size_t i = 0; i < p.rects.size(); ++i) {
    const RECT& r = p.rects[i];
    if (c.x >= r.left && c.x < r.right && c.y >= r.top && c.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

bool contains(HWND w, POINT p) {
  RECT r{};
  return GetWindowRect(w, &r) && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// One menu session: the open popups from the first to the deepest.
class Session {
 public:
  Session(HWND owner, HWND bar_window) : owner_(owner), bar_(bar_window) {}
  // Closes the popups on each way out, whether an item was chosen or not.
  ~Session() { close_from(0); }

  void open_first(HMENU menu, int x, int y) {
    close_from(0);
    if (HWND w = open_popup(menu, x, y, owner_, nullptr)) levels_.push_back(w);
  }

  // Opens bar item i's popup below it.
  bool open_bar_item(int i) {
    const auto items = menu_bar_layout(bar_);
    HMENU menu = GetMenu(bar_);
    if (i < 0 || i >= static_cast<int>(items.size()) || !menu) return false;
    // i counts the items shown in the bar, while GetSubMenu wants the position in the menu, where
    // separators count too.
    HMENU sub = GetSubMenu(menu, position_of_bar_item(menu, i));
    bar_item_ = i;
    set_menu_bar_hot(bar_, i);
    // An item without a popup closes the open one and stays highlighted; true still lets run() go
    // on, with the capture on the bar.
    if (!sub) {
      close_from(0);
      return true;
    }
    // Sent before open_first() reads the items, so changes the window makes to its menu in answer
    // appear in the popup.
    SendMessageA(bar_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), i);
    open_first(sub, items[i].rect.left, items[i].rect.bottom + 1);
    return true;
  }

  int run(bool keyboard) {
    if (levels_.empty() && bar_item_ < 0) return 0;
    if (keyboard && !levels_.empty()) move_hot(0, +1);
    // With the capture, moves and presses outside the popups reach this loop too. The first popup
    // holds it because deeper ones come and go.
    SetCapture(levels_.empty() ? bar_ : levels_.front());
    MSG m{};
    while (!done_) {
      if (GetMessageA(&m, nullptr, 0, 0) <= 0) {
        // The loop has taken the quit message out of the queue, so it is posted again for the loop
        // outside.
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      if (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK) {
        POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        // Points are relative to the window that got the message, usually the capturing one;
        // everything below compares screen coordinates.
        ClientToScreen(m.hwnd, &p);
        mouse(m.message, p);
      } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        key(static_cast<int>(m.wParam));
      } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_SYSCHAR ||
                 m.message == WM_MOUSEWHEEL) {
        // Taken by the menu.
      } else {
        // Painting, timers and the rest still reach their windows while the menu is open.
        DispatchMessageA(&m);
      }
      if (!done_ && GetCapture() == nullptr) done_ = true;  // the capture went elsewhere
    }
    ReleaseCapture();
    if (bar_) set_menu_bar_hot(bar_, -1);
    return chosen_;
  }

 private:
  static int position_of_bar_item(HMENU menu, int shown) {
    int k = -1;
    // With File, a separator and Help, shown item 1 is Help at position 2.
    const auto entries = menu_items(menu);
    for (size_t i = 0; i < entries.size(); ++i)
      if (!entries[i].separator && ++k == shown) return static_cast<int>(i);
    return -1;
  }

  void close_from(size_t level) {
    while (levels_.size() > level) {
      DestroyWindow(levels_.back());
      levels_.pop_back();
    }
    // Closing a popup may have dropped the capture; the first one takes it back, or run() would
    // end the menu.
    if (!levels_.empty() && GetCapture() == nullptr) SetCapture(levels_.front());
  }

  void open_sub(size_t level, int item) {
    close_from(level + 1);
    const Popup p = popup_of(levels_[level]);
    if (item < 0 || item >= static_cast<int>(p.items.size()) || p.items[item].items.empty() || p.items[item].grayed) return;
    HMENU sub = GetSubMenu(p.menu, item);
    if (!sub) return;
    RECT wr{};
    GetWindowRect(levels_[level], &wr);
    RECT ir = p.rects[item];
    RECT beside{wr.left, wr.top + ir.top, wr.right, wr.top + ir.bottom};
    // The submenu overlaps its parent by 2 pixels. It starts one pixel higher because its first
    // row begins at 1, which lines that row up with the item it opens from.
    if (HWND w = open_popup(sub, wr.right - 2, wr.top + ir.top - 1, owner_, &beside)) levels_.push_back(w);
  }

  void choose(size_t level, int item) {
    const Popup p = popup_of(levels_[level]);
    if (item < 0 || item >= static_cast<int>(p.items.size())) return;
    const MenuEntry& e = p.items[item];
    if (e.separator || e.grayed) return;
    if (!e.items.empty()) {
      open_sub(level, item);
      // The level count shows whether open_sub() really opened a popup; only then is there an item
      // to highlight.
      if (levels_.size() > level + 1) set_hot(levels_.back(), first_enabled(levels_.back(), +1));
      return;
    }
    chosen_ = e.id;
    done_ = true;
  }

  int first_enabled(HWND popup, int dir) {
    const Popup p = popup_of(popup);
    const int n = static_cast<int>(p.items.size());
    for (int k = 0; k < n; ++k) {
      const int i = dir > 0 ? k : n - 1 - k;
      // Only separators are passed over, so the result may be a grayed item.
      if (!p.items[i].separator) return i;
    }
    return -1;
  }

  void move_hot(size_t level, int dir) {
    if (level >= levels_.size()) return;
    const Popup p = popup_of(levels_[level]);
    const int n = static_cast<int>(p.items.size());
    if (n == 0) return;
    // With nothing lit, the start lies just outside the list: with 3 items, down goes from -1 to 0
    // and up from 3 to 2. Adding n keeps the remainder from going negative, so up from 0 also
    // gives 2.
    int i = p.hot < 0 ? (dir > 0 ? -1 : n) : p.hot;
    for (int k = 0; k < n; ++k) {
      i = (i + dir + n) % n;
      if (!p.items[i].separator) break;
    }
    set_hot(levels_[level], i);
  }

  void mouse(UINT msg, POINT p) {
    // The deepest popup under the pointer.
    for (size_t l = levels_.size(); l-- > 0;) {
      // Submenus overlap their parents, so the deepest popup that contains the point must win.
      if (!contains(levels_[l], p)) continue;
      const int item = item_at(levels_[l], p);
      if (msg == WM_MOUSEMOVE) {
        set_hot(levels_[l], item);
        const Popup pp = popup_of(levels_[l]);
        if (item >= 0 && !pp.items[item].items.empty()) open_sub(l, item);
        else close_from(l + 1);
      } else if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) {
        // The release chooses, so pressing on the bar, dragging to an item and letting go works as
        // well as two clicks.
        choose(l, item);
      }
      // Returning here keeps a press inside a popup, even on a separator, from counting as a press
      // outside.
      return;
    }
    // Over the menu bar: another item opens.
    if (bar_) {
      const auto items = menu_bar_layout(bar_);
      for (size_t i = 0; i < items.size(); ++i) {
        const RECT& r = items[i].rect;
        if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
        if (msg == WM_MOUSEMOVE && static_cast<int>(i) != bar_item_ && !levels_.empty()) open_bar_item(static_cast<int>(i));
        // A press on the item whose popup is open closes the menu.
        if (msg == WM_LBUTTONDOWN && static_cast<int>(i) == bar_item_ && !levels_.empty()) done_ = true;
        if (msg == WM_LBUTTONDOWN && levels_.empty()) open_bar_item(static_cast<int>(i));
        return;
      }
    }
    // Only a press outside ends the menu; the release of the click that opened it must not.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) done_ = true;
  }

  void key(int vk) {
    const size_t level = levels_.empty() ? 0 : levels_.size() - 1;
    switch (vk) {
      case VK_ESCAPE:
        // Esc steps back one popup at a time, and ends the menu at the first.
        if (levels_.size() > 1) close_from(levels_.size() - 1);
        else done_ = true;
        break;
      case VK_MENU:
      case VK_F10: done_ = true; break;
      case VK_UP: move_hot(level, -1); break;
      case VK_DOWN: move_hot(level, +1); break;
      case VK_RETURN:
        if (!levels_.empty()) choose(level, popup_of(levels_[level]).hot);
        break;
      case VK_RIGHT: {
        const Popup p = levels_.empty() ? Popup{} : popup_of(levels_[level]);
        if (p.hot >= 0 && !p.items[p.hot].items.empty()) {
          choose(level, p.hot);
        } else if (bar_) {
          const int n = static_cast<int>(menu_bar_layout(bar_).size());
          // Wraps around the bar: with 4 items, 3 goes on to 0. move_hot() then lights the new
          // popup's first item and does nothing if none opened.
          if (n > 0) open_bar_item((bar_item_ + 1) % n), move_hot(0, +1);
        }
        break;
      }
      case VK_LEFT:
        if (levels_.size() > 1) {
          close_from(levels_.size() - 1);
        } else if (bar_) {
          const int n = static_cast<int>(menu_bar_layout(bar_).size());
          if (n > 0) open_bar_item((bar_item_ - 1 + n) % n), move_hot(0, +1);
        }
        break;
      default: break;
    }
  }

  HWND owner_;
  HWND bar_;
  int bar_item_ = -1;
  // Ordered from the first popup to the deepest; an index here is the level the methods take.
  std::vector<HWND> levels_;
  bool done_ = false;
  int chosen_ = 0;
};

}  // namespace

void track_menu_bar(HWND hwnd, int item, bool keyboard) {
  if (!GetMenu(hwnd) || !IsWindowEnabled(hwnd)) return;
  int chosen = 0;
  {
    // The inner block ends the session before WM_COMMAND is sent, so the popups are gone when the
    // handler runs, even if it opens a dialog.
    Session s(hwnd, hwnd);
    if (!s.open_bar_item(item < 0 ? 0 : item)) return;
    chosen = s.run(keyboard);
  }
  if (chosen) SendMessageA(hwnd, WM_COMMAND, static_cast<WPARAM>(chosen), 0);
}

// No bar is given, so Left and Right only move between submenus. The result is 0 when the menu was
// dismissed or no popup could be opened.
int track_popup(HMENU menu, int x, int y, HWND owner) {
  Session s(owner, nullptr);
  s.open_first(menu, x, y);
  return s.run(false);
}

}  // namespace plat::screen

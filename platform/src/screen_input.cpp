// A person's mouse and keyboard as window messages.
#include "screen_input.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/screen.h"
#include "platform/window_input.h"
#include "screen_frames.h"
#include "window_impl.h"

namespace plat::screen {
namespace {

using Info = Snapshot;
Info info(HWND hwnd) { return snapshot(hwnd); }

// Letter case is ignored, so "EDIT" and "Edit" match; the size check comes first because
// std::equal reads as many characters of t as a has.
bool iequal(const std::string& a, const char* b) {
  const std::string t(b);
  return a.size() == t.size() &&
         std::equal(a.begin(), a.end(), t.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Static texts and group boxes let clicks through to their parent, as
// their hit test says on a real screen; a static with SS_NOTIFY does not.
bool transparent_to_mouse(const Info& i) {
  constexpr DWORD kNotify = 0x0100;
  if (iequal(i.cls, WC_STATIC)) return !(i.style & kNotify);
  // Button kinds are numbers in the low style bits, not flags, so the bits are masked out and
  // compared as a whole.
  return iequal(i.cls, WC_BUTTON) && (i.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The right and bottom edges lie outside, so two adjoining windows never both claim a point: from
// left 0 to right 10, x = 9 is inside and x = 10 is not.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The deepest visible, enabled child of hwnd under the screen point.
HWND deepest(HWND hwnd, POINT p) {
  Info i = info(hwnd);
  // The last child is tried first, so where siblings overlap the later one wins.
  for (auto it = i.children.rbegin(); it != i.children.rend(); ++it) {
    Info c = info(*it);
    // A skipped child does not swallow the point: the search goes on among the siblings before it
    // and ends at hwnd itself when none fits.
    if (!c.ok || !c.visible || !c.enabled || !(c.style & WS_CHILD) || transparent_to_mouse(c)) continue;
    RECT r{};
    GetWindowRect(*it, &r);
    if (inside(r, p)) return deepest(*it, p);
  }
  return hwnd;
}

// The top-level window under the screen point, from the top of the stack.
HWND top_at(POINT p) {
  auto order = win::top_level_order();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Info i = info(*it);
    // Disabled windows are not skipped here: mouse() must find them to report the press, instead
    // of reaching a window behind.
    if (!i.ok || !i.visible) continue;
    RECT r{};
    GetWindowRect(*it, &r);
    if (inside(r, p)) return *it;
  }
  return nullptr;
}

// Packs the point into two 16-bit halves. The masks keep a negative x out of the y half: x = -5
// becomes 0xFFFB, which GET_X_LPARAM reads as -5 again. Negative values occur when a capturing
// window gets a pointer left of or above it.
LPARAM client_point(HWND hwnd, POINT p) {
  POINT c = p;
  ScreenToClient(hwnd, &c);
  return MAKELPARAM(static_cast<unsigned>(c.x) & 0xFFFF, static_cast<unsigned>(c.y) & 0xFFFF);
}

LPARAM screen_point(POINT p) { return MAKELPARAM(static_cast<unsigned>(p.x) & 0xFFFF, static_cast<unsigned>(p.y) & 0xFFFF); }

UINT button_message(int button, bool down, bool twice) {
  switch (button) {
    case 1: return down ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case 2: return down ? (twice ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    default: return down ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
  }
}

int virtual_key_of_button(int button) { return button == 1 ? VK_LBUTTON : button == 2 ? VK_MBUTTON : VK_RBUTTON; }

// Event coordinates count from the desktop window's corner; mouse() adds this origin to get screen
// coordinates. Without a main window it is (0, 0).
POINT desktop_origin() {
  RECT r{0, 0, 0, 0};
  if (HWND main = desktop_main()) GetWindowRect(main, &r);
  return POINT{r.left, r.top};
}

// The menu-bar item whose mnemonic ("&x") sits on the letter's key: the
// Latin letter itself or the Cyrillic letter of the Russian layout.
int mnemonic_item(HWND hwnd, int key) {
  // Indexed by key - 'A', so the order is that of the Latin keys: 'A' gives "Ф", 'B' gives "И".
  static const char* const kRussian[26] = {"Ф", "И", "С", "В", "У", "А", "П", "Р", "Ш", "О", "Л", "Д", "Ь",
                                           "Т", "Щ", "З", "Й", "К", "Ы", "Е", "Г", "М", "Ц", "Ч", "Н", "Я"};
  const auto items = menu_bar_layout(hwnd);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& t = items[i].text;
    const size_t amp = t.find('&');
    // An ampersand at the very end marks no letter; the check also keeps rest from being empty
    // below.
    if (amp == std::string::npos || amp + 1 >= t.size()) continue;
    const std::string rest = t.substr(amp + 1);
    if (key >= 'A' && key <= 'Z') {
      if (std::toupper(static_cast<unsigned char>(rest[0])) == key) return static_cast<int>(i);
      // A first byte of 0xC0 or more starts a multi-byte UTF-8 character; two bytes are taken, the
      // length of a Cyrillic letter.
      const std::string first = plat::utf8_to_cp1251(rest.substr(0, static_cast<unsigned char>(rest[0]) >= 0xC0 ? 2 : 1));
      // In Windows-1251 the letters а to я lie 0x20 above their capitals, so clearing that bit
      // makes the capital: "ф" is 0xF4, and 0xF4 & 0xDF is 0xD4, "Ф".
      const std::string upper = plat::cp1251_to_utf8(std::string(1, static_cast<char>(static_cast<unsigned char>(first[0]) & 0xDF)));
      if (upper == kRussian[key - 'A']) return static_cast<int>(i);
    } else if (static_cast<unsigned char>(rest[0]) == key) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The cursor over a frame's edge or a window's client area.
void show_cursor(int hit, HWND client) {
  const char* shape = IDC_ARROW;
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    default: break;
  }
  HCURSOR c = LoadCursorA(nullptr, shape);
  if (client) {
    // A cursor of the window's class replaces the arrow; only an edit without one gets the I-beam.
    // Over a frame client is null, so the sizing shape stays.
    if (LONG_PTR own = GetClassLongPtrA(client, GCLP_HCURSOR)) c = reinterpret_cast<HCURSOR>(own);
    else if (iequal(info(client).cls, WC_EDIT)) c = LoadCursorA(nullptr, IDC_IBEAM);
  }
  SetCursor(c);
}

}  // namespace

// Disabled windows are passed over, so the keys go to a modal dialog and not to the owner it
// disabled. WS_CAPTION is made of two bits, hence the comparison with the whole value. The result
// is null only when there is no main window either.
HWND active_window() {
  auto order = win::top_level_order();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Info i = info(*it);
    if (i.ok && i.visible && i.enabled && ((i.style & WS_CAPTION) == WS_CAPTION || *it == desktop_main())) return *it;
  }
  return desktop_main();
}

HWND key_target() {
  HWND active = active_window();
  if (!active) return nullptr;
  HWND f = win::focus_of_thread(GetWindowThreadProcessId(active, nullptr));
  // The thread's focus may lie in another of its top-level windows, so it counts only as the
  // active window or a descendant of it.
  if (f && (f == active || IsChild(active, f))) return f;
  return active;
}

// Reads the tracked state, so mouse() and key() must update it before they build a message: a
// press then includes its own button and a release does not.
WPARAM Translator::mouse_keys() const {
  WPARAM mk = 0;
  if (buttons_[1]) mk |= MK_LBUTTON;
  if (buttons_[2]) mk |= MK_MBUTTON;
  if (buttons_[3]) mk |= MK_RBUTTON;
  if (shift_) mk |= MK_SHIFT;
  if (ctrl_) mk |= MK_CONTROL;
  return mk;
}

std::vector<Delivery> Translator::mouse(const InputEvent& e) {
  std::vector<Delivery> out;
  const POINT o = desktop_origin();
  const POINT p{e.x + o.x, e.y + o.y};
  SetCursorPos(p.x, p.y);
  const bool down = e.kind == InputEvent::Kind::ButtonDown, up = e.kind == InputEvent::Kind::ButtonUp;
  if ((down || up) && e.button >= 1 && e.button <= 3) {
    // Recorded before the drag and target checks return early; otherwise a release that ends a
    // drag would leave the button held.
    buttons_[e.button] = down;
    plat::set_key_down(virtual_key_of_button(e.button), down);
  }
  // A frame being dragged takes the pointer until the button comes up.
  if (drag_window_) {
    // A window destroyed in mid-drag ends the drag too. The ending event sends nothing, as the
    // press on the frame was never sent as a button message either.
    if (!IsWindow(drag_window_) || (up && e.button == 1)) {
      drag_window_ = nullptr;
      return out;
    }
    if (e.kind == InputEvent::Kind::Move) {
      // The grab offset keeps the caption under the pointer: a window at (100, 50) grabbed at
      // (110, 55) has offset (10, 5), so a pointer at (130, 75) asks for the corner (120, 70).
      if (drag_hit_ == HTCAPTION)
        out.push_back({drag_window_, kMoveRequest, 0, screen_point(POINT{p.x - drag_offset_.x, p.y - drag_offset_.y})});
      else
        out.push_back({drag_window_, kSizeRequest, static_cast<WPARAM>(drag_hit_), screen_point(p)});
    }
    return out;
  }
  // A capturing window gets the event wherever the pointer is; hit testing, raising and the
  // disabled check are all skipped.
  HWND target = GetCapture();
  if (!target) {
    HWND top = top_at(p);
    if (!top) return out;
    Info ti = info(top);
    if (!ti.enabled) {
      if (down) out.push_back({top, WM_SETCURSOR, reinterpret_cast<WPARAM>(top),
                               MAKELPARAM(static_cast<unsigned>(HTERROR) & 0xFFFF, button_message(e.button, true, false))});
      return out;
    }
    int hit = default_hit_test(top, p);
    // A sizing frame may size at fewer edges: its window says (WM_NCHITTEST).
    if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
      LRESULT r = hit;
      if (win::send_with_timeout(top, WM_NCHITTEST, 0, screen_point(p), 50, &r)) hit = static_cast<int>(r);
    }
    if (e.kind == InputEvent::Kind::Move) show_cursor(hit, hit == HTCLIENT ? deepest(top, p) : nullptr);
    if (hit != HTCLIENT) {
      // On the frame only a left press acts; moves, releases and other buttons there send no
      // message.
      if (!down || e.button != 1) return out;
      win::raise_window(top);
      changed();
      if (hit == HTMENU) {
        const auto items = menu_bar_layout(top);
        for (size_t i = 0; i < items.size(); ++i)
          if (inside(items[i].rect, p)) out.push_back({top, kMenuBarRequest, static_cast<WPARAM>(i), 0});
      } else if (hit == HTCLOSE) {
        out.push_back({top, kCloseRequest, 0, 0});
      } else if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) {
        RECT r{};
        GetWindowRect(top, &r);
        drag_window_ = top;
        drag_hit_ = hit;
        drag_offset_ = POINT{p.x - r.left, p.y - r.top};
      }
      return out;
    }
    target = deepest(top, p);
    // A press with any button in the client area raises the window first, unless it is active
    // already.
    if (down && top != active_window()) {
      win::raise_window(top);
      changed();
    }
  }
  switch (e.kind) {
    case InputEvent::Kind::Move:
      hover_ = target;
      out.push_back({target, WM_MOUSEMOVE, mouse_keys(), client_point(target, p)});
      break;
    case InputEvent::Kind::ButtonDown: {
      // Must be worked out before the fields below take the new press. Each axis is checked by
      // itself, and a distance of exactly 4 still counts.
      const bool near = std::abs(p.x - last_x_) <= kDoubleClickDistance && std::abs(p.y - last_y_) <= kDoubleClickDistance;
      // A double click cannot start another: of three quick presses the second is double and the
      // third single. Windows whose class lacks CS_DBLCLKS get plain presses.
      const bool twice = !last_was_double_ && last_window_ == target && last_button_ == e.button &&
                         e.time_ms - last_time_ <= kDoubleClickMs && near &&
                         (info(target).class_style & CS_DBLCLKS);
      last_window_ = target;
      last_button_ = e.button;
      last_time_ = e.time_ms;
      last_x_ = p.x;
      last_y_ = p.y;
      last_was_double_ = twice;
      out.push_back({target, button_message(e.button, true, twice), mouse_keys(), client_point(target, p)});
      break;
    }
    case InputEvent::Kind::ButtonUp:
      out.push_back({target, button_message(e.button, false, false), mouse_keys(), client_point(target, p)});
      break;
    case InputEvent::Kind::Wheel: {
      // One wheel step is 120 units, put in the high word; a step of -1 gives -120, stored as
      // 0xFF88. Unlike the other mouse messages, this one carries screen coordinates.
      const int delta = 120 * e.wheel;
      out.push_back({target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<unsigned>(mouse_keys()), static_cast<unsigned>(delta) & 0xFFFF),
                     screen_point(p)});
      break;
    }
    default: break;
  }
  return out;
}

std::vector<Delivery> Translator::key(const InputEvent& e) {
  std::vector<Delivery> out;
  const bool down = e.kind == InputEvent::Kind::KeyDown;
  plat::set_key_down(e.key, down);
  if (e.key == VK_SHIFT) shift_ = down;
  if (e.key == VK_CONTROL) ctrl_ = down;
  if (e.key == VK_MENU) {
    alt_ = down;
    // Stays true only while no other key goes down before Alt comes up, so Alt+F does not also
    // open the menu bar on release.
    if (down) alt_alone_ = true;
  } else if (down) {
    alt_alone_ = false;
  }
  HWND target = key_target();
  if (!target) return out;
  // With Ctrl held as well, Alt does not make a system key, so Ctrl+Alt combinations arrive as
  // WM_KEYDOWN.
  const bool sys = (alt_ && !ctrl_) || e.key == VK_F10;
  const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM lp = 1;
  if (alt_) lp |= LPARAM{1} << 29;
  // Bits 30 and 31 mark a release, bit 29 above that Alt is held, and the 1 is the repeat count: a
  // release with Alt down gives 0xE0000001.
  if (!down) lp |= static_cast<LPARAM>(0xC0000000u);
  out.push_back({target, msg, static_cast<WPARAM>(e.key), lp});
  HWND active = active_window();
  // Alt alone, or F10, opens the menu bar; Alt with a letter its item.
  if (!down && e.key == VK_MENU && alt_alone_ && active && GetMenu(active)) {
    // The request follows the key's own message, already queued above. Item -1 names none, and lp
    // 1 says the keyboard asked.
    out.push_back({active, kMenuBarRequest, static_cast<WPARAM>(-1), 1});
    alt_alone_ = false;
    return out;
  }
  if (down && e.key == VK_F10 && active && GetMenu(active)) {
    out.push_back({active, kMenuBarRequest, static_cast<WPARAM>(-1), 1});
    return out;
  }
  if (!down) return out;
  if (alt_ && !ctrl_ && ((e.key >= 'A' && e.key <= 'Z') || (e.key >= '0' && e.key <= '9'))) {
    // The menu belongs to the active window, while a letter without a matching item goes as
    // WM_SYSCHAR to the focus. It is sent in lower case: Alt+Q gives 'q'.
    const int item = active && GetMenu(active) ? mnemonic_item(active, e.key) : -1;
    if (item >= 0) out.push_back({active, kMenuBarRequest, static_cast<WPARAM>(item), 1});
    else out.push_back({target, WM_SYSCHAR, static_cast<WPARAM>(std::tolower(e.key)), lp});
    return out;
  }
  // The characters of keys that type none themselves, as TranslateMessage
  // makes them: Enter, Esc, Tab, Backspace and the Ctrl letters.
  int ch = 0;
  // These four key codes equal their control characters (Enter 13, Esc 27, Tab 9, Backspace 8).
  // Ctrl letters count from 1, so Ctrl+O gives 15.
  if (e.key == VK_RETURN || e.key == VK_ESCAPE || e.key == VK_TAB || e.key == VK_BACK) ch = e.key;
  else if (ctrl_ && !alt_ && e.key >= 'A' && e.key <= 'Z') ch = e.key - 'A' + 1;
  if (ch) out.push_back({target, WM_CHAR, static_cast<WPARAM>(ch), 1});
  return out;
}

std::vector<Delivery> Translator::text(const InputEvent& e) {
  std::vector<Delivery> out;
  HWND target = key_target();
  if (!target) return out;
  // Each character in the system's code page (Windows-1251); one that has
  // no place there is not typed.
  const std::string cp = plat::utf8_to_cp1251(e.text);
  const std::string back = plat::cp1251_to_utf8(cp);
  size_t u = 0;
  for (char c : cp) {
    const std::string one = plat::cp1251_to_utf8(std::string(1, c));
    // u walks the typed UTF-8 in step with cp. A character that converts back to the same bytes is
    // kept and u moves past them; otherwise u skips one whole source character, continuation bytes
    // included, and nothing is sent.
    const bool same = e.text.compare(u, one.size(), one) == 0;
    u += same ? one.size() : 1;
    while (!same && u < e.text.size() && (static_cast<unsigned char>(e.text[u]) & 0xC0) == 0x80) ++u;
    if (!same) continue;
    // The cast through unsigned char keeps codes above 127 positive: "й" is sent as 0xE9, not
    // sign-extended.
    out.push_back({target, alt_ && !ctrl_ ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1});
  }
  (void)back;
  return out;
}

// Leaving only forgets the hovered window; a drag and the held buttons stay as they are.
std::vector<Delivery> Translator::translate(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: return key(e);
    case InputEvent::Kind::Text: return text(e);
    case InputEvent::Kind::Leave: hover_ = nullptr; return {};
    default: return mouse(e);
  }
}

// The translation runs before the first post, so mouse_keys() already includes this event's
// change. Alt has no MK_ bit and is added as its own flag.
void Translator::deliver(const InputEvent& e) {
  // Each message carries the keys held now: the thread that takes it later
  // sees Ctrl in Ctrl+O even when the person let go meanwhile.
  for (const Delivery& d : translate(e)) win::post_input(d.hwnd, d.msg, d.wp, d.lp, static_cast<DWORD>(mouse_keys()) | (alt_ ? win::kInputAlt : 0));
}

}  // namespace plat::screen

// Frames, captions and menu bars of top-level windows on the screen, and
// the composition of a window and its children into one picture.
#include "screen_frames.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "gdi_impl.h"
#include "platform/menu.h"
#include "platform/screen.h"
#include "platform/window_input.h"
#include "window_impl.h"

namespace plat::screen {
namespace {

// Painting, hit testing and frame_for all use these heights; separate numbers would make clicks
// miss what is drawn.
constexpr int kCaptionHeight = 20;
constexpr int kMenuBarHeight = 20;
constexpr int kMenuItemPadding = 7;
constexpr int kCloseBox = 16;

// The mutex guards both the main window handle and the highlighted menu item of each window. A
// window without an entry in hot has no item lit.
struct FrameState {
  std::mutex mutex;
  HWND main = nullptr;
  std::map<HWND, int> hot;
};
FrameState& fs() {
  // Never deleted, so the state stays usable while other static objects are destroyed at exit.
  static FrameState* s = new FrameState;
  return *s;
}

HFONT caption_font() {
  // Created once and shared by all captions; callers select it but must not delete it.
  static HFONT f = [] {
    LOGFONTA lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "DejaVu Sans");
    return CreateFontIndirectA(&lf);
  }();
  return f;
}

// The window a person works in: the top of the stack among the visible,
// enabled top-level windows that take the keyboard.
HWND active_top() {
  // The order runs from bottom to top, the way compose_desktop paints it, so the search goes
  // backwards.
  auto order = win::top_level_order();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Snapshot s = snapshot(*it);
    // WS_CAPTION consists of two bits, one of which is WS_BORDER. Comparing with the full mask
    // keeps a merely bordered window from counting as captioned.
    if (s.ok && s.visible && s.enabled && (s.style & WS_CAPTION) == WS_CAPTION) return *it;
  }
  return desktop_main();
}

void fill(HDC dc, RECT r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }

void paint_caption(HDC dc, HWND hwnd, const Snapshot& s, POINT o) {
  const int b = s.frame.left;
  // The frame's left width serves as the border on the top and right too. With a border of 3 and a
  // window 300 wide at the origin, the caption spans x 3 to 297 and y 3 to 23.
  RECT cap{o.x + b, o.y + b, o.x + (s.rect.right - s.rect.left) - b, o.y + b + kCaptionHeight};
  const bool active = active_top() == hwnd;
  fill(dc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  HGDIOBJ old = SelectObject(dc, caption_font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text = cap;
  text.left += 5;
  // Keeps the title, shortened with an ellipsis if need be, clear of the close box.
  text.right -= kCloseBox + 6;
  DrawTextA(dc, s.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (s.style & WS_SYSMENU) {
    // In the same example the box covers x 278 to 294 and y 5 to 21, a square of 16.
    RECT box{cap.right - kCloseBox - 3, cap.top + 2, cap.right - 3, cap.bottom - 2};
    fill(dc, box, COLOR_BTNFACE);
    DrawEdge(dc, &box, EDGE_RAISED, BF_RECT);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ op = SelectObject(dc, pen);
    // Draws the cross twice, one pixel apart, to make its strokes thicker.
    for (int d = 0; d < 2; ++d) {
      MoveToEx(dc, box.left + 4 + d, box.top + 4, nullptr);
      LineTo(dc, box.right - 4 + d, box.bottom - 4);
      MoveToEx(dc, box.right - 5 + d, box.top + 4, nullptr);
      LineTo(dc, box.left + 3 + d, box.bottom - 4);
    }
    SelectObject(dc, op);
    DeleteObject(pen);
  }
  SelectObject(dc, old);
}

// The bar and item rectangles come in screen coordinates, while o is where the window's outer
// corner lies in the target. With the window at x 100 and o.x at 10, an item at screen x 105 is
// drawn at 15.
void paint_menu_bar(HDC dc, HWND hwnd, POINT o, RECT bar_screen, POINT screen_origin) {
  RECT bar{bar_screen.left - screen_origin.x + o.x, bar_screen.top - screen_origin.y + o.y,
           bar_screen.right - screen_origin.x + o.x, bar_screen.bottom - screen_origin.y + o.y};
  fill(dc, bar, COLOR_MENU);
  const int hot = menu_bar_hot(hwnd);
  const auto items = menu_bar_layout(hwnd);
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < items.size(); ++i) {
    RECT r{items[i].rect.left - screen_origin.x + o.x, items[i].rect.top - screen_origin.y + o.y,
           items[i].rect.right - screen_origin.x + o.x, items[i].rect.bottom - screen_origin.y + o.y};
    // The highlight is an index into the laid-out items; -1, meaning none, matches no item.
    const bool lit = static_cast<int>(i) == hot;
    if (lit) fill(dc, r, COLOR_HIGHLIGHT);
    // Grey wins over the highlight, so a disabled item keeps its grey text even when lit.
    SetTextColor(dc, GetSysColor(items[i].grayed ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    DrawTextA(dc, items[i].text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ op = SelectObject(dc, pen);
  MoveToEx(dc, bar.left, bar.bottom - 1, nullptr);
  LineTo(dc, bar.right, bar.bottom - 1);
  SelectObject(dc, op);
  DeleteObject(pen);
}

// The frame of a top-level window: border, caption, menu bar.
void paint_frame(HDC dc, HWND hwnd, const Snapshot& s, POINT o) {
  const int w = s.rect.right - s.rect.left, h = s.rect.bottom - s.rect.top;
  // The main window has a frame with only a top part when it has a menu, so both sides are tested.
  // The outline further down needs a left border and is therefore not drawn for it.
  if (s.frame.left > 0 || s.frame.top > 0) {
    RECT all{o.x, o.y, o.x + w, o.y + h};
    RECT client{o.x + s.frame.left, o.y + s.frame.top, o.x + w - s.frame.right, o.y + h - s.frame.bottom};
    // The frame's four bands (the client is painted over it anyway).
    fill(dc, RECT{all.left, all.top, all.right, client.top}, COLOR_BTNFACE);
    fill(dc, RECT{all.left, client.bottom, all.right, all.bottom}, COLOR_BTNFACE);
    fill(dc, RECT{all.left, client.top, client.left, client.bottom}, COLOR_BTNFACE);
    fill(dc, RECT{client.right, client.top, all.right, client.bottom}, COLOR_BTNFACE);
    if (s.frame.left > 0) FrameRect(dc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  if ((s.style & WS_CAPTION) == WS_CAPTION && hwnd != desktop_main()) paint_caption(dc, hwnd, s, o);
  if (GetMenu(hwnd)) {
    RECT ws{};
    GetWindowRect(hwnd, &ws);
    const RECT cs = win::client_screen_rect(hwnd);
    // The menu bar is the strip directly above the client area, the same place menu_bar_layout and
    // default_hit_test use.
    paint_menu_bar(dc, hwnd, o, RECT{cs.left, cs.top - kMenuBarHeight, cs.right, cs.top}, POINT{ws.left, ws.top});
  }
}

// The window's own pixels (transparent ones left out) at its client origin.
bool copy_client(HDC target, HWND hwnd, POINT at, RECT clip) {
  // Held for the whole copy, because in and out refer directly to the shared pixel buffers.
  std::lock_guard lk(gdi::impl::state().mutex);
  auto& surfaces = gdi::impl::state().surfaces;
  auto it = surfaces.find(hwnd);
  // False means the window has no surface at all; compose_window then paints a background for a
  // top-level window.
  if (it == surfaces.end() || !it->second) return false;
  auto dc = gdi::impl::get_dc(target);
  if (!dc || !dc->bitmap) return false;
  gdi::impl::Raster& out = *dc->bitmap->raster;
  const gdi::impl::Raster& in = *it->second;
  RECT c{}, size{};
  GetClientRect(hwnd, &size);
  // Limits the copy to the clip, the client area and both buffers. With the window at x 10, a
  // client width of 300 and a surface only 200 wide, the right edge is 210. Without these limits
  // the row pointers below could leave the buffers.
  c.left = std::max<LONG>({clip.left, at.x, 0});
  c.top = std::max<LONG>({clip.top, at.y, 0});
  c.right = std::min<LONG>({clip.right, at.x + std::min<LONG>(size.right, in.width), out.width});
  c.bottom = std::min<LONG>({clip.bottom, at.y + std::min<LONG>(size.bottom, in.height), out.height});
  // The window does have a surface and merely shows nothing here, so this is not the failure the
  // caller fills in for. An empty height needs no test, as the row loop does not run.
  if (c.right <= c.left) return true;
  // Only a group box lets what lies below show through.
  char cls[16] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  const bool see_through = std::string(cls) == "BUTTON" && (GetWindowLongA(hwnd, GWL_STYLE) & 0xF) == 0x7;
  for (int y = c.top; y < c.bottom; ++y) {
    // Rows lie one after another, so a pixel is row times width plus column, taken relative to the
    // window's origin in the source.
    const COLORREF* src = &in.px[static_cast<size_t>(y - at.y) * in.width + (c.left - at.x)];
    COLORREF* dst = &out.px[static_cast<size_t>(y) * out.width + c.left];
    if (!see_through) {
      std::copy(src, src + (c.right - c.left), dst);
      continue;
    }
    for (int x = c.left; x < c.right; ++x, ++src, ++dst)
      if (!(*src & gdi::impl::kTransparent)) *dst = *src;
  }
  return true;
}

// Inverts the pixels already there, so it must come after the window and its children are painted,
// and only once in a composition: a second inversion would erase the caret.
void paint_caret(HDC target, HWND hwnd, POINT at, RECT clip) {
  const CaretState caret = caret_of();
  if (caret.window != hwnd || !caret.shown) return;
  RECT r{at.x + caret.pos.x, at.y + caret.pos.y, at.x + caret.pos.x + std::max(1, caret.width),
         at.y + caret.pos.y + caret.height};
  // InvertRect gets no region here, so the rectangle itself is cut to the visible part.
  r = RECT{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right), std::min(r.bottom, clip.bottom)};
  if (r.right > r.left && r.bottom > r.top) InvertRect(target, &r);
}

}  // namespace

// Copies what painting needs in one access to the window, so callers do not hold the window while
// they draw. ok is false when the window could not be reached; child handles in the copy may have
// gone since, so each is checked by its own snapshot.
Snapshot snapshot(HWND hwnd) {
  Snapshot s;
  s.ok = win::with(hwnd, [&](win::Window& w) {
    s.rect = w.rect;
    s.frame = w.frame;
    s.style = w.style;
    s.visible = w.visible;
    s.enabled = w.enabled;
    s.text = w.text;
    s.cls = w.class_name;
    s.class_style = w.class_style;
    s.children = w.children;
  });
  return s;
}

int caption_height() { return kCaptionHeight; }
int menu_bar_height() { return kMenuBarHeight; }
int border_width(DWORD style) {
  if (style & WS_CHILD) return 0;
  // Order matters: a resizable window with a caption gets 4, and the caption test must precede the
  // border test because WS_CAPTION includes WS_BORDER.
  if (style & WS_THICKFRAME) return 4;
  if ((style & WS_CAPTION) == WS_CAPTION) return 3;
  return (style & WS_BORDER) ? 1 : 0;
}

HWND desktop_main() {
  std::lock_guard lk(fs().mutex);
  return fs().main;
}

void set_desktop_main(HWND main) {
  {
    std::lock_guard lk(fs().mutex);
    fs().main = main;
  }
  // Called after the lock is released: frame_for asks desktop_main, which takes the same mutex,
  // and std::mutex cannot be locked twice by one thread.
  win::frame_changed(main);
}

int menu_bar_hot(HWND hwnd) {
  std::lock_guard lk(fs().mutex);
  auto it = fs().hot.find(hwnd);
  return it == fs().hot.end() ? -1 : it->second;
}

void set_menu_bar_hot(HWND hwnd, int item) {
  {
    std::lock_guard lk(fs().mutex);
    // A negative item removes the entry, which menu_bar_hot then reports as -1.
    if (item < 0) fs().hot.erase(hwnd);
    else fs().hot[hwnd] = item;
  }
  changed();
}

// The one source of item positions for the menu bar, in screen coordinates; empty for a window
// without a menu.
std::vector<MenuBarItem> menu_bar_layout(HWND hwnd) {
  std::vector<MenuBarItem> out;
  HMENU menu = GetMenu(hwnd);
  if (!menu) return out;
  const RECT cs = win::client_screen_rect(hwnd);
  HDC dc = GetDC(nullptr);
  int x = cs.left + 2;
  for (const MenuEntry& e : menu_items(menu)) {
    // Separators take no place, so an index into this list can be lower than the position in the
    // menu itself. The highlighted item is counted in this list.
    if (e.separator) continue;
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, e.text.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
    // Text 30 wide gives an item of 30 + 14 = 44. The first starts 2 pixels into the bar, so the
    // next one begins at 46.
    const int w = r.right + 2 * kMenuItemPadding;
    out.push_back({RECT{x, cs.top - kMenuBarHeight + 1, x + w, cs.top - 1}, e.text, !e.items.empty() || e.id == 0, e.grayed});
    x += w;
  }
  ReleaseDC(nullptr, dc);
  return out;
}

// Tests from the inside out: client, menu bar, caption, then border. The earlier answers leave
// only frame points for the sizing tests. Right and bottom edges are exclusive.
int default_hit_test(HWND hwnd, POINT p) {
  RECT wr{};
  if (!GetWindowRect(hwnd, &wr) || p.x < wr.left || p.x >= wr.right || p.y < wr.top || p.y >= wr.bottom) return HTNOWHERE;
  const RECT cs = win::client_screen_rect(hwnd);
  if (p.x >= cs.left && p.x < cs.right && p.y >= cs.top && p.y < cs.bottom) return HTCLIENT;
  Snapshot s = snapshot(hwnd);
  if (GetMenu(hwnd) && p.y >= cs.top - kMenuBarHeight && p.y < cs.top && p.x >= cs.left && p.x < cs.right) return HTMENU;
  const int b = s.frame.left;
  // The main window is excluded because it has no caption of its own here.
  if ((s.style & WS_CAPTION) == WS_CAPTION && hwnd != desktop_main() && p.y >= wr.top + b && p.y < wr.top + b + kCaptionHeight &&
      p.x >= wr.left + b && p.x < wr.right - b) {
    // The zone reaches to the end of the caption and so includes the margin beside the drawn box:
    // for a window 300 wide with a border of 3 it is x 278 to 296.
    if ((s.style & WS_SYSMENU) && p.x >= wr.right - b - kCloseBox - 3) return HTCLOSE;
    return HTCAPTION;
  }
  if (!(s.style & WS_THICKFRAME)) return HTBORDER;
  // Corners reach 8 pixels along each edge, further than the border is thick, to be easier to
  // grab. With a border of 4, the point 6 across and 1 down is on the top edge and near the left,
  // so it is the top-left corner.
  const int grip = 8;
  const bool left = p.x < wr.left + b, right = p.x >= wr.right - b, top = p.y < wr.top + b, bottom = p.y >= wr.bottom - b;
  const bool near_left = p.x < wr.left + grip, near_right = p.x >= wr.right - grip;
  const bool near_top = p.y < wr.top + grip, near_bottom = p.y >= wr.bottom - grip;
  if ((top && near_left) || (left && near_top)) return HTTOPLEFT;
  if ((top && near_right) || (right && near_top)) return HTTOPRIGHT;
  if ((bottom && near_left) || (left && near_bottom)) return HTBOTTOMLEFT;
  if ((bottom && near_right) || (right && near_bottom)) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTBORDER;
}

// Paints a window at o, then calls itself for its children, each level passing on a smaller clip.
// The order is frame, own pixels, children, caret, so later parts cover earlier ones.
void compose_window(HDC target, HWND hwnd, POINT o, RECT clip) {
  Snapshot s = snapshot(hwnd);
  if (!s.ok) return;
  const int w = s.rect.right - s.rect.left, h = s.rect.bottom - s.rect.top;
  RECT own{std::max<LONG>(clip.left, o.x), std::max<LONG>(clip.top, o.y), std::min<LONG>(clip.right, o.x + w),
           std::min<LONG>(clip.bottom, o.y + h)};
  if (own.right <= own.left || own.bottom <= own.top) return;
  const bool top_level = !(s.style & WS_CHILD);
  if (top_level) {
    // The frame is drawn with GDI calls that know nothing of own, so the clip has to be set in the
    // device context. It is removed again because copy_client and the caret do their own clipping.
    HRGN rgn = CreateRectRgnIndirect(&own);
    SelectClipRgn(target, rgn);
    paint_frame(target, hwnd, s, o);
    SelectClipRgn(target, nullptr);
    DeleteObject(rgn);
  }
  const POINT at{o.x + s.frame.left, o.y + s.frame.top};
  // Leaves out the frame, so neither the window's pixels nor its children can paint over it.
  RECT client_clip{std::max<LONG>(own.left, at.x), std::max<LONG>(own.top, at.y),
                   std::min<LONG>(own.right, o.x + w - s.frame.right), std::min<LONG>(own.bottom, o.y + h - s.frame.bottom)};
  if (client_clip.right <= client_clip.left || client_clip.bottom <= client_clip.top) return;
  // A child without a surface is not filled, so its parent's pixels stay visible there.
  if (!copy_client(target, hwnd, at, client_clip) && top_level) FillRect(target, &client_clip, GetSysColorBrush(COLOR_BTNFACE));
  for (HWND c : s.children) {
    Snapshot cs = snapshot(c);
    if (!cs.ok || !cs.visible || !(cs.style & WS_CHILD)) continue;
    // A child's rectangle is relative to its parent's client area, hence the offset from at rather
    // than from o.
    compose_window(target, c, POINT{at.x + cs.rect.left, at.y + cs.rect.top}, client_clip);
  }
  paint_caret(target, hwnd, at, client_clip);
}

Canvas::Canvas(int width, int height) {
  dc = CreateCompatibleDC(nullptr);
  // At least one pixel each way, so a zero or negative size still gives a bitmap to select.
  bitmap = CreateCompatibleBitmap(dc, std::max(1, width), std::max(1, height));
  old = SelectObject(dc, bitmap);
}

Canvas::~Canvas() {
  // The bitmap must be deselected before it can be deleted, and the device context goes last.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

gdi::Image Canvas::image() const { return gdi::bitmap_image(bitmap); }

// The window with its frame, in a canvas of its own size; an empty image when it does not exist or
// has no area.
gdi::Image window_picture(HWND hwnd) {
  RECT r{};
  if (!GetWindowRect(hwnd, &r) || r.right <= r.left || r.bottom <= r.top) return {};
  Canvas c(r.right - r.left, r.bottom - r.top);
  compose_window(c.dc, hwnd, POINT{0, 0}, RECT{0, 0, r.right - r.left, r.bottom - r.top});
  return c.image();
}

gdi::Image client_picture(HWND hwnd) {
  RECT c{};
  if (!GetClientRect(hwnd, &c) || c.right <= 0 || c.bottom <= 0) return {};
  Canvas canvas(c.right, c.bottom);
  // Copies the client pixels directly instead of calling compose_window for this window, which
  // would add the frame. The children can still go through compose_window, placed from the origin.
  copy_client(canvas.dc, hwnd, POINT{0, 0}, c);
  Snapshot s = snapshot(hwnd);
  for (HWND child : s.children) {
    Snapshot cs = snapshot(child);
    if (!cs.ok || !cs.visible || !(cs.style & WS_CHILD)) continue;
    compose_window(canvas.dc, child, POINT{cs.rect.left, cs.rect.top}, c);
  }
  paint_caret(canvas.dc, hwnd, POINT{0, 0}, c);
  return canvas.image();
}

// The main window's rectangle when there is one, otherwise the whole screen.
RECT desktop_area() {
  HWND main = desktop_main();
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (main) GetWindowRect(main, &area);
  return area;
}

void compose_desktop(const Canvas& c, RECT area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  RECT all{0, 0, w, h};
  // The workspace shows only where the main window does not cover it.
  RECT main_rect{};
  if (!desktop_main() || !IsWindowVisible(desktop_main()) || !GetWindowRect(desktop_main(), &main_rect) ||
      main_rect.left > area.left || main_rect.top > area.top || main_rect.right < area.right || main_rect.bottom < area.bottom)
    FillRect(c.dc, &all, GetSysColorBrush(COLOR_APPWORKSPACE));
  // From the bottom of the stack to the top, so higher windows cover lower ones. Positions are
  // taken relative to the area: with its left edge at 100, a window at 150 is drawn at 50.
  for (HWND top : win::top_level_order()) {
    Snapshot s = snapshot(top);
    if (!s.ok || !s.visible) continue;
    compose_window(c.dc, top, POINT{s.rect.left - area.left, s.rect.top - area.top}, all);
  }
}

gdi::Image desktop_picture() {
  const RECT area = desktop_area();
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return {};
  Canvas c(w, h);
  compose_desktop(c, area);
  return c.image();
}

}  // namespace plat::screen

namespace plat::win {

// The result holds four thicknesses, not a rectangle. A resizable window with caption and menu
// gets 4 on the sides and bottom and 4 + 20 + 20 = 44 on top; the main window with a menu gets
// only 20 on top. A null hwnd is not taken for the main window, even while none is set.
RECT frame_for(HWND hwnd, DWORD style, bool has_menu) {
  if (style & WS_CHILD) return RECT{0, 0, 0, 0};
  const int menu = has_menu ? screen::menu_bar_height() : 0;
  // The desktop window's own frame stands for the main window's.
  if (hwnd && hwnd == screen::desktop_main()) return RECT{0, menu, 0, 0};
  const int b = screen::border_width(style);
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? screen::caption_height() : 0;
  return RECT{b, b + caption + menu, b, b};
}

}  // namespace plat::win

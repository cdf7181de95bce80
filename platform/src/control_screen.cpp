// The controls on the screen: how each paints itself and answers a
// person's mouse and keys (buttons, static texts, progress bars, up-down
// controls, trackbars, tabs, status bars, toolbars, tool tips and the
// dialog's own background); the lists and the edit control have sources
// of their own.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "control_screen.h"
#include "gdi_impl.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/owner_draw.h"
#include "platform/screen.h"
#include "platform/menu.h"
#include "platform/window_input.h"

namespace plat::win {

// Paints the plain controls and answers their input, and supplies the drawing helpers that the
// lists use too. screen_control sends each message to the handler for its class; if the handler
// does not take it, the class's own procedure runs and a repaint follows when the message may have
// changed the picture. Handlers work from a snapshot taken by view, write through change, and keep
// the state of the mouse in the control's screen fields, from which painting draws. Paint brackets
// a paint and counts it, so that messages sent meanwhile do not ask for yet another one. What the
// user does reaches the parent as notifications, commands or scroll messages.
LRESULT screen_list(ControlClass kind, WNDPROC own, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* taken);

namespace screen_ctl {
namespace {

// A count and not a flag, because paints can nest when a parent's handler runs in the middle of
// one.
thread_local int t_painting = 0;

}  // namespace

// Copies a window's state, so callers can send messages while they work from it. Later changes do
// not show in the copy; take a new one after a change. If the window is not found, ok is false and
// the other fields keep their defaults.
View view(HWND hwnd) {
  View v;
  v.ok = with(hwnd, [&](Window& w) {
    v.text = w.text;
    v.style = w.style;
    v.ex_style = w.ex_style;
    v.enabled = w.enabled;
    v.visible = w.visible;
    v.id = w.id;
    v.parent = w.parent;
    // The client area starts at 0,0 and is the window less its frame: 100 wide with 2 on each side
    // gives 96. A frame larger than the window gives 0, not a negative size.
    v.client = RECT{0, 0, std::max<LONG>(0, w.rect.right - w.rect.left - w.frame.left - w.frame.right),
                    std::max<LONG>(0, w.rect.bottom - w.rect.top - w.frame.top - w.frame.bottom)};
    v.ctl = w.ctl;
  });
  return v;
}

// A stock object, so callers must not delete it.
HFONT control_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Measured once, on first use, and then kept for the life of the process. The lower limit of 8
// also covers a failed measurement, which leaves the height at 0.
int line_height() {
  static const int h = [] {
    HDC dc = GetDC(nullptr);
    SelectObject(dc, control_font());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    ReleaseDC(nullptr, dc);
    return std::max<int>(tm.tmHeight, 8);
  }();
  return h;
}

// Width in pixels on one line. An ampersand counts as a character here, even where drawing turns
// it into an underline.
int text_width(const std::string& text) {
  HDC dc = GetDC(nullptr);
  SelectObject(dc, control_font());
  SIZE s{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
  ReleaseDC(nullptr, dc);
  return s.cx;
}

// Begins the paint and sets the usual font, text colour and transparent background, so paint
// functions change just what differs.
Paint::Paint(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {
  ++t_painting;
  old_font_ = SelectObject(dc_, control_font());
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, GetSysColor(COLOR_BTNTEXT));
}

// Runs on every way out of a paint function, early returns included. The old font goes back before
// EndPaint gives up the device context.
Paint::~Paint() {
  SelectObject(dc_, old_font_);
  EndPaint(hwnd_, &ps_);
  --t_painting;
}

// Tells screen_control that a paint is under way on this thread.
bool painting_now() { return t_painting > 0; }

// System colour brushes belong to the system and are not deleted, unlike the brush in fill_colour.
void fill(HDC dc, RECT r, int sys_colour) { FillRect(dc, &r, GetSysColorBrush(sys_colour)); }

void fill_colour(HDC dc, RECT r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Fills the box, draws its edge and returns the inside, two pixels in on each side: 0,0,100,20
// gives 2,2,98,18. Click handlers of the lists take off the same two pixels.
RECT sunken_box(HDC dc, RECT r, bool white) {
  fill(dc, r, white ? COLOR_WINDOW : COLOR_BTNFACE);
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  return RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
}

// Asks the parent to draw an item and waits for it, so the device context and the structure on the
// stack stay valid throughout. Returns false if there is no parent to ask.
bool owner_draw(HWND control, UINT type, UINT item, UINT state, HDC dc, RECT r, ULONG_PTR data) {
  HWND parent = GetParent(control);
  if (!parent) return false;
  DRAWITEMSTRUCT d{type, static_cast<UINT>(GetDlgCtrlID(control)), item, ODA_DRAWENTIRE, state, control, dc, r, data};
  SendMessageA(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
  return true;
}

}  // namespace screen_ctl

namespace {

using namespace screen_ctl;

// ---- Buttons ------------------------------------------------------------------------

std::string tip_text(HWND from, UINT_PTR tool);
// Declared ahead together with tip_text, because paint_button uses both and they are defined with
// the toolbar.
std::string initials(const std::string& tip);
constexpr DWORD kPushLike = 0x1000;
constexpr DWORD kBitmapButton = 0x0080;

// In a 13-pixel box at 0,0 the stroke runs from 3,6 through 5,9 to 10,3.
void draw_check_mark(HDC dc, RECT box) {
  HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  POINT p[3] = {{box.left + 3, box.top + 6}, {box.left + 5, box.bottom - 4}, {box.right - 3, box.top + 3}};
  Polyline(dc, p, 3);
  // The pen has to be out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Draws a bitmap at its own size, centred: 16 pixels in an area of 40 start 12 in. Nothing is
// scaled or clipped to the area, and a null or invalid handle draws nothing.
void paint_image(HDC dc, HBITMAP bitmap, RECT area) {
  BITMAP bm{};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return;
  HDC src = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(src, bitmap);
  const int x = area.left + (area.right - area.left - bm.bmWidth) / 2, y = area.top + (area.bottom - area.top - bm.bmHeight) / 2;
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
  // Takes the bitmap out again, since it belongs to the control and can be selected into just one
  // device context at a time.
  SelectObject(src, old);
  DeleteDC(src);
}

void paint_button(HWND hwnd) {
  Paint p(hwnd);
  HDC dc = p.dc();
  View v = view(hwnd);
  RECT r = v.client;
  const DWORD type = v.style & BS_TYPEMASK;
  const bool focused = GetFocus() == hwnd;
  const UINT text_flags = DT_SINGLELINE | DT_VCENTER;
  if (!v.enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  switch (type) {
    case BS_OWNERDRAW: {
      UINT state = (v.ctl.screen.pressed ? ODS_SELECTED : 0) | (v.enabled ? 0 : ODS_DISABLED) | (focused ? ODS_FOCUS : 0);
      fill(dc, r, COLOR_BTNFACE);
      owner_draw(hwnd, ODT_BUTTON, 0, state, dc, r, 0);
      // The owner draws everything, so neither text nor focus frame is added.
      return;
    }
    case BS_GROUPBOX: {
      // Only the frame and the title: what lies below shows through.
      {
        // The pixels are written directly, so the lock is held for this block.
        std::lock_guard lk(gdi::impl::state().mutex);
        auto d = gdi::impl::get_dc(dc);
        if (auto raster = d ? gdi::impl::target_of(*d) : nullptr) std::fill(raster->px.begin(), raster->px.end(), gdi::impl::kTransparent);
      }
      const int h = line_height();
      // The top edge runs through the middle of the title: a line height of 16 puts it at 8.
      RECT frame{r.left, r.top + h / 2, r.right, r.bottom};
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
      if (!v.text.empty()) {
        RECT t{r.left + 8, r.top, r.right - 8, r.top + h};
        DrawTextA(dc, v.text.c_str(), -1, &t, DT_SINGLELINE | DT_CALCRECT);
        t.left -= 2;
        t.right += 2;
        // Covers the frame line behind the title, with two pixels to spare on each side, so the
        // line seems to break for it.
        fill(dc, t, COLOR_BTNFACE);
        t.left += 2;
        DrawTextA(dc, v.text.c_str(), -1, &t, DT_SINGLELINE);
      }
      return;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      if (v.style & kPushLike) break;  // drawn as a push button that stays down
      fill(dc, r, COLOR_BTNFACE);
      // Centres the 13-pixel box vertically: a height of 20 puts it at 3.
      const int s = 13, top = (r.bottom - s) / 2;
      RECT box{r.left, top, r.left + s, top + s};
      const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
      if (radio) {
        HGDIOBJ ob = SelectObject(dc, GetSysColorBrush(v.ctl.screen.pressed ? COLOR_BTNFACE : COLOR_WINDOW));
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ op = SelectObject(dc, pen);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        if (v.ctl.check) {
          SelectObject(dc, GetStockObject(BLACK_BRUSH));
          Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
        }
        // Pen and brush go back first, so the pen made above can be deleted.
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(pen);
      } else {
        sunken_box(dc, box, !v.ctl.screen.pressed);
        // Check value 1 is a tick; 2, the undecided state, is a grey square.
        if (v.ctl.check == 1) draw_check_mark(dc, box);
        if (v.ctl.check == 2) fill(dc, RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, COLOR_BTNSHADOW);
      }
      RECT t{box.right + 4, r.top, r.right, r.bottom};
      DrawTextA(dc, v.text.c_str(), -1, &t, text_flags);
      if (focused) {
        RECT f = t;
        // The measured rectangle starts at the top, so it supplies just the size, and the next
        // line centres it by hand: height 20 with text 13 high gives 2 to 17, a pixel of margin
        // included.
        DrawTextA(dc, v.text.c_str(), -1, &f, text_flags | DT_CALCRECT);
        f = RECT{f.left - 1, (r.bottom - (f.bottom - f.top)) / 2 - 1, f.right + 1, (r.bottom + (f.bottom - f.top)) / 2 + 1};
        DrawFocusRect(dc, &f);
      }
      return;
    }
    default: break;
  }
  {
    {
      fill(dc, r, COLOR_BTNFACE);
      RECT e = r;
      const bool def = type == BS_DEFPUSHBUTTON;
      // The default button gives up one pixel all round for its dark frame, and the edge is drawn
      // inside it.
      if (def) {
        FrameRect(dc, &e, GetSysColorBrush(COLOR_WINDOWFRAME));
        e = RECT{e.left + 1, e.top + 1, e.right - 1, e.bottom - 1};
      }
      // Down means held by the user, or checked in the case of a check box drawn as a push button.
      const bool down = v.ctl.screen.pressed || v.ctl.check == 1;
      DrawEdge(dc, &e, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      RECT t{e.left + 2, e.top + 2, e.right - 2, e.bottom - 2};
      // Shifting the contents by a pixel makes the button look pushed in.
      if (down) OffsetRect(&t, 1, 1);
      const auto image = reinterpret_cast<HBITMAP>(v.ctl.image);
      if (image && !v.text.empty() && !(v.style & kBitmapButton)) {
        // A picture with its text beside it, the two centred together (at
        // the left edge with BS_LEFT), as a button that has both shows them.
        BITMAP bm{};
        GetObjectA(image, sizeof bm, &bm);
        RECT measure = t;
        DrawTextA(dc, v.text.c_str(), -1, &measure, text_flags | DT_CALCRECT | DT_NOPREFIX);
        // Picture, gap and text are placed as one group: 16 + 4 + 40 = 60 in a width of 100 starts
        // 20 in. A group too wide starts at the left edge, so the picture stays in view.
        const int gap = 4, group = bm.bmWidth + gap + (measure.right - measure.left);
        const int left = (v.style & BS_LEFT) ? t.left + 1 : std::max<int>(t.left, t.left + (t.right - t.left - group) / 2);
        paint_image(dc, image, RECT{left, t.top, left + bm.bmWidth, t.bottom});
        RECT text_box{left + bm.bmWidth + gap, t.top, t.right, t.bottom};
        DrawTextA(dc, v.text.c_str(), -1, &text_box, text_flags | DT_NOPREFIX);
      } else {
        if (image) paint_image(dc, image, t);
        // A picture button shows its picture alone; one without a picture
        // shows the first letters of its tip instead.
        std::string label = v.text;
        if (v.style & kBitmapButton) label = image ? std::string() : v.text.empty() ? initials(tip_text(hwnd, reinterpret_cast<UINT_PTR>(hwnd))) : v.text;
        DrawTextA(dc, label.c_str(), -1, &t, text_flags | DT_CENTER);
      }
      if (focused) {
        RECT f{e.left + 3, e.top + 3, e.right - 3, e.bottom - 3};
        DrawFocusRect(dc, &f);
      }
      return;
    }
  }
}

// Tracks the press and leaves the click itself to the class's own procedure through BM_CLICK, so
// mouse and Space end in the same place.
bool button_message(WNDPROC own, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  const DWORD type = view(hwnd).style & BS_TYPEMASK;
  // A group box takes no input; its other messages pass to the own procedure.
  if (type == BS_GROUPBOX) {
    if (msg == WM_PAINT) {
      paint_button(hwnd);
      return true;
    }
    return false;
  }
  const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_PAINT: paint_button(hwnd); return true;
    // Tells the dialog which buttons can carry the default frame and which belong to a radio
    // group.
    case WM_GETDLGCODE:
      *result = DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : 0) |
                (type == BS_PUSHBUTTON ? DLGC_UNDEFPUSHBUTTON : 0) |
                (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ? DLGC_RADIOBUTTON : 0);
      return true;
    case WM_LBUTTONDOWN:
    // Fast clicking turns each second press into a double click, which has to count as a press
    // too.
    case WM_LBUTTONDBLCLK:
      SetFocus(hwnd);
      SetCapture(hwnd);
      // tracking lasts from press to release, while pressed says whether the button looks down at
      // the moment.
      change(hwnd, [](ControlData& c) { c.screen.pressed = c.screen.tracking = true; });
      return true;
    case WM_MOUSEMOVE: {
      View v = view(hwnd);
      if (!v.ctl.screen.tracking) return true;
      // Dragging off the button lets it up and dragging back pushes it in again. The capture set
      // on the press keeps the moves coming from outside.
      const bool in = at.x >= 0 && at.y >= 0 && at.x < v.client.right && at.y < v.client.bottom;
      if (in != v.ctl.screen.pressed) change(hwnd, [&](ControlData& c) { c.screen.pressed = in; });
      return true;
    }
    case WM_LBUTTONUP: {
      View v = view(hwnd);
      // A release whose press began elsewhere is no click.
      if (!v.ctl.screen.tracking) return true;
      ReleaseCapture();
      change(hwnd, [](ControlData& c) { c.screen.pressed = c.screen.tracking = false; });
      // Uses the snapshot from before the reset, so a release outside does not click. It comes
      // last because the program's handler may open a dialog or destroy the button.
      if (v.ctl.screen.pressed) own(hwnd, BM_CLICK, 0, 0);
      return true;
    }
    case WM_KEYDOWN:
      // Space shows the button down; the click follows when the key is let go.
      if (wp == VK_SPACE) change(hwnd, [](ControlData& c) { c.screen.pressed = true; });
      return wp == VK_SPACE;
    case WM_KEYUP:
      if (wp != VK_SPACE) return false;
      change(hwnd, [](ControlData& c) { c.screen.pressed = false; });
      own(hwnd, BM_CLICK, 0, 0);
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return false;
    default: return false;
  }
}

// ---- Static texts ----------------------------------------------------------------------

constexpr DWORD SS_CENTER = 0x1;
// Like SS_CENTER and SS_ETCHEDHORZ, one value of the type field, so it is compared whole after
// masking. SS_NOPREFIX is a separate flag outside that field.
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_NOPREFIX = 0x80;

void paint_static(HWND hwnd) {
  Paint p(hwnd);
  HDC dc = p.dc();
  View v = view(hwnd);
  fill(dc, v.client, COLOR_BTNFACE);
  const DWORD type = v.style & SS_TYPEMASK;
  if (type == SS_OWNERDRAW) {
    owner_draw(hwnd, ODT_STATIC, 0, v.enabled ? 0 : ODS_DISABLED, dc, v.client, 0);
    return;
  }
  if (type == SS_BITMAP) {
    paint_image(dc, reinterpret_cast<HBITMAP>(v.ctl.image), v.client);
    return;
  }
  if (type == SS_ETCHEDHORZ) {
    // A two-pixel line at half height, drawn with the top edge alone.
    RECT line{0, v.client.bottom / 2, v.client.right, v.client.bottom / 2 + 2};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  if (!v.enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  // Lines wrap at words. Unless SS_NOPREFIX is set, an ampersand underlines the next character.
  UINT f = DT_WORDBREAK | (type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : 0) | ((v.style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
  RECT r = v.client;
  DrawTextA(dc, v.text.c_str(), -1, &r, f);
}

// ---- Progress, up-down, trackbar --------------------------------------------------------

void paint_progress(HWND hwnd) {
  Paint p(hwnd);
  HDC dc = p.dc();
  View v = view(hwnd);
  RECT in = sunken_box(dc, v.client, false);
  // Avoids dividing by zero when minimum and maximum are equal.
  const int span = std::max(1, v.ctl.max - v.ctl.min);
  // The product is taken in 64 bits, since width times position could overflow an int. A width of
  // 200 and range 0 to 100 at 25 fills 50 pixels.
  const int filled = static_cast<int>(static_cast<long long>(in.right - in.left) * (v.ctl.pos - v.ctl.min) / span);
  // A position outside the range shows an empty or full bar.
  fill(dc, RECT{in.left, in.top, in.left + std::clamp(filled, 0, static_cast<int>(in.right - in.left)), in.bottom}, COLOR_HIGHLIGHT);
}

// A triangle eight pixels wide and four high around the centre; up swaps base and tip.
void arrow(HDC dc, RECT r, bool up) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  HGDIOBJ ob = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
  POINT pts[3] = {{cx - 4, up ? cy + 2 : cy - 2}, {cx + 4, up ? cy + 2 : cy - 2}, {cx, up ? cy - 2 : cy + 2}};
  Polygon(dc, pts, 3);
  SelectObject(dc, op);
  SelectObject(dc, ob);
}

void paint_updown(HWND hwnd) {
  Paint p(hwnd);
  HDC dc = p.dc();
  View v = view(hwnd);
  RECT r = v.client;
  RECT up{r.left, r.top, r.right, r.bottom / 2}, down{r.left, r.bottom / 2, r.right, r.bottom};
  for (int k = 0; k < 2; ++k) {
    RECT b = k == 0 ? up : down;
    fill(dc, b, COLOR_BTNFACE);
    // Half 0 is the up arrow and 1 the down arrow, as updown_message stores them in hot.
    const bool held = v.ctl.screen.pressed && v.ctl.screen.hot == k;
    DrawEdge(dc, &b, held ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    arrow(dc, b, k == 0);
  }
}

// Moves the value by one step after asking the parent, then reports the new position as a vertical
// scroll. That report is sent even when the value was already at its limit.
void updown_step(HWND hwnd, int delta) {
  View v = view(hwnd);
  // The up arrow moves toward the maximum; a reversed range turns it round.
  const int step = v.ctl.max >= v.ctl.min ? delta : -delta;
  NMUPDOWN nm{};
  nm.hdr = {hwnd, static_cast<UINT_PTR>(v.id), UDN_DELTAPOS};
  nm.iPos = v.ctl.pos;
  nm.iDelta = step;
  HWND parent = GetParent(hwnd);
  // An answer other than zero refuses the step, and the position stays as it was.
  if (parent && SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))) return;
  // The range may run backwards, and std::clamp needs its bounds in order.
  const int pos = std::clamp(v.ctl.pos + step, std::min(v.ctl.min, v.ctl.max), std::max(v.ctl.min, v.ctl.max));
  // Sent to the window and not set directly, so it passes through screen_control, which asks for
  // the repaint.
  SendMessageA(hwnd, UDM_SETPOS32, 0, pos);
  if (parent) SendMessageA(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

bool updown_message(HWND hwnd, UINT msg, WPARAM, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: paint_updown(hwnd); return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int half = GET_Y_LPARAM(lp) < view(hwnd).client.bottom / 2 ? 0 : 1;
      // Set before the step, because the parent's handlers run inside it and may cause a paint.
      change(hwnd, [&](ControlData& c) {
        c.screen.pressed = true;
        c.screen.hot = half;
      });
      SetCapture(hwnd);
      updown_step(hwnd, half == 0 ? 1 : -1);
      return true;
    }
    case WM_LBUTTONUP:
      ReleaseCapture();
      change(hwnd, [](ControlData& c) { c.screen.pressed = false; });
      return true;
    default: return false;
  }
}

// A groove four pixels high at half height. The six pixels left free at each end make room for the
// thumb, which reaches 5 to the left and 6 to the right of its centre.
RECT trackbar_channel(const RECT& r) { return RECT{r.left + 6, r.bottom / 2 - 2, r.right - 6, r.bottom / 2 + 2}; }

// Gives the thumb's centre for the current position. A client width of 112 has a groove from 6 to
// 106, so position 10 of 0 to 50 lies at 26. trackbar_to goes the other way.
int trackbar_x(const View& v) {
  const RECT ch = trackbar_channel(v.client);
  const int span = std::max(1, v.ctl.max - v.ctl.min);
  return ch.left + static_cast<int>(static_cast<long long>(ch.right - ch.left) * (v.ctl.pos - v.ctl.min) / span);
}

void paint_trackbar(HWND hwnd) {
  Paint p(hwnd);
  HDC dc = p.dc();
  View v = view(hwnd);
  fill(dc, v.client, COLOR_BTNFACE);
  RECT ch = trackbar_channel(v.client);
  DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
  const int x = trackbar_x(v);
  RECT thumb{x - 5, v.client.bottom / 2 - 9, x + 6, v.client.bottom / 2 + 9};
  fill(dc, thumb, COLOR_BTNFACE);
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  if (GetFocus() == hwnd) {
    RECT f{0, 0, v.client.right, v.client.bottom};
    DrawFocusRect(dc, &f);
  }
}

// Moves the thumb to the position nearest a pixel and tells the parent. With the groove from 6 to
// 106 and range 0 to 50, x 26 gives 20 * 50 / 100 = 10.
void trackbar_to(HWND hwnd, int x) {
  View v = view(hwnd);
  const RECT ch = trackbar_channel(v.client);
  // At least 1, so a very narrow control does not divide by zero.
  const int width = std::max<int>(1, ch.right - ch.left);
  const int pos = v.ctl.min + static_cast<int>(std::lround(double(x - ch.left) * (v.ctl.max - v.ctl.min) / width));
  SendMessageA(hwnd, TBM_SETPOS, TRUE, pos);
  // Read back, so the parent hears the position the control holds and not the one asked for.
  const int now = static_cast<int>(SendMessageA(hwnd, TBM_GETPOS, 0, 0));
  if (HWND parent = GetParent(hwnd))
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, static_cast<unsigned>(now)), reinterpret_cast<LPARAM>(hwnd));
}

bool trackbar_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_PAINT: paint_trackbar(hwnd); return true;
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS; return true;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      SetCapture(hwnd);
      change(hwnd, [](ControlData& c) { c.screen.tracking = true; });
      trackbar_to(hwnd, GET_X_LPARAM(lp));
      return true;
    case WM_MOUSEMOVE:
      // Moves count only between press and release, but are taken in either case.
      if (view(hwnd).ctl.screen.tracking) trackbar_to(hwnd, GET_X_LPARAM(lp));
      return true;
    case WM_LBUTTONUP:
      ReleaseCapture();
      change(hwnd, [](ControlData& c) { c.screen.tracking = false; });
      return true;
    case WM_KEYDOWN: {
      // Other keys go to the class's own procedure.
      if (wp != VK_LEFT && wp != VK_RIGHT) return false;
      View v = view(hwnd);
      SendMessageA(hwnd, TBM_SETPOS, TRUE, v.ctl.pos + (wp == VK_LEFT ? -1 : 1));
      trackbar_to(hwnd, trackbar_x(view(hwnd)));
      return true;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return false;
    default: return false;
  }
}

// ---- Tab control -------------------------------------------------------------------------

constexpr int kTabHeight = 20;

// One rectangle for each tab, as wide as its text plus 16. Painting and clicks both use them, so
// they agree: texts of 30 and 40 give 2 to 48 and 48 to 104.
std::vector<RECT> tab_rects(const View& v) {
  std::vector<RECT> out;
  int x = 2;
  for (const std::string& t : v.ctl.items) {
    const int w = text_width(t) + 16;
    out.push_back(RECT{x, 2, x + w, kTabHeight});
    x += w;
  }
  return out;
}

void paint_tab(HWND hwnd) {
  Paint p(hwnd);
  HDC dc = p.dc();
  View v = view(hwnd);
  fill(dc, v.client, COLOR_BTNFACE);
  RECT body{0, kTabHeight, v.client.right, v.client.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
  const auto rects = tab_rects(v);
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    const bool sel = static_cast<int>(i) == v.ctl.cursel;
    // The chosen tab is two pixels larger at the top and sides and one lower, so it covers the
    // page's top edge and looks joined to the page.
    if (sel) r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
    fill(dc, r, COLOR_BTNFACE);
    DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    DrawTextA(dc, v.ctl.items[i].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (sel && GetFocus() == hwnd) {
      RECT f{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2};
      DrawFocusRect(dc, &f);
    }
  }
}

// Changes the page in the order programs expect: ask, select, then announce. A page that does not
// exist or is already chosen is ignored, so the arrow keys can step past either end without a
// check.
void choose_tab(HWND hwnd, int page) {
  View v = view(hwnd);
  if (page < 0 || page >= static_cast<int>(v.ctl.items.size()) || page == v.ctl.cursel) return;
  if (notify_parent(hwnd, TCN_SELCHANGING)) return;  // the dialog keeps its page
  SendMessageA(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  notify_parent(hwnd, TCN_SELCHANGE);
}

bool tab_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_PAINT: paint_tab(hwnd); return true;
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS; return true;
    case WM_LBUTTONDOWN: {
      const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      const auto rects = tab_rects(view(hwnd));
      // The rectangles do not overlap, so at most one tab matches although the loop runs on.
      for (size_t i = 0; i < rects.size(); ++i)
        if (at.x >= rects[i].left && at.x < rects[i].right && at.y < kTabHeight) {
          SetFocus(hwnd);
          choose_tab(hwnd, static_cast<int>(i));
        }
      return true;
    }
    case WM_KEYDOWN:
      if (wp != VK_LEFT && wp != VK_RIGHT) return false;
      choose_tab(hwnd, view(hwnd).ctl.cursel + (wp == VK_LEFT ? -1 : 1));
      return true;
    // With wp set, a page area becomes the window around it; without, a window becomes the page
    // area inside. The second turns 0,0,200,100 into 2,22,198,98.
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return true;
      if (wp) {
        r->top -= kTabHeight + 2;
        r->left -= 2, r->right += 2, r->bottom += 2;
      } else {
        r->top += kTabHeight + 2;
        r->left += 2, r->right -= 2, r->bottom -= 2;
      }
      *result = 0;
      return true;
    }
    default: return false;
  }
}

// ---- Status bar ----------------------------------------------------------------------------

constexpr int kStatusHeight = 22;

void paint_status(HWND hwnd) {
  Paint p(hwnd);
  HDC dc = p.dc();
  View v = view(hwnd);
  fill(dc, v.client, COLOR_BTNFACE);
  const auto& c = v.ctl;
  // A bar without parts is drawn as one part showing the window's text.
  const size_t parts = std::max<size_t>(c.parts.size(), 1);
  int left = 0;
  for (size_t i = 0; i < parts; ++i) {
    // Parts hold right edges and not widths; a negative edge, or being last, means up to the
    // window's end. Edges 100, 200 and -1 give 0 to 100, 102 to 200, and 202 to the end.
    int right = i < c.parts.size() ? c.parts[i] : -1;
    if (right < 0 || i + 1 == parts) right = v.client.right;
    RECT r{left, 2, right, v.client.bottom};
    left = right + 2;
    // Flags, texts and item data can each be shorter than the list of parts, so every lookup
    // checks its own length.
    const UINT flags = i < c.part_flags.size() ? c.part_flags[i] : 0;
    if (!(flags & SBT_NOBORDERS)) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    RECT in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (flags & SBT_OWNERDRAW) {
      // The part's index goes out as the item number, which tells the owner what to draw.
      owner_draw(hwnd, 0, static_cast<UINT>(i), 0, dc, in, i < c.item_data.size() ? static_cast<ULONG_PTR>(c.item_data[i]) : 0);
      continue;
    }
    const std::string& t = i < c.part_text.size() ? c.part_text[i] : v.text;
    const int pad = (flags & SBT_NOBORDERS) ? 0 : 2;
    RECT tr{in.left + pad, in.top, in.right - pad, in.bottom};
    DrawTextA(dc, t.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

bool status_message(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_PAINT: paint_status(hwnd); return true;
    case WM_SIZE: {
      // The bar keeps its own height at its parent's bottom edge.
      RECT r{};
      GetWindowRect(hwnd, &r);
      // MoveWindow brings another WM_SIZE; this test ends the recursion once the height is right.
      if (r.bottom - r.top != kStatusHeight) {
        RECT pr{};
        GetClientRect(GetParent(hwnd), &pr);
        MoveWindow(hwnd, 0, pr.bottom - kStatusHeight, pr.right, kStatusHeight, TRUE);
      }
      return false;
    }
    default: return false;
  }
}

// ---- Toolbar and tool tips ----------------------------------------------------------------

constexpr int kSeparatorWidth = 8;

// The side of a button: the picture's height, at least 16, plus 7 for edge and margin. A height of
// 16 gives 23, and 24 gives 31.
int button_size(HWND toolbar) {
  const ToolbarBitmap b = plat::toolbar_bitmap(toolbar);
  return std::max(16, b.height > 0 ? b.height : 16) + 7;
}

// Each button's rectangle (separators too), wrapping at the right edge.
std::vector<RECT> toolbar_rects(HWND hwnd, const View& v, int* rows = nullptr) {
  std::vector<RECT> out;
  const int s = button_size(hwnd);
  int x = 2, y = 2, n = 1;
  for (const TBBUTTON& b : v.ctl.buttons) {
    const int w = (b.fsStyle & TBSTYLE_SEP) ? kSeparatorWidth : s + 1;
    if ((b.fsState & TBSTATE_HIDDEN)) {
      // Hidden buttons get an empty rectangle and take no room, so that rectangle i still belongs
      // to button i.
      out.push_back(RECT{x, y, x, y});
      continue;
    }
    // Wraps only if the row already holds something, so a button wider than the bar does not wrap
    // for ever. With s 23 and a width of 60, two buttons end at 50 and the third goes to x 2, y
    // 27.
    if (x + w > v.client.right && x > 2 && v.client.right > 0) {
      x = 2;
      y += s + 2;
      ++n;
    }
    out.push_back(RECT{x, y, x + w, y + s});
    x += w;
  }
  if (rows) *rows = n;
  return out;
}

// The tip a window's owner gives for one of its tools (a toolbar's button
// by id, a panel's control by its window): what the tip window would show.
std::string tip_text(HWND from, UINT_PTR tool) {
  // The question goes to the parent, so a window without one has no tip.
  HWND parent = GetParent(from);
  if (!parent) return {};
  NMTTDISPINFOA info{};
  info.hdr = {from, tool, TTN_NEEDTEXTA};
  SendMessageA(parent, WM_NOTIFY, static_cast<WPARAM>(tool), reinterpret_cast<LPARAM>(&info));
  // The parent may point to a text of its own or fill the buffer in the structure. The callback
  // value is a marker and not an address, so it must not be read as text. The result is a copy
  // that outlives both.
  return info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKA ? info.lpszText : info.szText;
}

std::string button_label(HWND toolbar, int id) { return tip_text(toolbar, static_cast<UINT_PTR>(id)); }

std::string initials(const std::string& tip) {
  // Up to three characters of the first word (UTF-8 characters whole).
  std::string out;
  int chars = 0;
  size_t i = 0;
  while (i < tip.size() && (tip[i] == ' ' || tip[i] == '\r' || tip[i] == '\n')) ++i;
  for (; i < tip.size(); ++i) {
    const auto c = static_cast<unsigned char>(tip[i]);
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') break;
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a word starting with
    // two plain letters and a two-byte one yields four bytes.
    if ((c & 0xC0) != 0x80 && ++chars > 3) break;
    out += tip[i];
  }
  return out;
}

void paint_toolbar(HWND hwnd) {
  // The texts are asked for before the paint begins, so the parent's handler does not run in the
  // middle of it.
  std::vector<std::pair<int, std::string>> labels;
  View v = view(hwnd);
  for (const TBBUTTON& b : v.ctl.buttons)
    if (!(b.fsStyle & TBSTYLE_SEP)) labels.emplace_back(b.idCommand, initials(button_label(hwnd, b.idCommand)));
  Paint p(hwnd);
  HDC dc = p.dc();
  fill(dc, v.client, COLOR_BTNFACE);
  const auto rects = toolbar_rects(hwnd, v);
  size_t label = 0;
  for (size_t i = 0; i < v.ctl.buttons.size(); ++i) {
    const TBBUTTON& b = v.ctl.buttons[i];
    RECT r = rects[i];
    if (b.fsState & TBSTATE_HIDDEN) continue;
    if (b.fsStyle & TBSTYLE_SEP) {
      RECT line{r.left + 3, r.top + 2, r.left + 5, r.bottom - 2};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
      continue;
    }
    // A button looks pressed if the program set that state or the mouse holds it down.
    const bool checked = b.fsState & TBSTATE_CHECKED, pressed = (b.fsState & TBSTATE_PRESSED) || (v.ctl.screen.pressed && v.ctl.screen.hot == static_cast<int>(i));
    const bool hot = v.ctl.screen.hot == static_cast<int>(i);
    const bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
    if (checked) fill(dc, r, COLOR_3DLIGHT);
    if (checked || pressed) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    else if (hot && enabled) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const std::string& text = label < labels.size() ? labels[label++].second : std::string();
    RECT t = r;
    // As on push buttons, the text moves a pixel with the sunken edge.
    if (pressed || checked) OffsetRect(&t, 1, 1);
    DrawTextA(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  }
}

// Returns an index into the buttons, not a command id, or -1 over a gap, a separator or a hidden
// button.
int toolbar_button_at(HWND hwnd, POINT at) {
  View v = view(hwnd);
  const auto rects = toolbar_rects(hwnd, v);
  for (size_t i = 0; i < rects.size(); ++i) {
    const TBBUTTON& b = v.ctl.buttons[i];
    if ((b.fsStyle & TBSTYLE_SEP) || (b.fsState & TBSTATE_HIDDEN)) continue;
    if (at.x >= rects[i].left && at.x < rects[i].right && at.y >= rects[i].top && at.y < rects[i].bottom) return static_cast<int>(i);
  }
  return -1;
}

// The tip window that shows a tool's text near the pointer.
HWND& tip_window() {
  // One tip window per thread, shared by the toolbars and the tool tip control. It goes when its
  // owner is destroyed, so users check IsWindow and not just for null.
  static thread_local HWND w = nullptr;
  return w;
}

void hide_tip() {
  if (tip_window() && IsWindow(tip_window())) ShowWindow(tip_window(), SW_HIDE);
}

// Paints the whole tip, frame included, from the window's text; show_tip sets that text and leaves
// room for the margins used here.
LRESULT tip_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    Paint p(hwnd);
    View v = view(hwnd);
    fill(p.dc(), v.client, COLOR_INFOBK);
    FrameRect(p.dc(), &v.client, GetSysColorBrush(COLOR_INFOTEXT));
    SetTextColor(p.dc(), GetSysColor(COLOR_INFOTEXT));
    RECT t{v.client.left + 4, v.client.top + 2, v.client.right - 4, v.client.bottom - 2};
    DrawTextA(p.dc(), v.text.c_str(), -1, &t, DT_NOPREFIX);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Shows a text near a screen point, making the tip window when needed and moving the existing one
// otherwise. An empty text hides the tip.
void show_tip(HWND owner, const std::string& text, POINT screen_at) {
  if (text.empty()) return hide_tip();
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = tip_proc;
    wc.lpszClassName = "#TipWindow";
    RegisterClassA(&wc);
  });
  if (!tip_window() || !IsWindow(tip_window()))
    tip_window() = CreateWindowExA(WS_EX_TOPMOST, "#TipWindow", "", WS_POPUP, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
  HDC dc = GetDC(nullptr);
  SelectObject(dc, control_font());
  RECT r{0, 0, 400, 0};
  // Measured without word wrapping, so the tip breaks lines only where the text does.
  DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX);
  ReleaseDC(nullptr, dc);
  SetWindowTextA(tip_window(), text.c_str());
  // Inside the top-level window the tool lies in, which is what the
  // screen shows: left of the pointer near the right edge, above it near
  // the bottom.
  HWND top = owner;
  while (top && GetParent(top)) top = GetParent(top);
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (top) GetWindowRect(top, &area);
  // Room for the margins of 4 at the sides and 2 above and below that tip_proc leaves, with 2
  // pixels over.
  const int w = r.right + 10, h = r.bottom + 6;
  int x = screen_at.x, y = screen_at.y + 20;
  // With the area ending at 800, a tip 100 wide at 750 moves to 700. The lower limit keeps the
  // start of a tip wider than the area in view.
  if (x + w > area.right) x = std::max<int>(area.left, area.right - w);
  // Above the pointer and not just pushed up, so that the tip does not cover the tool.
  if (y + h > area.bottom) y = std::max<int>(area.top, screen_at.y - h - 2);
  MoveWindow(tip_window(), x, y, w, h, TRUE);
  // Shown without activation, so the keyboard focus stays in the program's window.
  ShowWindow(tip_window(), SW_SHOWNOACTIVATE);
  InvalidateRect(tip_window(), nullptr, FALSE);
}

// Used by toolbars and the tool tip control alike; timer ids are separate for each window, so they
// do not collide.
constexpr UINT_PTR kTipTimer = 0x7E01;

bool toolbar_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_PAINT: paint_toolbar(hwnd); return true;
    case TB_AUTOSIZE: {
      HWND parent = GetParent(hwnd);
      RECT pr{};
      GetClientRect(parent, &pr);
      // The new width comes first, because the number of rows depends on it; the height of 1 is
      // only passing.
      MoveWindow(hwnd, 0, 0, pr.right, 1, FALSE);
      int rows = 1;
      toolbar_rects(hwnd, view(hwnd), &rows);
      // Two rows of 23-pixel buttons take 2 * 25 + 2 = 52.
      MoveWindow(hwnd, 0, 0, pr.right, rows * (button_size(hwnd) + 2) + 2, TRUE);
      *result = 0;
      return true;
    }
    case TB_GETROWS: {
      int rows = 1;
      toolbar_rects(hwnd, view(hwnd), &rows);
      // Two rows of the layout make one row of the main window's formula.
      *result = rows * 2 - 1;
      return true;
    }
    case WM_MOUSEMOVE: {
      const int i = toolbar_button_at(hwnd, at);
      View v = view(hwnd);
      // On reaching another button the old tip goes away and the pause of 600 milliseconds starts
      // afresh. Moves within one button do not restart it.
      if (i != v.ctl.screen.hot) {
        change(hwnd, [&](ControlData& c) { c.screen.hot = i; });
        hide_tip();
        if (i >= 0) SetTimer(hwnd, kTipTimer, 600, nullptr);
      }
      if (GetCapture() != hwnd) SetCapture(hwnd);  // to hear the pointer leave
      // Off the buttons the capture is given back, unless a button is being held, so other windows
      // get the mouse again.
      if (i < 0 && !v.ctl.screen.tracking) {
        ReleaseCapture();
        KillTimer(hwnd, kTipTimer);
      }
      return true;
    }
    case WM_TIMER:
      if (wp != kTipTimer) return false;
      // Windows timers repeat until stopped; the tip is wanted once.
      KillTimer(hwnd, kTipTimer);
      if (const int i = view(hwnd).ctl.screen.hot; i >= 0) {
        POINT p{};
        GetCursorPos(&p);
        show_tip(hwnd, button_label(hwnd, view(hwnd).ctl.buttons[i].idCommand), p);
      }
      return true;
    case WM_LBUTTONDOWN: {
      hide_tip();
      KillTimer(hwnd, kTipTimer);
      const int i = toolbar_button_at(hwnd, at);
      // A press on a gap or a disabled button is taken but starts nothing.
      if (i < 0 || !(view(hwnd).ctl.buttons[i].fsState & TBSTATE_ENABLED)) return true;
      SetCapture(hwnd);
      change(hwnd, [&](ControlData& c) {
        c.screen.pressed = c.screen.tracking = true;
        c.screen.hot = i;
      });
      return true;
    }
    case WM_LBUTTONUP: {
      View v = view(hwnd);
      const int i = toolbar_button_at(hwnd, at);
      const bool click = v.ctl.screen.tracking && i >= 0 && i == v.ctl.screen.hot;
      change(hwnd, [](ControlData& c) { c.screen.pressed = c.screen.tracking = false; });
      ReleaseCapture();
      if (!click) return true;
      const TBBUTTON b = v.ctl.buttons[i];
      // A check button flips before the parent hears of it, so its handler finds the new state.
      // The command is posted and not sent, so it runs after this handler has returned.
      if (b.fsStyle & TBSTYLE_CHECK) SendMessageA(hwnd, TB_CHECKBUTTON, static_cast<WPARAM>(b.idCommand), !(b.fsState & TBSTATE_CHECKED));
      if (HWND parent = GetParent(hwnd))
        PostMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(b.idCommand), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
      return true;
    }
    default: return false;
  }
}

// Tool tips of windows (the side panels' buttons): relayed mouse messages
// show the tool's text after a pause.
bool tooltips_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The program passes on the mouse messages of its tools; lp points to the original message, and
  // a null pointer is ignored.
  if (msg == TTM_RELAYEVENT) {
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    if (!m) return true;
    if (m->message == WM_MOUSEMOVE) {
      // hot holds the handle shortened to an int, just to notice a change of tool; buddy keeps the
      // whole handle for the timer.
      if (view(hwnd).ctl.screen.hot != static_cast<int>(reinterpret_cast<intptr_t>(m->hwnd))) {
        change(hwnd, [&](ControlData& c) { c.screen.hot = static_cast<int>(reinterpret_cast<intptr_t>(m->hwnd)); });
        with(hwnd, [&](Window& w) { w.ctl.buddy = m->hwnd; });
        hide_tip();
        SetTimer(hwnd, kTipTimer, 600, nullptr);
      }
    } else {
      // Any other relayed message, such as a press, hides the tip and cancels a waiting one.
      hide_tip();
      KillTimer(hwnd, kTipTimer);
    }
    return true;
  }
  if (msg == WM_TIMER && wp == kTipTimer) {
    KillTimer(hwnd, kTipTimer);
    HWND tool = view(hwnd).ctl.buddy;
    POINT p{};
    GetCursorPos(&p);
    // The pointer may have left the tool without another message being relayed, so this is checked
    // again before showing anything.
    if (!tool || WindowFromPoint(p) != tool) return true;
    std::string text;
    // The first entry that matches by id or by window supplies the text. Without a match the text
    // stays empty, and show_tip hides the tip.
    for (const ToolEntry& t : view(hwnd).ctl.tools)
      if (t.id == reinterpret_cast<UINT_PTR>(tool) || t.window == tool) {
        text = t.text;
        if (t.callback) {
          NMTTDISPINFOA info{};
          info.hdr = {hwnd, reinterpret_cast<UINT_PTR>(tool), TTN_NEEDTEXTA};
          // A tool with a window of its own asks that window's parent; otherwise the tip control's
          // parent is asked.
          SendMessageA(t.window ? GetParent(tool) : GetParent(hwnd), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
          text = info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKA ? info.lpszText : info.szText;
        }
        break;
      }
    show_tip(hwnd, text, p);
    return true;
  }
  (void)lp;
  return false;
}

// ---- Dialogs ------------------------------------------------------------------------------

LRESULT dialog_message(WNDPROC own, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    // The background first, as erasing would; then what the dialog paints.
    {
      // GetDC leaves the update region alone, so the dialog's own BeginPaint still finds what it
      // has to paint.
      HDC dc = GetDC(hwnd);
      RECT r{};
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      ReleaseDC(hwnd, dc);
    }
    RECT update{};
    const bool pending = GetUpdateRect(hwnd, &update, FALSE);
    LRESULT r = own(hwnd, msg, wp, lp);
    // If the dialog did not validate its window, WM_PAINT would come again without end, so what is
    // left is validated here.
    if (pending && GetUpdateRect(hwnd, &update, FALSE)) ValidateRect(hwnd, nullptr);
    return r;
  }
  // A click on the bare background takes the focus away from the control that had it.
  if (msg == WM_LBUTTONDOWN) SetFocus(hwnd);
  return own(hwnd, msg, wp, lp);
}

// Messages after which a control shows something else.
bool may_change(UINT msg) {
  // Lists the messages that do not call for a repaint. One not named here counts as a change,
  // which at worst costs a needless repaint.
  switch (msg) {
    case WM_PAINT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETFONT:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_GETDLGCODE:
    case WM_TIMER:
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_NOTIFY:
    case WM_DRAWITEM:
      return false;
    default: return true;
  }
}

}  // namespace

// Entry point for a control's messages. The result is the handler's if it took the message, and
// otherwise that of the class's own procedure.
LRESULT screen_control(ControlClass kind, WNDPROC own, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  bool taken = false;
  switch (kind) {
    case ControlClass::Button: taken = button_message(own, hwnd, msg, wp, lp, &result); break;
    case ControlClass::Static:
      if (msg == WM_PAINT) paint_static(hwnd), taken = true;
      break;
    case ControlClass::Progress:
      if (msg == WM_PAINT) paint_progress(hwnd), taken = true;
      break;
    case ControlClass::UpDown: taken = updown_message(hwnd, msg, wp, lp); break;
    case ControlClass::Trackbar: taken = trackbar_message(hwnd, msg, wp, lp, &result); break;
    case ControlClass::Tab: taken = tab_message(hwnd, msg, wp, lp, &result); break;
    case ControlClass::StatusBar: taken = status_message(hwnd, msg, wp, lp); break;
    case ControlClass::Toolbar: taken = toolbar_message(hwnd, msg, wp, lp, &result); break;
    case ControlClass::ToolTips: taken = tooltips_message(hwnd, msg, wp, lp); break;
    // Returns directly, so a dialog is not invalidated after each message as the controls below
    // are.
    case ControlClass::Dialog: return dialog_message(own, hwnd, msg, wp, lp);
    case ControlClass::Edit:
      taken = screen_ctl::edit_message(hwnd, msg, wp, lp, &result);
      break;
    case ControlClass::ListBox:
    case ControlClass::ComboBox:
    case ControlClass::ListView:
      result = screen_list(kind, own, hwnd, msg, wp, lp, &taken);
      break;
  }
  if (taken) return result;
  result = own(hwnd, msg, wp, lp);
  // Asking for a repaint during a paint would bring paint after paint. The own procedure may also
  // have destroyed the window, hence IsWindow.
  if (may_change(msg) && !painting_now() && IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
  return result;
}

}  // namespace plat::win

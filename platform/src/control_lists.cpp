// List boxes, combo boxes and list views on the screen: rows painted with
// the selection, a scrolled view, clicks, double clicks, the wheel and the
// cursor keys; the drop-down list of a combo box.
#include <algorithm>

#include "control_screen.h"
#include "platform/controls.h"
#include "platform/owner_draw.h"
#include "platform/menu.h"
#include "platform/window_input.h"

namespace plat::win {
namespace screen_ctl {
namespace {

// Paints list boxes, combo boxes and list views from their stored data and turns mouse and key
// messages into selection, scrolling and notices to the parent. screen_list picks the handler by
// control kind; a handler that returns true has answered the message, and false leaves it to the
// class's own procedure. Handlers read a snapshot from view and write back through change.
// Painting and hit testing each work out rows from the same first row, border and row height, so
// these have to change together. A combo box opens drop_list, which runs its own message loop and
// returns the chosen row to be selected and announced.
constexpr int kRow = 16;

// ---- The drop-down list ------------------------------------------------------------

struct Drop {
  // A copy of the combo's strings made on opening, so the rows stay the same while the list is up.
  std::vector<std::string> items;
  // Index of the highlighted item, or -1 for none. Return hands this value back as it is, so with
  // nothing highlighted it ends like a cancel.
  int hot = -1;
  // Index of the item in the first visible row: with 3 here, twelve rows show items 3 to 14.
  int top = 0;
};

// The state through which drop_list and drop_proc meet, since the window carries no pointer to it.
// There is one per thread, and opening a list overwrites it.
Drop& drop_state() {
  static thread_local Drop d;
  return d;
}

// The most rows shown at once. Window height, painting and the scroll limits all depend on this
// same number.
constexpr int kDropRows = 12;

// Does nothing but paint: the loop in drop_list takes mouse and key input before it could be
// dispatched here.
LRESULT drop_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    Paint p(hwnd);
    View v = view(hwnd);
    const Drop& d = drop_state();
    // The whole client area is repainted because the loop invalidates without erasing; otherwise
    // the old highlight would stay.
    fill(p.dc(), v.client, COLOR_WINDOW);
    FrameRect(p.dc(), &v.client, GetSysColorBrush(COLOR_WINDOWFRAME));
    for (int k = 0; k < kDropRows; ++k) {
      const int i = d.top + k;
      if (i >= static_cast<int>(d.items.size())) break;
      // Rows start one pixel down, inside the frame: row 2 covers y 33 up to 49. row_at takes off
      // the same pixel.
      RECT r{1, 1 + k * kRow, v.client.right - 1, 1 + (k + 1) * kRow};
      const bool lit = i == d.hot;
      if (lit) fill(p.dc(), r, COLOR_HIGHLIGHT);
      SetTextColor(p.dc(), GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      r.left += 3;
      // DT_NOPREFIX shows an ampersand in an item as a character instead of an underline.
      DrawTextA(p.dc(), d.items[static_cast<size_t>(i)].c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

// Opens the list under the given screen rectangle and blocks until it closes. Returns the index of
// the chosen item, or -1 when it was dismissed or the window could not be made. The caller applies
// the choice; nothing is selected or announced here.
int drop_list(HWND owner, const std::vector<std::string>& items, int selected, RECT below) {
  static std::once_flag once;
  // A class name can be registered just once, and lists may be opened from several threads.
  std::call_once(once, [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = drop_proc;
    wc.lpszClassName = "ComboLBox";
    RegisterClassA(&wc);
  });
  Drop& d = drop_state();
  // Scrolls so that the selected item is in view: item 15 gives 15 - 12 + 1 = 4, which puts it in
  // the last of the twelve rows. No selection (-1) starts at 0.
  d = Drop{items, selected, std::max(0, selected - kDropRows + 1)};
  // An empty list still opens one blank row high; 30 items are held to 12 rows.
  const int rows = std::clamp(static_cast<int>(items.size()), 1, kDropRows);
  HWND w = CreateWindowExA(WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | WS_BORDER, below.left, below.bottom, below.right - below.left,
                           rows * kRow + 2, owner, nullptr, nullptr, nullptr);
  if (!w) return -1;
  // Shown without activation, so the keyboard focus stays where it was and the loop below picks
  // the keys out of the thread's queue.
  ShowWindow(w, SW_SHOWNOACTIVATE);
  // With the capture, presses outside the list are heard as well, which is how it gets dismissed.
  SetCapture(w);
  int chosen = -1;
  bool done = false;
  MSG m{};
  // Turns a screen point into an item index, or -1 on the frame, outside the list or below the
  // last item. With top 4, client y 40 gives 4 + 39 / 16 = 6.
  auto row_at = [&](POINT screen) {
    POINT c = screen;
    ScreenToClient(w, &c);
    RECT r{};
    GetClientRect(w, &r);
    if (c.x < 0 || c.x >= r.right || c.y < 1 || c.y >= r.bottom - 1) return -1;
    const int i = d.top + (c.y - 1) / kRow;
    return i < static_cast<int>(d.items.size()) ? i : -1;
  };
  // GetMessage returns 0 for WM_QUIT and -1 for an error; both end the loop.
  while (!done && GetMessageA(&m, nullptr, 0, 0) > 0) {
    // This range takes in moves, button messages and the wheel. They are used up here and not
    // dispatched, so no other window reacts to them meanwhile.
    if (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSEWHEEL) {
      POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      // Wheel messages already carry screen coordinates; the others are relative to the window
      // they are addressed to.
      if (m.message != WM_MOUSEWHEEL) ClientToScreen(m.hwnd, &p);
      const int i = row_at(p);
      // Repaints just when the row changes. Leaving the list keeps the last highlight, so Return
      // can still take it.
      if (m.message == WM_MOUSEMOVE && i >= 0 && i != d.hot) {
        d.hot = i;
        InvalidateRect(w, nullptr, FALSE);
      } else if (m.message == WM_MOUSEWHEEL) {
        // The high word is signed: a positive turn, away from the user, moves toward the start by
        // one row.
        const int delta = static_cast<int16_t>(HIWORD(m.wParam)) > 0 ? -1 : 1;
        // The last position still fills the page: 30 items stop at 18, and a list of 12 or fewer
        // does not scroll.
        d.top = std::clamp(d.top + delta, 0, std::max(0, static_cast<int>(d.items.size()) - kDropRows));
        InvalidateRect(w, nullptr, FALSE);
      } else if (m.message == WM_LBUTTONUP && i >= 0) {
        // The choice is made on release. The release of the click that opened the list falls on
        // the box, gives -1 and leaves the list open.
        chosen = i;
        done = true;
      } else if ((m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN) && i < 0) {
        // A press off the items closes the list with chosen still -1.
        done = true;
      }
    } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      const int n = static_cast<int>(d.items.size());
      // These keys close without a choice even if the highlight has moved. The Alt key arrives as
      // WM_SYSKEYDOWN, which is why both key messages are tested.
      if (m.wParam == VK_ESCAPE || m.wParam == VK_TAB || m.wParam == VK_MENU) done = true;
      else if (m.wParam == VK_RETURN) chosen = d.hot, done = true;
      else if (m.wParam == VK_UP || m.wParam == VK_DOWN) {
        // With nothing highlighted, both arrows go to item 0, since -2 and 0 clamp to 0.
        d.hot = std::clamp(d.hot + (m.wParam == VK_UP ? -1 : 1), 0, std::max(0, n - 1));
        // Scrolls by the least that shows the highlight: moving to item 12 with top 0 makes top 1.
        if (d.hot < d.top) d.top = d.hot;
        if (d.hot >= d.top + kDropRows) d.top = d.hot - kDropRows + 1;
        InvalidateRect(w, nullptr, FALSE);
      }
    } else if (m.message != WM_CHAR && m.message != WM_KEYUP && m.message != WM_SYSKEYUP) {
      // Other messages, such as paints and timers, go on so the rest of the program stays alive.
      // Characters and key releases are dropped, so they do not reach the box.
      DispatchMessageA(&m);
    }
    // If another window has taken the capture, outside presses would no longer be heard, so the
    // list closes.
    if (GetCapture() != w) done = true;
  }
  // The loop has taken WM_QUIT off the queue; it is posted again so the outer message loop ends
  // too.
  if (m.message == WM_QUIT) PostQuitMessage(static_cast<int>(m.wParam));
  ReleaseCapture();
  DestroyWindow(w);
  return chosen;
}

}  // namespace screen_ctl

namespace {

using namespace screen_ctl;

// Counts whole rows below the header, and at least one so that a tiny control still scrolls
// sensibly. A height of 100 without a header gives 6.
int rows_shown(const RECT& inside, int header) { return std::max(1, static_cast<int>((inside.bottom - inside.top - header) / kRow)); }

// ---- List box -------------------------------------------------------------------------

void paint_listbox(HWND hwnd) {
  Paint p(hwnd);
  View v = view(hwnd);
  RECT in = sunken_box(p.dc(), v.client, IsWindowEnabled(hwnd));
  const int shown = rows_shown(in, 0);
  // Rows are clipped to the inside of the border, so long texts do not run over it.
  HRGN clip = CreateRectRgnIndirect(&in);
  SelectClipRgn(p.dc(), clip);
  for (int k = 0; k < shown; ++k) {
    const int i = v.ctl.screen.top + k;
    // Space below the last item keeps the background that sunken_box painted.
    if (i >= static_cast<int>(v.ctl.items.size())) break;
    RECT r{in.left, in.top + k * kRow, in.right, in.top + (k + 1) * kRow};
    const bool lit = i == v.ctl.cursel;
    if (lit) fill(p.dc(), r, COLOR_HIGHLIGHT);
    SetTextColor(p.dc(), GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT t{r.left + 2, r.top, r.right, r.bottom};
    DrawTextA(p.dc(), v.ctl.items[static_cast<size_t>(i)].c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (lit && GetFocus() == hwnd) DrawFocusRect(p.dc(), &r);
  }
  // SelectClipRgn works with a copy of the region, so the original still has to be deleted here.
  SelectClipRgn(p.dc(), nullptr);
  DeleteObject(clip);
}

// Selects an item, scrolls it into view and, if asked, tells the parent. The index is clamped, so
// callers may pass a neighbour unchecked: Up on item 0 passes -1 and stays at 0. The notice goes
// out even when the selection did not move.
void list_select(HWND hwnd, int i, bool notify) {
  View v = view(hwnd);
  const int n = static_cast<int>(v.ctl.items.size());
  // std::clamp needs its upper bound at or above the lower one, which an empty list would break.
  if (n == 0) return;
  i = std::clamp(i, 0, n - 1);
  // The 4 is the two-pixel border above and below, so the page has the same size as in painting.
  const int shown = rows_shown(RECT{0, 0, 0, v.client.bottom - 4}, 0);
  // Scrolls no further than needed: with six rows shown from 0, selecting item 6 makes top 1.
  change(hwnd, [&](ControlData& c) {
    c.cursel = i;
    if (i < c.screen.top) c.screen.top = i;
    if (i >= c.screen.top + shown) c.screen.top = i - shown + 1;
  });
  // Sent after the change, so that a parent asking for the selection gets the new one.
  if (notify) notify_parent_command(hwnd, LBN_SELCHANGE);
}

bool listbox_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_PAINT: paint_listbox(hwnd); return true;
    // Asks the dialog to leave arrows and characters to the list instead of using them to move
    // between controls.
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
    case WM_LBUTTONDOWN:
    // The second press of a double click comes as this message in place of a plain press, so it
    // has to select as well.
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      View v = view(hwnd);
      // Takes off the two-pixel border: y 40 with top 5 gives 5 + 38 / 16 = 7.
      const int i = v.ctl.screen.top + (GET_Y_LPARAM(lp) - 2) / kRow;
      if (i >= 0 && i < static_cast<int>(v.ctl.items.size())) {
        list_select(hwnd, i, true);
        if (msg == WM_LBUTTONDBLCLK) notify_parent_command(hwnd, LBN_DBLCLK);
      }
      return true;
    }
    case WM_MOUSEWHEEL:
      // Moves three rows a turn and leaves the selection alone. Scrolling may go on until the last
      // item is the top row.
      change(hwnd, [&](ControlData& c) {
        c.screen.top = std::clamp(c.screen.top + (static_cast<int16_t>(HIWORD(wp)) > 0 ? -3 : 3), 0,
                                  std::max(0, static_cast<int>(c.items.size()) - 1));
      });
      return true;
    case WM_KEYDOWN: {
      View v = view(hwnd);
      switch (wp) {
        case VK_UP: list_select(hwnd, v.ctl.cursel - 1, true); return true;
        case VK_DOWN: list_select(hwnd, v.ctl.cursel + 1, true); return true;
        case VK_HOME: list_select(hwnd, 0, true); return true;
        case VK_END: list_select(hwnd, static_cast<int>(v.ctl.items.size()) - 1, true); return true;
        default: return false;
      }
    }
    case WM_SETFOCUS:
    // The focus frame comes or goes; false lets the class's own procedure see the message as well.
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return false;
    default: return false;
  }
}

// ---- Combo box ---------------------------------------------------------------------------

constexpr DWORD CBS_TYPEMASK = 0x3;
// Compared with the whole two-bit type: 2 has an editable text, while 3, the plain drop-down list,
// just shows the choice.
constexpr DWORD CBS_DROPDOWN = 0x2;

void paint_combo(HWND hwnd) {
  Paint p(hwnd);
  View v = view(hwnd);
  const bool editable = (v.style & CBS_TYPEMASK) == CBS_DROPDOWN;
  RECT box = v.client;
  // Paints no more than the closed box, even if the window is taller: a line height of 13 gives 21
  // pixels.
  box.bottom = std::min<LONG>(box.bottom, line_height() + 8);
  RECT in = sunken_box(p.dc(), box, IsWindowEnabled(hwnd));
  // Makes the button as wide as the inside is high: a box 21 high gives 17.
  const int bw = box.bottom - box.top - 4;
  RECT button{in.right - bw, in.top, in.right, in.bottom};
  fill(p.dc(), button, COLOR_BTNFACE);
  DrawEdge(p.dc(), &button, EDGE_RAISED, BF_RECT);
  const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
  HGDIOBJ ob = SelectObject(p.dc(), GetStockObject(BLACK_BRUSH));
  HGDIOBJ op = SelectObject(p.dc(), GetStockObject(NULL_PEN));
  POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
  Polygon(p.dc(), tri, 3);
  SelectObject(p.dc(), op);
  SelectObject(p.dc(), ob);
  RECT t{in.left + 2, in.top, button.left - 1, in.bottom};
  if (editable) {
    paint_edit(hwnd, p.dc(), t, true);
    return;
  }
  const bool focused = GetFocus() == hwnd;
  // Without a caret, the highlighted text is what shows the focus.
  if (focused) fill(p.dc(), t, COLOR_HIGHLIGHT);
  SetTextColor(p.dc(), GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  if (v.style & CBS_OWNERDRAWFIXED) {
    // With no selection or no stored data the owner gets 0; the item number is then -1 as an
    // unsigned value.
    const ULONG_PTR data = v.ctl.cursel >= 0 && v.ctl.cursel < static_cast<int>(v.ctl.item_data.size())
                               ? static_cast<ULONG_PTR>(v.ctl.item_data[static_cast<size_t>(v.ctl.cursel)]) : 0;
    // ODS_COMBOBOXEDIT tells the owner that this is the closed box and not a row of the list.
    owner_draw(hwnd, ODT_COMBOBOX, static_cast<UINT>(v.ctl.cursel), ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0), p.dc(), t, data);
    return;
  }
  RECT tt{t.left + 2, t.top, t.right, t.bottom};
  // Draws the window's text and not the item, so that text has to follow the selection.
  DrawTextA(p.dc(), v.text.c_str(), -1, &tt, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Applies a choice made by the user. The message goes straight to the class's own procedure, past
// screen_control, so the repaint is requested here. The selection is set first, so the parent
// reads the new one when notified.
void combo_choose(WNDPROC own, HWND hwnd, int i) {
  own(hwnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  InvalidateRect(hwnd, nullptr, FALSE);
  notify_parent_command(hwnd, CBN_SELCHANGE);
  notify_parent_command(hwnd, CBN_SELENDOK);
}

bool combo_message(WNDPROC own, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  View v = view(hwnd);
  const bool editable = (v.style & CBS_TYPEMASK) == CBS_DROPDOWN;
  // Has to match the box height in paint_combo; it also serves as the width of the button's click
  // area.
  const int box_h = std::min<int>(v.client.bottom, line_height() + 8);
  switch (msg) {
    case WM_CREATE: {
      // The window is the closed box; the list drops below it when opened.
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      // Programs give a combo box a height that includes its list, so it is cut down to the box.
      // Type 1 shows its list all the time and keeps its height.
      if (cs && (cs->style & CBS_TYPEMASK) != 1) with(hwnd, [&](Window& w) { w.rect.bottom = w.rect.top + std::min<LONG>(w.rect.bottom - w.rect.top, line_height() + 8); });
      return false;
    }
    case WM_PAINT: paint_combo(hwnd); return true;
    // DLGC_HASSETSEL tells the dialog that there is text it can select when the focus arrives.
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS | (editable ? DLGC_HASSETSEL : 0); return true;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      // In an editable box, a click left of the button belongs to the text; in the other kind the
      // whole box opens the list.
      if (editable && GET_X_LPARAM(lp) < v.client.right - box_h) return edit_message(hwnd, msg, wp, lp, result);
      RECT r{};
      // drop_list wants screen coordinates, and the list has to hang from the closed box.
      GetWindowRect(hwnd, &r);
      r.bottom = r.top + box_h;
      // Returns when the list has closed; -1 leaves the selection as it was and sends no notice.
      const int chosen = drop_list(hwnd, v.ctl.items, v.ctl.cursel, r);
      if (chosen >= 0) combo_choose(own, hwnd, chosen);
      return true;
    }
    case WM_KEYDOWN:
      if (wp == VK_UP || wp == VK_DOWN) {
        const int n = static_cast<int>(v.ctl.items.size());
        // Steps without opening the list. The test for items keeps the clamp bounds in order.
        if (n) combo_choose(own, hwnd, std::clamp(v.ctl.cursel + (wp == VK_UP ? -1 : 1), 0, n - 1));
        return true;
      }
      return editable && edit_message(hwnd, msg, wp, lp, result);
    case CB_SHOWDROPDOWN: *result = TRUE; return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      // The edit part needs the focus change too, and returning false still passes it to the own
      // procedure.
      if (editable) edit_message(hwnd, msg, wp, lp, result);
      return false;
    default:
      if (editable && (msg == WM_CHAR || msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP || msg == EM_GETSEL || msg == EM_SETSEL))
        return edit_message(hwnd, msg, wp, lp, result);
      return false;
  }
}

// ---- List view ---------------------------------------------------------------------------------

void paint_list_view(HWND hwnd) {
  Paint p(hwnd);
  View v = view(hwnd);
  HDC dc = p.dc();
  RECT in = sunken_box(dc, v.client, true);
  HRGN clip = CreateRectRgnIndirect(&in);
  SelectClipRgn(dc, clip);
  // The header of column titles.
  int x = in.left;
  // Titles run left to right by column width; the clip region cuts those past the right border.
  for (const ListViewColumn& c : v.ctl.columns) {
    RECT h{x, in.top, x + c.width, in.top + kListViewHeaderHeight};
    fill(dc, h, COLOR_BTNFACE);
    DrawEdge(dc, &h, EDGE_RAISED, BF_RECT);
    RECT t{h.left + 4, h.top, h.right - 2, h.bottom};
    DrawTextA(dc, c.text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    x += c.width;
  }
  const bool checks = v.ctl.ex_style & LVS_EX_CHECKBOXES;
  const int shown = rows_shown(in, kListViewHeaderHeight);
  for (int k = 0; k < shown; ++k) {
    const int i = v.ctl.screen.top + k;
    if (i >= static_cast<int>(v.ctl.rows.size())) break;
    const ListViewItem& row = v.ctl.rows[static_cast<size_t>(i)];
    const int y = in.top + kListViewHeaderHeight + k * kListViewRowHeight;
    const bool lit = row.state & LVIS_SELECTED;
    COLORREF text = GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), back = GetSysColor(lit ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    // The owner may colour the row (custom drawing).
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.hdr = {hwnd, static_cast<UINT_PTR>(v.id), NM_CUSTOMDRAW};
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
    cd.nmcd.lItemlParam = row.param;
    cd.clrText = text;
    cd.clrTextBk = back;
    // The parent may change the two preset colours; if it does not, the system colours stand.
    // Selected rows are not offered, so the highlight cannot be recoloured.
    if (HWND parent = GetParent(hwnd); parent && !lit) {
      SendMessageA(parent, WM_NOTIFY, cd.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&cd));
      text = cd.clrText;
      back = cd.clrTextBk;
    }
    int cx = in.left;
    // Without columns, one cell as wide as the inside is drawn, so the first text still shows.
    for (size_t c = 0; c < std::max<size_t>(v.ctl.columns.size(), 1); ++c) {
      const int w = c < v.ctl.columns.size() ? v.ctl.columns[c].width : in.right - in.left;
      RECT cell{cx, y, cx + w, y + kListViewRowHeight};
      fill_colour(dc, cell, back);
      RECT t{cell.left + 3, cell.top, cell.right - 2, cell.bottom};
      if (c == 0 && checks) {
        RECT box{cell.left + 2, y + 2, cell.left + 14, y + 14};
        sunken_box(dc, box, true);
        // State image 2 means checked and 1 unchecked, the same pair toggle_check writes.
        if ((row.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2)) {
          HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
          HGDIOBJ op = SelectObject(dc, pen);
          POINT mark[3] = {{box.left + 3, box.top + 6}, {box.left + 5, box.bottom - 4}, {box.right - 3, box.top + 3}};
          Polyline(dc, mark, 3);
          SelectObject(dc, op);
          DeleteObject(pen);
        }
        // Moves the text clear of the box; the click test for the box uses the same 16 pixels.
        t.left += 16;
      }
      SetTextColor(dc, text);
      // A row may hold fewer texts than there are columns; the rest stay blank.
      const std::string s = c < row.texts.size() ? row.texts[c] : std::string();
      DrawTextA(dc, s.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      if (v.ctl.ex_style & LVS_EX_GRIDLINES) FrameRect(dc, &cell, GetSysColorBrush(COLOR_3DLIGHT));
      cx += w;
    }
  }
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}

// Sends the parent a notice with the row and column, and waits for its handler. Clicks use it, and
// so does Return, which is reported as a double click.
void notify_activate(HWND hwnd, UINT code, int row, int sub, POINT at) {
  NMITEMACTIVATE nm{};
  nm.hdr = {hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  nm.iItem = row;
  nm.iSubItem = sub;
  nm.ptAction = at;
  if (HWND parent = GetParent(hwnd)) SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Makes one row the sole selection: index -1 addresses all rows to clear them, then the given row
// is set and scrolled into view. The row has to exist; callers check or clamp it first.
void click_row(WNDPROC own, HWND hwnd, int row) {
  LVITEMA clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  own(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  LVITEMA set{};
  set.state = set.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  own(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&set));
  View v = view(hwnd);
  const int shown = rows_shown(RECT{0, 0, 0, v.client.bottom - 4}, kListViewHeaderHeight);
  change(hwnd, [&](ControlData& c) {
    if (row < c.screen.top) c.screen.top = row;
    if (row >= c.screen.top + shown) c.screen.top = row - shown + 1;
  });
}

// Flips a row's check box between state images 1 and 2. The mask leaves the selection bits alone,
// and a row out of range is ignored, as when Space is pressed with nothing selected.
void toggle_check(WNDPROC own, HWND hwnd, int row) {
  View v = view(hwnd);
  if (row < 0 || row >= static_cast<int>(v.ctl.rows.size())) return;
  const bool checked = (v.ctl.rows[static_cast<size_t>(row)].state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
  LVITEMA st{};
  st.state = INDEXTOSTATEIMAGEMASK(checked ? 1 : 2);
  st.stateMask = LVIS_STATEIMAGEMASK;
  own(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&st));
}

bool list_view_message(WNDPROC own, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_PAINT: paint_list_view(hwnd); return true;
    case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
      SetFocus(hwnd);
      View v = view(hwnd);
      POINT at{GET_X_LPARAM(lp) - 2, GET_Y_LPARAM(lp) - 2};
      // The header gives -1, so a click there takes the focus and does nothing more.
      const int row = at.y >= kListViewHeaderHeight ? v.ctl.screen.top + (at.y - kListViewHeaderHeight) / kListViewRowHeight : -1;
      if (row < 0 || row >= static_cast<int>(v.ctl.rows.size())) return true;
      int sub = 0, left = 0;
      // The step raises c first, so the width added is that of the column just tested. With widths
      // 100 and 50, x 120 falls in column 1; past the last column sub stays 0.
      for (size_t c = 0; c < v.ctl.columns.size(); ++c, left += v.ctl.columns[c - 1].width)
        if (at.x >= left && at.x < left + v.ctl.columns[c].width) sub = static_cast<int>(c);
      // A press on the box flips the check without selecting the row or sending a click notice.
      if ((v.ctl.ex_style & LVS_EX_CHECKBOXES) && at.x < 16 && msg == WM_LBUTTONDOWN) {
        toggle_check(own, hwnd, row);
        return true;
      }
      click_row(own, hwnd, row);
      // Adds the height of the rows scrolled off above, using the position from before click_row
      // may scroll.
      const POINT action{at.x, at.y + (v.ctl.screen.top * kListViewRowHeight)};
      notify_activate(hwnd, msg == WM_RBUTTONDOWN ? NM_RCLICK : msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_CLICK, row, sub, action);
      return true;
    }
    case WM_MOUSEWHEEL:
      change(hwnd, [&](ControlData& c) {
        c.screen.top = std::clamp(c.screen.top + (static_cast<int16_t>(HIWORD(wp)) > 0 ? -3 : 3), 0,
                                  std::max(0, static_cast<int>(c.rows.size()) - 1));
      });
      return true;
    case WM_KEYDOWN: {
      View v = view(hwnd);
      int focus = -1;
      // If several rows are selected, the last one counts as the current row.
      for (size_t i = 0; i < v.ctl.rows.size(); ++i)
        if (v.ctl.rows[i].state & LVIS_SELECTED) focus = static_cast<int>(i);
      const int n = static_cast<int>(v.ctl.rows.size());
      NMLVKEYDOWN kd{};
      kd.hdr = {hwnd, static_cast<UINT_PTR>(v.id), LVN_KEYDOWN};
      kd.wVKey = static_cast<WORD>(wp);
      // The parent hears of the key before the list acts on it, and also when the list is empty.
      if (HWND parent = GetParent(hwnd)) SendMessageA(parent, WM_NOTIFY, kd.hdr.idFrom, reinterpret_cast<LPARAM>(&kd));
      if (n == 0) return true;
      // With no row selected, focus is -1 and both arrows lead to row 0.
      if (wp == VK_UP || wp == VK_DOWN) click_row(own, hwnd, std::clamp(focus + (wp == VK_UP ? -1 : 1), 0, n - 1));
      else if (wp == VK_SPACE && (v.ctl.ex_style & LVS_EX_CHECKBOXES)) toggle_check(own, hwnd, focus);
      else if (wp == VK_RETURN && focus >= 0) notify_activate(hwnd, NM_DBLCLK, focus, 0, POINT{0, 0});
      else return false;
      return true;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return false;
    default: return false;
  }
}

}  // namespace

// The result counts only when *taken comes back true. Kinds other than list box and combo box are
// treated as a list view.
LRESULT screen_list(ControlClass kind, WNDPROC own, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* taken) {
  LRESULT result = 0;
  switch (kind) {
    case ControlClass::ListBox: *taken = listbox_message(hwnd, msg, wp, lp, &result); break;
    case ControlClass::ComboBox: *taken = combo_message(own, hwnd, msg, wp, lp, &result); break;
    default: *taken = list_view_message(own, hwnd, msg, wp, lp, &result); break;
  }
  return result;
}

}  // namespace plat::win

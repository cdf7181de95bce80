// The controls on the design surface: their windows, dragging and sizing
// with the mouse, their context menu and the two property dialogs.
#include <cstdlib>

#include "designer.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace dlgbuild {
namespace {

// Cursor resources of the designer.
constexpr int kCursorMove = 135, kCursorHover = 136, kCursorRefused = 137, kCursorVertical = 138, kCursorHorizontal = 139;

HINSTANCE resources() { return plat::res::instance("dlgbuild"); }

// Mouse messages carry coordinates relative to the control, so its rectangle is shifted to the
// origin before border_zone compares them: {20, 30, 120, 60} becomes {0, 0, 100, 30}.
RECT client_rect_of(const DesignControl& c) { return RECT{0, 0, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top}; }

// Changes the stored rectangle and the window together, so the two cannot drift apart. MoveWindow
// takes a width and a height, not a second corner.
void place(DesignControl& c, const RECT& r) {
  c.rect = r;
  MoveWindow(c.window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void set_button_state(const DesignControl& c) {
  // CheckDlgButton finds the button by its child id on the surface, so c.number must be the id
  // that create_control_window gave the window.
  if (c.kind == Kind::CheckBox || c.kind == Kind::RadioButton)
    CheckDlgButton(designer().surface, c.number, c.checked ? BST_CHECKED : BST_UNCHECKED);
}

// Settles for the whole drag whether it sizes or moves: a press within a border zone sizes, one
// further in moves. Exactly one of the two flags is set, and mouse_move acts on them until the
// button is released.
void mouse_down(DesignControl& c, LPARAM l) {
  c.grid = designer().state.grid;
  const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  designer().drag.zone = border_zone(client_rect_of(c), x, y);
  designer().drag.resizing = designer().drag.zone != 0;
  designer().drag.moving = !designer().drag.resizing;
  // Even zones are the top and bottom edges, odd ones the left and right.
  designer().cursor = designer().drag.resizing ? (designer().drag.zone % 2 == 0 ? kCursorVertical : kCursorHorizontal) : kCursorMove;
  // The anchor is relative to the control. In a move the window follows the pointer, so the anchor
  // stays valid and dx, dy measure just the distance not yet covered.
  designer().drag.anchor = POINT{x, y};
}

void mouse_move(DesignControl& c, LPARAM l) {
  Designer& d = designer();
  const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  const int dx = x - designer().drag.anchor.x, dy = y - designer().drag.anchor.y;
  c.grid = d.state.grid;
  if (designer().drag.resizing) {
    RECT r = c.rect;
    switch (designer().drag.zone) {
      case 1: r.left += dx; break;
      case 2: r.top += dy; break;
      case 3: r.right += dx; break;
      default: r.bottom += dy; break;
    }
    // Pulling the right or bottom edge leaves the control's origin in place, so the anchor has to
    // follow the pointer or the same distance would be added again. With grid 10, right edge 110
    // and anchor 99, pointer 103 gives 114, snapped to 110, and anchor 100; pointer 106 then gives
    // 116, snapped to 120.
    if (designer().drag.zone >= 3) designer().drag.anchor = POINT{snap(x, c.grid), snap(y, c.grid)};
    // Snapping comes before the test, so the rectangle tested is the one placed. A refused one
    // leaves the control at its last accepted size.
    r = snap(r, c.grid);
    if (allowed(r, c.grid, d.design.client_width, d.design.client_height)) place(c, r);
  } else if (designer().drag.moving) {
    // The edges snap one by one; a size that is a multiple of the grid survives the move, because
    // opposite edges then have the same remainder.
    const RECT r = snap(RECT{c.rect.left + dx, c.rect.top + dy, c.rect.right + dx, c.rect.bottom + dy}, c.grid);
    if (allowed(r, c.grid, d.design.client_width, d.design.client_height)) {
      place(c, r);
      d.cursor = kCursorMove;
    } else {
      // The control waits at its last accepted place and the drag goes on, so it follows again
      // once the pointer is back in the allowed area.
      d.cursor = kCursorRefused;
    }
  } else {
    // Without a drag this is the same test as in mouse_down, so the cursor announces what a press
    // here would do.
    const int zone = border_zone(client_rect_of(c), x, y);
    d.cursor = zone == 0 ? kCursorHover : zone % 2 == 0 ? kCursorVertical : kCursorHorizontal;
  }
}

void control_menu(DesignControl& c) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 0x10000, "Изменить атрибуты элемента");  // command 0, kept apart from "dismissed"
  AppendMenuA(menu, MF_SEPARATOR, 2, nullptr);
  AppendMenuA(menu, MF_STRING, 1, "Удалить элемент");
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, c.rect.left, c.rect.top, 0, c.window, nullptr);
  DestroyMenu(menu);
  if (chosen == 0x10000) {
    // Marks the symbol as the control's own: accept_properties then lets it stay unchanged instead
    // of refusing it as a duplicate, and takes the old one out of the registry when it changes.
    c.is_new = false;
    apply_properties(c);
  } else if (chosen == 1) {
    // Frees the identifier, so another control may take it.
    designer().state.ids.remove(c.symbol);
    DestroyWindow(c.window);
    if (c.tooltip) DestroyWindow(c.tooltip);
    // The entry stays in its vector, which keeps c and pointers to its neighbours valid;
    // control_of and control_named pass over entries without a window.
    c.window = c.tooltip = nullptr;  // dropped from the list at the next save
  }
}

// ---- Control properties -------------------------------------------------------

constexpr int kCaption = 1018, kSymbol = 1002, kX = 1014, kY = 1013, kDx = 1005, kDy = 1004;
// Together with kCaption, 1018, these ids follow the bits of property_mask in order; the loop in
// property_proc depends on that.
constexpr int kEnabled = 1015, kChecked = 1016, kSelected = 1017;

// Carries values into the property dialog and back. It lives on the stack of apply_properties,
// which works because the dialog is modal; p is overwritten only when the entries are accepted.
struct PropertyDialog {
  Properties p;
  int mask = 15;
  int grid = 0;
  bool is_new = true;
  std::string opened_symbol;
};

// Reads up to 1023 characters and cuts off the rest; the zeroed buffer yields an empty string when
// nothing is read.
std::string item_text(HWND dlg, int id) {
  char buf[1024] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

// The PropertyDialog arrives with WM_INITDIALOG and is kept in the dialog's user slot for later
// messages. Until then the slot is null, which is why commands are checked for it.
INT_PTR property_proc(HWND dlg, UINT m, WPARAM w, LPARAM l) {
  auto* pd = reinterpret_cast<PropertyDialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
  if (m == WM_INITDIALOG) {
    pd = reinterpret_cast<PropertyDialog*>(l);
    SetWindowLongPtrA(dlg, DWLP_USER, l);
    SetDlgItemTextA(dlg, kCaption, pd->p.caption.c_str());
    SetDlgItemTextA(dlg, kSymbol, pd->p.symbol.c_str());
    SetDlgItemInt(dlg, kX, UINT(pd->p.x), TRUE);
    SetDlgItemInt(dlg, kY, UINT(pd->p.y), TRUE);
    SetDlgItemInt(dlg, kDx, UINT(pd->p.dx), TRUE);
    SetDlgItemInt(dlg, kDy, UINT(pd->p.dy), TRUE);
    CheckDlgButton(dlg, kChecked, pd->p.checked ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, kSelected, pd->p.selected ? BST_CHECKED : BST_UNCHECKED);
    // Bit i enables control 1015 + i. A radio button has mask 13, binary 1101: enabled, selected
    // and caption can be edited, and 1016, the check box state, is greyed.
    for (int i = 0; i < 4; ++i) EnableWindow(GetDlgItem(dlg, 1015 + i), (pd->mask >> i) & 1);
    CheckDlgButton(dlg, kEnabled, BST_CHECKED);
    return TRUE;
  }
  if (m != WM_COMMAND || !pd) return FALSE;
  if (LOWORD(w) == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
    return TRUE;
  }
  if (LOWORD(w) != IDOK) return FALSE;
  // Entries are gathered in a separate object, so a refusal leaves pd->p alone. A number field
  // that cannot be read counts as 0, and a width or height of 0 then fails the size check.
  Properties p;
  p.caption = item_text(dlg, kCaption);
  p.symbol = item_text(dlg, kSymbol);
  p.x = int(GetDlgItemInt(dlg, kX, nullptr, TRUE));
  p.y = int(GetDlgItemInt(dlg, kY, nullptr, TRUE));
  p.dx = int(GetDlgItemInt(dlg, kDx, nullptr, TRUE));
  p.dy = int(GetDlgItemInt(dlg, kDy, nullptr, TRUE));
  p.enabled = IsDlgButtonChecked(dlg, kEnabled) == BST_CHECKED;
  p.checked = IsDlgButtonChecked(dlg, kChecked) == BST_CHECKED;
  p.selected = IsDlgButtonChecked(dlg, kSelected) == BST_CHECKED;
  // Acceptance already changes the identifier registry, so no further check that could refuse may
  // follow it.
  const std::optional<std::string> refused =
      accept_properties(p, pd->opened_symbol, pd->is_new, pd->grid, designer().state.ids);
  if (refused) {
    // The comparison needs the exact wording used in accept_properties; change both together. A
    // duplicate symbol is put back to the opened one, while other refusals leave the entries as
    // typed.
    if (*refused == "Элемент с таким идентификатором уже существует") SetDlgItemTextA(dlg, kSymbol, pd->opened_symbol.c_str());
    MessageBoxA(dlg, refused->c_str(), "Ошибка", MB_OK | MB_ICONHAND);
    return TRUE;  // stays open for the correction
  }
  pd->p = p;
  EndDialog(dlg, IDOK);
  return TRUE;
}

// ---- Dialog properties ----------------------------------------------------------

struct SurfaceDialog {
  std::string caption, symbol;
  int width = 0, height = 0;
};

INT_PTR surface_dialog_proc(HWND dlg, UINT m, WPARAM w, LPARAM l) {
  auto* sd = reinterpret_cast<SurfaceDialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
  if (m == WM_INITDIALOG) {
    sd = reinterpret_cast<SurfaceDialog*>(l);
    SetWindowLongPtrA(dlg, DWLP_USER, l);
    SetDlgItemTextA(dlg, kCaption, sd->caption.c_str());
    SetDlgItemTextA(dlg, kSymbol, sd->symbol.c_str());
    SetDlgItemInt(dlg, kDx, UINT(sd->width), TRUE);
    SetDlgItemInt(dlg, kDy, UINT(sd->height), TRUE);
    // The size is for display; OK reads back just the caption and the symbol.
    EnableWindow(GetDlgItem(dlg, kDx), FALSE);
    EnableWindow(GetDlgItem(dlg, kDy), FALSE);
    return TRUE;
  }
  if (m != WM_COMMAND || !sd) return FALSE;
  if (LOWORD(w) == IDOK) {
    sd->caption = item_text(dlg, kCaption);
    sd->symbol = item_text(dlg, kSymbol);
  }
  if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
    EndDialog(dlg, LOWORD(w));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// A null handle gets a new tooltip window, stored through the reference. Passing the same handle
// again adds further tools to that window, as the toolbox does for its buttons.
void set_tool_tip(HWND& tooltip, HWND owner, HWND tool, const std::string& text) {
  if (!tooltip) tooltip = CreateWindowExA(0, TOOLTIPS_CLASS, "", 0, 0, 0, 0, 0, owner, nullptr, nullptr, nullptr);
  if (!tooltip) return;
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  // The tool is identified by its window handle, and the tooltip watches that window's mouse
  // messages itself, so no procedure has to relay them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = owner;
  ti.uId = reinterpret_cast<UINT_PTR>(tool);
  // Removing the tool's earlier entry first makes a repeated call replace the text instead of
  // adding a second entry.
  SendMessageA(tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  ti.lpszText = const_cast<char*>(text.c_str());
  SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageA(tooltip, TTM_ACTIVATE, TRUE, 0);
}

// The pointer leads into a vector of the design, so it holds only until that list grows or is
// purged. A control still being drawn is not listed yet and gives null.
DesignControl* control_of(HWND window) {
  if (!window) return nullptr;
  for (auto& list : designer().design.lists)
    for (DesignControl& c : list)
      if (c.window == window) return &c;
  return nullptr;
}

DesignControl* control_named(const std::string& symbol) {
  for (auto& list : designer().design.lists)
    for (DesignControl& c : list)
      if (c.window && c.symbol == symbol) return &c;
  return nullptr;
}

void create_control_window(DesignControl& c) {
  Designer& d = designer();
  const KindInfo& info = kind_info(c.kind);
  c.window = CreateWindowExA(0, info.window_class, c.caption.c_str(), WS_CHILD | WS_VISIBLE | info.style, c.rect.left,
                             c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, d.surface,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(c.number)), nullptr, nullptr);
  // The window stays null, the same state that marks a deleted control.
  if (!c.window) return;
  // The control's own mouse handling goes in front of its class's.
  const LONG_PTR old = SetWindowLongPtrA(c.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control_proc));
  // The class's own procedure is kept in the window's user data, where control_proc finds it to
  // pass messages on.
  SetWindowLongPtrA(c.window, GWLP_USERDATA, old);
  c.tooltip = nullptr;
  set_tool_tip(c.tooltip, d.surface, c.window, c.symbol);
  if (c.kind != Kind::StaticText && c.kind != Kind::GroupBox) EnableWindow(c.window, c.enabled);
  set_button_state(c);
}

// Mouse messages of listed controls are consumed here, so a designed button is dragged rather than
// clicked. Everything else, and all messages of a control not yet listed, goes to the class's
// procedure.
LRESULT control_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  const auto base = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_USERDATA));
  DesignControl* c = control_of(h);
  if (c) {
    switch (m) {
      case WM_LBUTTONDOWN: mouse_down(*c, l); return 0;
      case WM_MOUSEMOVE: mouse_move(*c, l); return 0;
      case WM_LBUTTONUP:
        if (designer().drag.moving || designer().drag.resizing) {
          designer().drag.moving = designer().drag.resizing = false;
          RECT r;
          GetWindowRect(h, &r);
          // GetWindowRect answers in screen coordinates while c->rect is relative to the surface's
          // client area, so both corners are converted.
          POINT tl{r.left, r.top}, br{r.right, r.bottom};
          ScreenToClient(designer().surface, &tl);
          ScreenToClient(designer().surface, &br);
          c->rect = RECT{tl.x, tl.y, br.x, br.y};
        }
        return 0;
      case WM_LBUTTONDBLCLK: return 0;
      case WM_RBUTTONDOWN: control_menu(*c); return 0;
      default: break;
    }
  }
  return base ? CallWindowProcA(base, h, m, w, l) : DefWindowProcA(h, m, w, l);
}

// Serves new and existing controls alike and needs the window to exist already. On OK the entries
// go to the control, its window and its tooltip; on cancel nothing changes but the order of the
// rectangle's corners.
bool apply_properties(DesignControl& c) {
  Designer& d = designer();
  // A band drawn up or to the left has its corners swapped; this makes the width and height shown
  // in the dialog positive.
  c.rect = normalized(c.rect);
  PropertyDialog pd;
  pd.mask = kind_info(c.kind).property_mask;
  pd.grid = d.state.grid;
  pd.is_new = c.is_new;
  pd.opened_symbol = c.symbol;
  pd.p.caption = c.caption;
  pd.p.symbol = c.symbol;
  pd.p.x = c.rect.left;
  pd.p.y = c.rect.top;
  pd.p.dx = c.rect.right - c.rect.left;
  pd.p.dy = c.rect.bottom - c.rect.top;
  const bool state = IsDlgButtonChecked(d.surface, c.number) == BST_CHECKED;
  pd.p.checked = c.kind == Kind::CheckBox && state;
  pd.p.selected = c.kind == Kind::RadioButton && state;
  if (DialogBoxParamA(resources(), "133", d.main, property_proc, reinterpret_cast<LPARAM>(&pd)) != IDOK) return false;
  c.caption = pd.p.caption;
  c.symbol = pd.p.symbol;
  c.grid = d.state.grid;
  // Typed values are snapped as edges, not as sizes: with grid 10, x 23 and dx 50 give edges 23
  // and 73, placed at 20 and 70.
  place(c, snap(RECT{pd.p.x, pd.p.y, pd.p.x + pd.p.dx, pd.p.y + pd.p.dy}, c.grid));
  SetWindowTextA(c.window, c.caption.c_str());
  set_tool_tip(c.tooltip, d.surface, c.window, c.symbol);
  switch (c.kind) {
    case Kind::PushButton:
      c.enabled = pd.p.enabled;
      EnableWindow(c.window, c.enabled);
      break;
    case Kind::EditText:
      c.enabled = pd.p.enabled;
      if (!c.is_new) EnableWindow(c.window, c.enabled);
      break;
    case Kind::CheckBox: c.checked = pd.p.checked; break;
    case Kind::RadioButton: c.checked = pd.p.selected; break;
    default: break;
  }
  set_button_state(c);
  return true;
}

void dialog_properties() {
  Designer& d = designer();
  SurfaceDialog sd;
  sd.caption = d.design.caption;
  sd.symbol = d.design.symbol;
  RECT outer;
  GetWindowRect(d.surface, &outer);
  // This is the outer size with frame and caption bar, unlike the client size kept in the design.
  sd.width = outer.right - outer.left;
  sd.height = outer.bottom - outer.top;
  if (DialogBoxParamA(resources(), "132", d.main, surface_dialog_proc, reinterpret_cast<LPARAM>(&sd)) != IDOK) return;
  d.design.caption = sd.caption;
  d.design.symbol = sd.symbol;
  SetWindowTextA(d.surface, sd.caption.c_str());
}

}  // namespace dlgbuild

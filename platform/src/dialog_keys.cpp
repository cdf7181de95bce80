// The keyboard of a dialog on the screen: Tab and Shift+Tab move between
// the controls, Ctrl+Tab and Ctrl+PgDn (Ctrl+Shift+Tab, Ctrl+PgUp) turn
// the pages of a tab dialog, Enter presses the default button, Esc Cancel, the arrow
// keys move within a group of radio buttons, Space presses a focused
// button; a control that wants a key (WM_GETDLGCODE) keeps it.
#include <algorithm>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/window_input.h"
#include "window_impl.h"

namespace plat::win {
namespace {

struct Child {
  HWND hwnd;
  DWORD style;
  std::string cls;
};

bool iequal(const std::string& a, const char* b) {
  const std::string t(b);
  return a.size() == t.size() && std::equal(a.begin(), a.end(), t.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// The controls of a dialog a person can reach with Tab, in order; the
// pages of a tab dialog (control parents) are entered.
void reachable(HWND parent, std::vector<Child>& out) {
  std::vector<HWND> children;
  with(parent, [&](Window& w) { children = w.children; });
  for (HWND c : children) {
    Child ch{c, 0, {}};
    DWORD ex = 0;
    bool ok = with(c, [&](Window& w) {
      ch.style = w.style;
      ch.cls = w.class_name;
      ex = w.ex_style;
    });
    if (!ok || !IsWindowVisible(c) || !IsWindowEnabled(c)) continue;
    if (ex & WS_EX_CONTROLPARENT) {
      reachable(c, out);
      continue;
    }
    if (iequal(ch.cls, WC_STATIC) || iequal(ch.cls, PROGRESS_CLASS) || iequal(ch.cls, UPDOWN_CLASS)) continue;
    if (iequal(ch.cls, WC_BUTTON) && (ch.style & BS_TYPEMASK) == BS_GROUPBOX) continue;
    out.push_back(ch);
  }
}

bool is_radio(const Child& c) {
  const DWORD t = c.style & BS_TYPEMASK;
  return iequal(c.cls, WC_BUTTON) && (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON);
}

HWND default_button(HWND dlg) {
  std::vector<Child> all;
  reachable(dlg, all);
  for (const Child& c : all)
    if (iequal(c.cls, WC_BUTTON) && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c.hwnd;
  return GetDlgItem(dlg, IDOK);
}

void press(HWND dlg, int id, HWND button) {
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void move_focus(HWND dlg, HWND from, bool back) {
  std::vector<Child> all;
  reachable(dlg, all);
  if (all.empty()) return;
  auto it = std::find_if(all.begin(), all.end(), [&](const Child& c) { return c.hwnd == from; });
  size_t i = it == all.end() ? (back ? all.size() - 1 : 0) : static_cast<size_t>(it - all.begin());
  if (it != all.end()) i = back ? (i + all.size() - 1) % all.size() : (i + 1) % all.size();
  // A group of radio buttons is one stop: its checked button.
  if (is_radio(all[i]))
    for (size_t k = i; k < all.size() && is_radio(all[k]); ++k)
      if (SendMessageA(all[k].hwnd, BM_GETCHECK, 0, 0)) i = k;
  SetFocus(all[i].hwnd);
}

void move_in_group(HWND from, bool back) {
  std::vector<Child> all;
  reachable(GetParent(from), all);
  auto it = std::find_if(all.begin(), all.end(), [&](const Child& c) { return c.hwnd == from; });
  if (it == all.end()) return;
  auto next = back ? (it == all.begin() ? all.end() : it - 1) : it + 1;
  if (next == all.end() || !is_radio(*next)) return;
  SetFocus(next->hwnd);
  SendMessageA(next->hwnd, BM_CLICK, 0, 0);
}

// Ctrl+Tab and Ctrl+PgDn show the next page of the dialog's tab control,
// Ctrl+Shift+Tab and Ctrl+PgUp the one before, wherever the focus is (on a
// page, the tab control is the page's sibling).
bool turn_page(HWND dlg, bool back) {
  std::vector<HWND> children;
  for (HWND d = dlg; d && children.empty(); d = GetParent(d)) {
    with(d, [&](Window& w) { children = w.children; });
    bool has_tab = false;
    for (HWND c : children) {
      std::string cls;
      with(c, [&](Window& w) { cls = w.class_name; });
      has_tab = has_tab || iequal(cls, WC_TABCONTROL);
    }
    if (!has_tab) children.clear();
  }
  for (HWND c : children) {
    std::string cls;
    with(c, [&](Window& w) { cls = w.class_name; });
    if (!iequal(cls, WC_TABCONTROL) || !IsWindowVisible(c) || !IsWindowEnabled(c)) continue;
    const int count = static_cast<int>(SendMessageA(c, TCM_GETITEMCOUNT, 0, 0));
    if (count < 2) return true;
    const int at = static_cast<int>(SendMessageA(c, TCM_GETCURSEL, 0, 0));
    const int page = back ? (at + count - 1) % count : (at + 1) % count;
    if (notify_parent(c, TCN_SELCHANGING)) return true;  // the dialog keeps its page
    SendMessageA(c, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
    notify_parent(c, TCN_SELCHANGE);
    return true;
  }
  return false;
}

}  // namespace

bool dialog_navigation(HWND dlg, const MSG& m) {
  if (m.message != WM_KEYDOWN && m.message != WM_CHAR) return false;
  HWND focus = GetFocus();
  if (focus && focus != dlg && !IsChild(dlg, focus)) focus = nullptr;
  const LRESULT wants = focus ? SendMessageA(focus, WM_GETDLGCODE, m.wParam, reinterpret_cast<LPARAM>(&m)) : 0;
  const int key = static_cast<int>(m.wParam);
  if (m.message == WM_CHAR) {
    // Tab, Enter and Esc have done their work as keys.
    return (key == '\t' && !(wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) ||
           ((key == '\r' || key == 27) && !(wants & DLGC_WANTALLKEYS));
  }
  if (wants & DLGC_WANTALLKEYS) return key == VK_ESCAPE ? (press(dlg, IDCANCEL, GetDlgItem(dlg, IDCANCEL)), true) : false;
  if (GetKeyState(VK_CONTROL) < 0 && (key == VK_TAB || key == VK_NEXT || key == VK_PRIOR) &&
      turn_page(dlg, key == VK_PRIOR || (key == VK_TAB && GetKeyState(VK_SHIFT) < 0)))
    return true;
  switch (key) {
    case VK_TAB:
      if (wants & DLGC_WANTTAB) return false;
      move_focus(dlg, focus, GetKeyState(VK_SHIFT) < 0);
      return true;
    case VK_RETURN: {
      HWND button = (focus && (wants & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) ? focus : default_button(dlg);
      const int id = button ? GetDlgCtrlID(button) : IDOK;
      if (!button || IsWindowEnabled(button)) press(dlg, id, button);
      return true;
    }
    case VK_ESCAPE: press(dlg, IDCANCEL, GetDlgItem(dlg, IDCANCEL)); return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (wants & DLGC_WANTARROWS) return false;
      if (focus && (wants & DLGC_RADIOBUTTON)) move_in_group(focus, key == VK_LEFT || key == VK_UP);
      else move_focus(dlg, focus, key == VK_LEFT || key == VK_UP);
      return true;
    default: return false;
  }
}

}  // namespace plat::win

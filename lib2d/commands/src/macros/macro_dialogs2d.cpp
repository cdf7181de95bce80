// Dialogs a script builds while it runs: fields, buttons, pictures, group
// boxes and lists described one by one, shown modally in the empty dialog
// "EMPTYBOX", whose controls are made from the description, and read back.
#include <cstdio>
#include <string>
#include <vector>

#include "base/dialog_framework.h"
#include "base/messages.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "lib2d/macros2d.h"
#include "lib2d/param2d.h"
#include "macro_args2d.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi_text.h"
#include "platform/window.h"
#include "platform/window_input.h"

using namespace zor2d::macro;

namespace {

// Styles of the layer's controls by their Win32 values.
constexpr DWORD kAutoScroll = 0x0080;      // ES_AUTOHSCROLL
constexpr DWORD kClientEdge = 0x0200;      // WS_EX_CLIENTEDGE
constexpr DWORD kDropDownList = 0x0003;    // CBS_DROPDOWNLIST
constexpr DWORD kAlwaysScroll = 0x0800;    // CBS_DISABLENOSCROLL
constexpr DWORD kRightAligned = 0x0002;    // SS_RIGHT
constexpr int kNotANumber = 763;
constexpr int kFirstId = 10;

enum ItemKind { kReal = 1, kInt = 2, kText = 3, kButton = 4, kPicture = 5, kGroup = 6, kList = 7 };

struct DialogItem2D {
  int kind = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int id = 0;
  std::string label;
  int flags = 0;
  int fourth = 0;       // no-initial-value flag, button code or list selection
  int number = 0;       // an integer field's value
  std::string text;     // a string field's text, a list's entries, a picture's bitmap name
  std::string library;  // a picture's library
  double real = 0;
};

struct RunDialog2D {
  std::vector<DialogItem2D> items;
  int next_id = kFirstId;
  std::string title;
  int x = -1, y = -1, width = 0, height = 0;
  int result = 0;
};
RunDialog2D& D() {
  static RunDialog2D d;
  return d;
}

std::string text_or_empty(const char* t) { return t ? t : ""; }

// An item of the kind from the arguments label, x, y, width, height.
DialogItem2D placed_item(void** a, int kind) {
  DialogItem2D item;
  item.kind = kind, item.label = text_or_empty(text_at(a, 0));
  item.x = int_at(a, 1), item.y = int_at(a, 2), item.width = int_at(a, 3), item.height = int_at(a, 4);
  return item;
}

int add_item(void** a, int index_arg, DialogItem2D item) {
  D().items.push_back(std::move(item));
  int_at(a, index_arg) = static_cast<int>(D().items.size()) - 1;
  return 1;
}

DialogItem2D& item_of(int index, int kind) {
  if (index < 0 || index >= static_cast<int>(D().items.size()) || D().items[static_cast<size_t>(index)].kind != kind)
    ErrMes(kRange);
  return D().items[static_cast<size_t>(index)];
}

HWND child(HWND dlg, const char* cls, const char* text, DWORD style, DWORD ex, int x, int y, int w, int h, int id) {
  return CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

// A field's or list's label: right-aligned, its right edge half an average
// character left of the item, 3 pixels lower.
void add_label(HWND dlg, const DialogItem2D& item) {
  if (item.label.empty()) return;
  HDC dc = GetDC(dlg);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, item.label.c_str(), static_cast<int>(item.label.size()), &size);
  ReleaseDC(dlg, dc);
  const int half = LOWORD(GetDialogBaseUnits()) / 2;
  child(dlg, "static", item.label.c_str(), kRightAligned, 0, item.x - half - size.cx, item.y + 3, size.cx, size.cy, -1);
}

void build_control(HWND dlg, DialogItem2D& item) {
  item.id = D().next_id++;
  HWND c = nullptr;
  switch (item.kind) {
    case kReal:
    case kInt:
    case kText: {
      c = child(dlg, "edit", "", WS_BORDER | WS_TABSTOP | kAutoScroll, kClientEdge, item.x, item.y, item.width,
                item.height, item.id);
      add_label(dlg, item);
      char value[260] = {};
      if (item.kind == kInt) std::snprintf(value, sizeof value, "%d", item.number);
      if (item.kind == kReal) std::snprintf(value, sizeof value, "%lg", item.real);
      if (item.kind == kText) std::snprintf(value, sizeof value, "%s", item.text.c_str());
      if (!item.fourth) SetWindowTextA(c, value);
      break;
    }
    case kButton:
      c = child(dlg, "button", item.label.c_str(), WS_TABSTOP | BS_PUSHBUTTON, 0, item.x, item.y, item.width,
                item.height, item.id);
      break;
    case kPicture:
      // The libraries of bitmaps a picture names are not part of this
      // system: the picture's place stays empty.
      c = child(dlg, "static", "", SS_BITMAP, 0, item.x, item.y, 0, 0, item.id);
      break;
    case kGroup:
      c = child(dlg, "button", item.label.c_str(), BS_GROUPBOX, 0, item.x, item.y, item.width, item.height, item.id);
      break;
    case kList: {
      c = child(dlg, "combobox", "", kDropDownList | WS_VSCROLL | WS_TABSTOP | kAlwaysScroll, 0, item.x, item.y,
                item.width, item.height, item.id);
      size_t at = 0;
      while (at <= item.text.size()) {
        size_t end = item.text.find('\r', at);
        if (end == std::string::npos) end = item.text.size();
        const std::string entry = item.text.substr(at, std::min<size_t>(end - at, 255));
        SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        at = end + 1;
      }
      SendMessageA(c, CB_SETCURSEL, static_cast<WPARAM>(item.fourth), 0);
      add_label(dlg, item);
      break;
    }
    default: break;
  }
  if (c && (item.flags & 1)) EnableWindow(c, FALSE);
}

// The values back from the controls, in item order; false at the first
// field that does not hold a number (shown, focused).
bool read_values(HWND dlg) {
  for (DialogItem2D& item : D().items) {
    char text[256] = {};
    if (item.kind == kInt || item.kind == kReal) {
      GetDlgItemTextA(dlg, item.id, text, 256);
      double v = 0;
      if (EvalCalcExpression(text, &v) <= 0) {
        zor_error_message_wnd(dlg, kNotANumber);
        SetFocus(GetDlgItem(dlg, item.id));
        return false;
      }
      char shown[64];
      if (item.kind == kInt) {
        std::snprintf(shown, sizeof shown, "%d", static_cast<int>(v));
        std::sscanf(shown, "%d", &item.number);
      } else {
        std::snprintf(shown, sizeof shown, "%lg", v);
        std::sscanf(shown, "%lg", &item.real);
      }
      SetDlgItemTextA(dlg, item.id, shown);
    } else if (item.kind == kText) {
      GetDlgItemTextA(dlg, item.id, text, 255);
      item.text = text;
    } else if (item.kind == kList) {
      item.fourth = static_cast<int>(SendDlgItemMessageA(dlg, item.id, CB_GETCURSEL, 0, 0));
    }
  }
  return true;
}

void close_with(HWND dlg, int result, bool read) {
  D().result = result;
  if (read && !read_values(dlg)) return;
  EndDialog(dlg, result);
}

INT_PTR dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      RECT r{};
      GetWindowRect(dlg, &r);
      MoveWindow(dlg, r.left, r.top, D().width, D().height, FALSE);
      SetDialogOrigin(dlg, D().x, D().y, D().x == -1 ? 1 : 0);
      SetWindowTextA(dlg, D().title.c_str());
      for (DialogItem2D& item : D().items) build_control(dlg, item);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == IDOK) {
        close_with(dlg, 1, true);
        return TRUE;
      }
      if (id == IDCANCEL) {
        close_with(dlg, 0, false);
        return TRUE;
      }
      for (const DialogItem2D& item : D().items)
        if (item.kind == kButton && item.id == id) {
          close_with(dlg, item.fourth, item.fourth >= 1);
          return TRUE;
        }
      return FALSE;
    }
    case WM_DESTROY:
      GetDialogOrigin(dlg, &D().x, &D().y);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

namespace zor2d {

void ResetMacroDialog2D() { D() = RunDialog2D{}; }

}  // namespace zor2d

ZOR2D_MACRO_FN(dlg_set_int) {
  DialogItem2D item = placed_item(a, kInt);
  item.number = int_at(a, 5), item.fourth = int_at(a, 6);
  return add_item(a, 7, std::move(item));
}

ZOR2D_MACRO_FN(dlg_set_real) {
  DialogItem2D item = placed_item(a, kReal);
  item.real = real_at(a, 5), item.fourth = int_at(a, 6);
  return add_item(a, 7, std::move(item));
}

ZOR2D_MACRO_FN(dlg_set_str) {
  DialogItem2D item = placed_item(a, kText);
  item.text = text_or_empty(text_at(a, 5)), item.fourth = int_at(a, 6);
  return add_item(a, 7, std::move(item));
}

ZOR2D_MACRO_FN(dlg_button) {
  DialogItem2D item = placed_item(a, kButton);
  item.fourth = int_at(a, 5);
  return add_item(a, 6, std::move(item));
}

ZOR2D_MACRO_FN(dlg_picbmp) {
  DialogItem2D item;
  item.kind = kPicture, item.x = int_at(a, 0), item.y = int_at(a, 1);
  item.library = text_or_empty(text_at(a, 2)), item.text = text_or_empty(text_at(a, 3));
  return add_item(a, 4, std::move(item));
}

ZOR2D_MACRO_FN(dlg_box) {
  DialogItem2D item = placed_item(a, kGroup);
  return add_item(a, 5, std::move(item));
}

ZOR2D_MACRO_FN(dlg_list) {
  const ZslArray* entries = array_at(a, 1);
  int count = std::min(int_at(a, 2), entries->count);
  if (count < 1) ErrMes(kRange);
  DialogItem2D item;
  item.kind = kList, item.label = text_or_empty(text_at(a, 0));
  for (int i = 0; i < count; ++i) {
    if (i) item.text += '\r';
    const ZslValue& v = entries->elements[i];
    if ((v.type & ZSL_TYPE_MASK) == ZSL_STRING && v.v.s) item.text += v.v.s;
  }
  item.fourth = int_at(a, 3);
  item.x = int_at(a, 4), item.y = int_at(a, 5), item.width = int_at(a, 6), item.height = int_at(a, 7);
  return add_item(a, 8, std::move(item));
}

ZOR2D_MACRO_FN(dlg_set_int_val) {
  item_of(int_at(a, 0), kInt).number = int_at(a, 1);
  return 1;
}
ZOR2D_MACRO_FN(dlg_set_real_val) {
  item_of(int_at(a, 0), kReal).real = real_at(a, 1);
  return 1;
}
ZOR2D_MACRO_FN(dlg_set_str_val) {
  item_of(int_at(a, 0), kText).text = text_or_empty(text_at(a, 1));
  return 1;
}
ZOR2D_MACRO_FN(dlg_get_int) {
  int_at(a, 1) = item_of(int_at(a, 0), kInt).number;
  return 1;
}
ZOR2D_MACRO_FN(dlg_get_real) {
  real_at(a, 1) = item_of(int_at(a, 0), kReal).real;
  return 1;
}
ZOR2D_MACRO_FN(dlg_get_str) {
  set_text(a, 1, item_of(int_at(a, 0), kText).text.c_str());
  return 1;
}
ZOR2D_MACRO_FN(dlg_get_list) {
  int_at(a, 1) = item_of(int_at(a, 0), kList).fourth;
  return 1;
}

ZOR2D_MACRO_FN(dlg_ctl_gray) {
  const int index = int_at(a, 0);
  if (index < 0 || index >= static_cast<int>(D().items.size())) return 1;
  int& flags = D().items[static_cast<size_t>(index)].flags;
  flags = int_at(a, 1) ? (flags | 1) : (flags & ~1);
  return 1;
}

ZOR2D_MACRO_FN(dlg_ctl_pos) {
  const int index = int_at(a, 0);
  if (index < 0 || index >= static_cast<int>(D().items.size())) return 1;
  D().items[static_cast<size_t>(index)].x = int_at(a, 1);
  D().items[static_cast<size_t>(index)].y = int_at(a, 2);
  return 1;
}

ZOR2D_MACRO_FN(dlg_show) {
  RunDialog2D& d = D();
  d.title = text_or_empty(text_at(a, 0)).substr(0, 255);
  d.x = int_at(a, 1), d.y = int_at(a, 2), d.width = int_at(a, 3), d.height = int_at(a, 4);
  d.result = 0;
  ZorDialogBox(GetResInstance(), "EMPTYBOX", GethWndGW(), dialog_proc);
  int_at(a, 1) = d.x, int_at(a, 2) = d.y;
  int_at(a, 5) = d.result;
  return 1;
}

ZOR2D_MACRO_FN(dlg_end) {
  (void)a;
  zor2d::ResetMacroDialog2D();
  return 1;
}

// The identifier the next control gets (tests).
int zor2d::NextMacroDialogId2D() { return D().next_id; }

// Dialogs a script builds while it runs: fields, buttons, pictures, group
// boxes and lists added one by one to a table, shown modally in the empty
// dialog "EMPTYBOX" (whose controls are made from the table when it opens)
// and read back after OK or a validating button.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "macro_args3d.h"
#include "macro_rows3d.h"
#include "modelling/macro3d.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi_text.h"
#include "platform/window.h"
#include "platform/window_input.h"
#include "utils/dialog_fields.h"

using namespace zor::macro3d;

namespace {

// Styles of the controls by their Win32 values.
constexpr DWORD kAutoScroll = 0x0080;    // ES_AUTOHSCROLL
constexpr DWORD kClientEdge = 0x0200;    // WS_EX_CLIENTEDGE
constexpr DWORD kDropDownList = 0x0003;  // CBS_DROPDOWNLIST
constexpr DWORD kRightAligned = 0x0002;  // SS_RIGHT
// Control identifiers start above IDOK (1) and IDCANCEL (2), so a script's button cannot be taken
// for either in dialog_proc.
constexpr int kFirstId = 10;
// Characters kept of the title, of each list item and of a text field read back; longer ones are
// cut.
constexpr size_t kTextLimit = 255;

enum Kind { kReal = 1, kInt = 2, kText = 3, kButton = 4, kPicture = 5, kGroup = 6, kList = 7 };

// One row of the table. The window exists only while the dialog is shown, so these values are what
// the script sets beforehand and reads afterwards.
struct Control {
  int kind = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int id = 0;
  std::string caption;
  bool disabled = false;
  int option = 0;       // fields: nonzero starts them empty; button code; list selection
  int number = 0;       // integer field
  double real = 0;      // real field
  std::string text;     // text field, list items joined by CR, picture's bitmap
  std::string library;  // picture's library name (kept, never loaded)
};

// The state shared by the DLG_ built-ins and the dialog procedure. It outlasts DLG_SHOW, so that
// values can be fetched and the same dialog shown again, until a reset replaces it.
struct ScriptDialog {
  std::vector<Control> controls;
  int next_id = kFirstId;
  std::string title;
  int x = -1, y = -1, width = 0, height = 0;
  int result = 0;
};
ScriptDialog& D() {
  static ScriptDialog d;
  return d;
}

std::string text_or_empty(const char* t) { return t ? t : ""; }

// A control of the kind from the arguments caption, x, y, width, height.
Control placed(void** a, int kind) {
  Control c;
  c.kind = kind, c.caption = text_or_empty(text_at(a, 0));
  c.x = int_at(a, 1), c.y = int_at(a, 2), c.width = int_at(a, 3), c.height = int_at(a, 4);
  return c;
}

// Appends the control and hands the script its table position, 0 for the first. That index, not
// the Windows identifier, is what the later calls take.
int add(void** a, int index_arg, Control c) {
  D().controls.push_back(std::move(c));
  int_at(a, index_arg) = static_cast<int>(D().controls.size()) - 1;
  return 1;
}

// The pointer goes into the vector, so it must not be held across an add, which may move the
// elements.
Control* existing(int index) {
  if (index < 0 || index >= static_cast<int>(D().controls.size())) return nullptr;
  return &D().controls[static_cast<size_t>(index)];
}

// Relies on ErrMes not returning: a bad index or another kind ends the run there, before the
// pointer is dereferenced.
Control& of_kind(int index, int kind) {
  Control* c = existing(index);
  if (!c || c->kind != kind) ErrMes(kRange);
  return *c;
}

// Position and size go straight to CreateWindowExA, so they are pixels in the client area, not
// dialog units.
HWND child(HWND dlg, const char* cls, const char* text, DWORD style, DWORD ex, const Control& c, int id) {
  return CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, c.x, c.y, c.width, c.height, dlg,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

// A field's or list's caption: right-aligned, its right edge half an
// average character left of the control, 3 pixels lower.
void add_label(HWND dlg, const Control& c) {
  if (c.caption.empty()) return;
  HDC dc = GetDC(dlg);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, c.caption.c_str(), static_cast<int>(c.caption.size()), &size);
  ReleaseDC(dlg, dc);
  // With base units 8 wide, half is 4: a control at x 100 with a caption 40 wide gets its label at
  // 56, ending at 96.
  const int half = LOWORD(GetDialogBaseUnits()) / 2;
  Control label = c;
  label.x = c.x - half - size.cx, label.y = c.y + 3, label.width = size.cx, label.height = size.cy;
  child(dlg, "static", c.caption.c_str(), kRightAligned, 0, label, -1);
}

void add_list_items(HWND list, const std::string& joined) {
  size_t at = 0;
  // The test is <= so that an empty last item still counts: "A\r" gives "A" and an empty item, and
  // an empty string gives one empty item. Positions in the list thus match the script's array.
  while (at <= joined.size()) {
    size_t end = joined.find('\r', at);
    if (end == std::string::npos) end = joined.size();
    const std::string item = joined.substr(at, std::min(end - at, kTextLimit));
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    at = end + 1;
  }
}

void create_control(HWND dlg, Control& c) {
  // Identifiers are given anew at each opening and keep counting until a reset: three controls get
  // 10 to 12 the first time and 13 to 15 the second.
  c.id = D().next_id++;
  HWND w = nullptr;
  switch (c.kind) {
    case kReal:
    case kInt:
    case kText:
      w = child(dlg, "edit", "", WS_BORDER | WS_TABSTOP | kAutoScroll, kClientEdge, c, c.id);
      add_label(dlg, c);
      // A nonzero option leaves the field empty on screen; the stored value stays in the table.
      if (c.option == 0) {
        if (c.kind == kInt) SetDlgItemIntText(dlg, c.id, c.number);
        if (c.kind == kReal) SetDlgItemDoubleText(dlg, c.id, c.real);
        if (c.kind == kText) SetWindowTextA(w, c.text.c_str());
      }
      break;
    case kButton: w = child(dlg, "button", c.caption.c_str(), WS_TABSTOP | BS_PUSHBUTTON, 0, c, c.id); break;
    case kPicture: {
      // A picture names a bitmap in a library of code; no code is loaded
      // for a script, so its place stays empty.
      Control at = c;
      at.width = at.height = 0;
      child(dlg, "static", "", SS_BITMAP, 0, at, c.id);
      return;
    }
    case kGroup: child(dlg, "button", c.caption.c_str(), BS_GROUPBOX, 0, c, c.id); return;
    case kList:
      w = child(dlg, "combobox", "", kDropDownList | WS_VSCROLL | WS_TABSTOP, 0, c, c.id);
      add_list_items(w, c.text);
      // The selection counts from 0; an index outside the list leaves nothing selected.
      SendMessageA(w, CB_SETCURSEL, static_cast<WPARAM>(c.option), 0);
      add_label(dlg, c);
      break;
    default: return;
  }
  // Pictures and group boxes have returned above, so graying has no effect on them.
  if (w && c.disabled) EnableWindow(w, FALSE);
}

// The values back from the controls in table order, disabled ones too;
// false at the first field that holds no number (message shown there).
bool read_fields(HWND dlg) {
  for (Control& c : D().controls) {
    if (c.kind == kReal && !GetDlgItemDoubleExpr(dlg, c.id, &c.real)) return false;
    if (c.kind == kInt && !GetDlgItemIntExpr(dlg, c.id, &c.number)) return false;
    if (c.kind == kText) {
      char text[kTextLimit + 1] = {};
      GetDlgItemTextA(dlg, c.id, text, static_cast<int>(sizeof text));
      c.text = text;
    }
    // With nothing selected this stores CB_ERR, which is -1.
    if (c.kind == kList) c.option = static_cast<int>(SendDlgItemMessageA(dlg, c.id, CB_GETCURSEL, 0, 0));
  }
  return true;
}

void close_with(HWND dlg, int result, bool read) {
  D().result = result;
  // A field that cannot be read keeps the dialog open for correction; the result set above is then
  // overwritten by whatever closes it later.
  if (read && !read_fields(dlg)) return;
  EndDialog(dlg, result);
}

// Builds the controls when the window opens, and closes it on OK, Cancel or one of the script's
// buttons.
INT_PTR dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      RECT r{};
      GetWindowRect(dlg, &r);
      // Width and height are those of the whole window, frame and title bar included.
      MoveWindow(dlg, r.left, r.top, D().width, D().height, FALSE);
      SetDialogOrigin(dlg, D().x, D().y, D().x == -1 ? 1 : 0);
      SetWindowTextA(dlg, D().title.c_str());
      for (Control& c : D().controls) create_control(dlg, c);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // Enter can send IDOK and Esc sends IDCANCEL even when the dialog has no such buttons.
      if (id == IDOK) {
        close_with(dlg, 1, true);
        return TRUE;
      }
      if (id == IDCANCEL) {
        close_with(dlg, 0, false);
        return TRUE;
      }
      for (const Control& c : D().controls)
        if (c.kind == kButton && c.id == id) {
          // A button with code 1 or more reads the fields first, as OK does; a code of 0 or less
          // closes without reading, so the table keeps its values.
          close_with(dlg, c.option, c.option >= 1);
          return TRUE;
        }
      return FALSE;
    }
    // The window still exists at this message, so its last position can be taken for dlg_show to
    // return.
    case WM_DESTROY: GetDialogOrigin(dlg, &D().x, &D().y); return FALSE;
    default: return FALSE;
  }
}

}  // namespace

extern "C" {

void ResetScriptDialog() { D() = ScriptDialog{}; }
int NextScriptDialogId() { return D().next_id; }

ZslCallFn ScriptDialogFunction(const char* name) {
  // The rows searched are those of the whole 3D core; the prefix test keeps its other built-ins
  // from being handed out here.
  if (!name || std::strncmp(name, "DLG_", 4) != 0) return nullptr;
  int count = 0;
  const ZslCallEntry* rows = zor::macro3d::call_rows(&count);
  for (int i = 0; i < count; ++i)
    if (std::strcmp(rows[i].name, name) == 0) return rows[i].fn;
  return nullptr;
}

}  // extern "C"

ZSL3D_FN(dlg_set_int) {
  Control c = placed(a, kInt);
  c.number = int_at(a, 5), c.option = int_at(a, 6);
  return add(a, 7, std::move(c));
}

ZSL3D_FN(dlg_set_real) {
  Control c = placed(a, kReal);
  c.real = real_at(a, 5), c.option = int_at(a, 6);
  return add(a, 7, std::move(c));
}

ZSL3D_FN(dlg_set_str) {
  Control c = placed(a, kText);
  c.text = text_or_empty(text_at(a, 5)), c.option = int_at(a, 6);
  return add(a, 7, std::move(c));
}

ZSL3D_FN(dlg_button) {
  Control c = placed(a, kButton);
  c.option = int_at(a, 5);
  return add(a, 6, std::move(c));
}

ZSL3D_FN(dlg_picbmp) {
  Control c;
  c.kind = kPicture, c.x = int_at(a, 0), c.y = int_at(a, 1);
  c.library = text_or_empty(text_at(a, 2)), c.text = text_or_empty(text_at(a, 3));
  return add(a, 4, std::move(c));
}

ZSL3D_FN(dlg_box) { return add(a, 5, placed(a, kGroup)); }

// The arguments are caption, items, count, selection, then the rectangle, so placed() does not fit
// here.
ZSL3D_FN(dlg_list) {
  const ZslArray* items = array_at(a, 1);
  // A count beyond the array is cut to its length; an empty array or a count below 1 stops the
  // run.
  const int count = std::min(int_at(a, 2), items->count);
  if (count < 1) ErrMes(kRange);
  Control c;
  c.kind = kList, c.caption = text_or_empty(text_at(a, 0));
  for (int i = 0; i < count; ++i) {
    if (i) c.text += '\r';
    const ZslValue& v = items->elements[i];
    // An element that is no string still takes its place as an empty item, so the later ones keep
    // their indices.
    if ((v.type & ZSL_TYPE_MASK) == ZSL_STRING && v.v.s) c.text += v.v.s;
  }
  c.option = int_at(a, 3);
  c.x = int_at(a, 4), c.y = int_at(a, 5), c.width = int_at(a, 6), c.height = int_at(a, 7);
  return add(a, 8, std::move(c));
}

// The setters change the table, which the controls are filled from at the next opening. A field
// whose option is nonzero still opens empty.
ZSL3D_FN(dlg_set_int_val) {
  of_kind(int_at(a, 0), kInt).number = int_at(a, 1);
  return 1;
}
ZSL3D_FN(dlg_set_real_val) {
  of_kind(int_at(a, 0), kReal).real = real_at(a, 1);
  return 1;
}
ZSL3D_FN(dlg_set_str_val) {
  of_kind(int_at(a, 0), kText).text = text_or_empty(text_at(a, 1));
  return 1;
}
// The getters read the table, so after a Cancel they give the values held before the dialog
// opened, unless an earlier attempt to close had read the fields.
ZSL3D_FN(dlg_get_int) {
  int_at(a, 1) = of_kind(int_at(a, 0), kInt).number;
  return 1;
}
ZSL3D_FN(dlg_get_real) {
  real_at(a, 1) = of_kind(int_at(a, 0), kReal).real;
  return 1;
}
ZSL3D_FN(dlg_get_str) {
  set_text(a, 1, of_kind(int_at(a, 0), kText).text.c_str());
  return 1;
}
ZSL3D_FN(dlg_get_list) {
  int_at(a, 1) = of_kind(int_at(a, 0), kList).option;
  return 1;
}

// Unlike the setters and getters, this and the position call ignore an index outside the table.
ZSL3D_FN(dlg_ctl_gray) {
  if (Control* c = existing(int_at(a, 0))) c->disabled = int_at(a, 1) != 0;
  return 1;
}

ZSL3D_FN(dlg_ctl_pos) {
  if (Control* c = existing(int_at(a, 0))) c->x = int_at(a, 1), c->y = int_at(a, 2);
  return 1;
}

ZSL3D_FN(dlg_show) {
  ScriptDialog& d = D();
  d.title = text_or_empty(text_at(a, 0)).substr(0, kTextLimit);
  d.x = int_at(a, 1), d.y = int_at(a, 2), d.width = int_at(a, 3), d.height = int_at(a, 4);
  // Stays 0, the same as Cancel, if the dialog never opens.
  d.result = 0;
  ZorDialogBox(GetResInstance(), "EMPTYBOX", GethWndGW(), dialog_proc);
  // The position comes back through the script's own arguments, so passing them again reopens the
  // dialog where the user left it.
  int_at(a, 1) = d.x, int_at(a, 2) = d.y;
  int_at(a, 5) = d.result;
  return 1;
}

// Empties the table and restarts the identifiers at 10; indices handed out earlier no longer name
// a control.
ZSL3D_FN(dlg_end) {
  (void)a;
  ResetScriptDialog();
  return 1;
}

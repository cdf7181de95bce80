/*
 * Builds dialogs from resource templates, runs modal ones to their end and implements the Win32
 * dialog calls on top of the layer's Window records. DialogBoxParamA creates the window and its
 * controls, lets WM_INITDIALOG run, then loops until the record's ended flag is set. In that loop
 * either a person's messages drive the dialog, or answers taken from the UI driver are turned into
 * control messages and a button command. EndDialog just stores the result and the flag; the loop
 * notices them, and ModalGuard destroys the window afterwards.
 */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "line_tokens.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/window_input.h"
#include "window_impl.h"

using namespace plat::win;

namespace plat::win {

// The dialog procedure sees a message first. A nonzero return means it was handled, and the reply
// is then the separately stored msg_result. WM_INITDIALOG is the exception: its raw return value
// goes back, because create_dialog_from reads it as the decision about the focus.
LRESULT dialog_class_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  DLGPROC proc = nullptr;
  // The pointer is copied out so that the procedure runs outside with().
  with(hwnd, [&](Window& w) { proc = w.dlgproc; });
  if (proc) {
    INT_PTR r = proc(hwnd, msg, wp, lp);
    if (r) {
      if (msg == WM_INITDIALOG) return r;
      LRESULT result = 0;
      with(hwnd, [&](Window& w) { result = w.msg_result; });
      return result;
    }
    // Zero is a real answer to WM_INITDIALOG, so it must not fall through to the default handling.
    if (msg == WM_INITDIALOG) return 0;
  }
  // An unhandled close becomes a press of Cancel, which leaves it to the dialog procedure whether
  // the dialog ends.
  if (msg == WM_CLOSE) {
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace plat::win

namespace {

using plat::res::ControlKind;

// Merges the template's style with the button type its kind implies. Kinds that are not buttons
// leave own at 0, so their low style bits, which mean something else there, stay untouched. A
// Check with no type bits gets BS_AUTOCHECKBOX; one that already says BS_AUTO3STATE keeps it.
DWORD kind_style(const plat::res::ControlTemplate& c) {
  DWORD own = 0;
  switch (c.kind) {
    case ControlKind::Button: own = BS_PUSHBUTTON; break;
    case ControlKind::DefButton: own = BS_DEFPUSHBUTTON; break;
    case ControlKind::Check: own = BS_AUTOCHECKBOX; break;
    case ControlKind::Radio: own = BS_AUTORADIOBUTTON; break;
    case ControlKind::Group: own = BS_GROUPBOX; break;
    default: break;
  }
  DWORD style = WS_CHILD | WS_VISIBLE | c.style;
  // A button type written in the template replaces the kind's own.
  if (own != 0 && (c.style & BS_TYPEMASK) == 0) style |= own;
  return style;
}

std::string describe_template_missing(const char* name, HINSTANCE instance) {
  std::string lib = instance ? plat::res::library_of(instance) : std::string{};
  return std::string("dialog template ") + (name ? name : "(null)") + " not found" + (lib.empty() ? "" : " in " + lib);
}

// Returns null for a null name without recording anything, while an unknown template is also
// recorded as an error. The out parameter is filled whenever the template was found, even if the
// window could not be created.
HWND create_dialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM init, bool modal,
                   plat::res::DialogTemplate* out) {
  if (!name) return nullptr;
  std::string lib = instance ? plat::res::library_of(instance) : std::string{};
  auto t = plat::res::find_dialog(name, lib);
  if (!t) {
    plat::ui::record({plat::ui::ShownKind::Error, name, describe_template_missing(name, instance), {}});
    return nullptr;
  }
  HWND dlg = plat::win::create_dialog_from(*t, instance, owner, proc, init, modal);
  // Moved from last, since create_dialog_from works on a reference to this template.
  if (out) *out = std::move(*t);
  return dlg;
}

}  // namespace

// Dialog units of the template to pixels: one unit is one pixel headless;
// on the screen a quarter of the dialog font's average character width
// across and an eighth of its line height down.
RECT plat::win::dialog_units_to_pixels(RECT box) {
  if (!plat::screen::look()) return box;
  MapDialogRect(nullptr, &box);
  return box;
}

HWND plat::win::create_dialog_from(const plat::res::DialogTemplate& tmpl, HINSTANCE instance, HWND owner, DLGPROC proc,
                                   LPARAM init, bool modal) {
  const plat::res::DialogTemplate* t = &tmpl;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | t->style;
  RECT size = dialog_units_to_pixels(RECT{0, 0, t->width, t->height});
  // The template measures the inside of the dialog, so the frame is added around it; a child
  // dialog gets no such addition.
  if (!(style & WS_CHILD)) {
    const RECT frame = frame_for(nullptr, style, false);
    size.right += frame.left + frame.right;
    size.bottom += frame.top + frame.bottom;
  }
  // On the screen a dialog first stands centred over its owner (or the
  // desktop); a dialog that keeps its own place moves while it starts.
  POINT at{0, 0};
  if (plat::screen::look() && !(style & WS_CHILD)) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner) GetWindowRect(owner, &area);
    // An owner spanning 100 to 500 and a dialog 200 wide give 100 + (400 - 200) / 2 = 200. A
    // dialog much larger than its owner would come out negative, and the limit of 0 keeps its top
    // left corner on the screen.
    at = POINT{std::max<LONG>(0, area.left + (area.right - area.left - size.right) / 2),
               std::max<LONG>(0, area.top + (area.bottom - area.top - size.bottom) / 2)};
  }
  HWND dlg = CreateWindowExA(0, "#32770", t->caption.c_str(), style, at.x, at.y, size.right, size.bottom, owner, nullptr,
                             instance, nullptr);
  if (!dlg) return nullptr;
  // Must come before the controls and WM_INITDIALOG: dialog_class_proc looks the procedure up in
  // this record.
  with(dlg, [&](Window& w) {
    w.is_dialog = true;
    w.dlgproc = proc;
    w.template_name = t->name;
    w.modal = modal;
  });
  HWND first_focus = nullptr;
  for (const auto& c : t->controls) {
    std::string cls = c.class_name;
    // A failed first lookup registers the built-in classes and tries once more, so a dialog works
    // even if nothing registered them earlier.
    const bool known = plat::win::class_proc(cls) != nullptr || [&] {
      plat::win::register_builtin_classes();
      return plat::win::class_proc(cls) != nullptr;
    }();
    // A class the layer does not know (an outside component) stands as a
    // plain window that keeps its class name.
    const RECT box = dialog_units_to_pixels(RECT{c.box.left, c.box.top, c.box.left + c.box.right, c.box.top + c.box.bottom});
    // The template's box holds a width in right and a height in bottom, hence the sums above: left
    // 10 with right 50 becomes the edges 10 and 60, and the subtraction here yields the width
    // again.
    HWND ctl = CreateWindowExA(0, known ? cls.c_str() : WC_STATIC, c.text.c_str(), kind_style(c), box.left, box.top,
                               box.right - box.left, box.bottom - box.top, dlg,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), instance, nullptr);
    // A control that cannot be created is skipped and the rest of the dialog is still built.
    if (!ctl) continue;
    if (!known) with(ctl, [&](Window& w) { w.class_name = cls; });
    // The first edit field or tab stop in template order is the focus candidate passed to
    // WM_INITDIALOG.
    if (!first_focus && (c.kind == ControlKind::Edit || (c.style & WS_TABSTOP))) first_focus = ctl;
  }
  // A nonzero reply asks for the default focus; zero means the procedure has dealt with the focus
  // itself. The procedure may have destroyed the control meanwhile, hence the IsWindow test.
  if (SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first_focus), init) && first_focus && IsWindow(first_focus))
    SetFocus(first_focus);
  // WM_INITDIALOG may already have destroyed the dialog, so its handle is tested again before each
  // use. The handle returned below can therefore be a dead one.
  if (IsWindow(dlg) && !(style & WS_CHILD) && plat::screen::look()) SetActiveWindow(dlg);
  if (IsWindow(dlg)) ShowWindow(dlg, SW_SHOW);
  return dlg;
}

namespace {

// Flattens the fields for the record: a checked box 3 and a trackbar 4 at position 7 read
// "3=check=1 4=pos=7".
std::string fields_in_words(HWND dlg) {
  std::string s;
  for (const auto& [id, v] : plat::dialog_fields(dlg)) s += (s.empty() ? "" : " ") + std::to_string(id) + "=" + v;
  return s;
}

std::string answer_in_words(const plat::ui::DialogAnswer& a) {
  std::string s = "button " + std::to_string(a.button);
  for (const auto& f : a.fields) {
    s += " " + std::to_string(f.id) + "=";
    switch (f.kind) {
      case plat::ui::FieldValue::Kind::Text:
      case plat::ui::FieldValue::Kind::SelectText: s += plat::detail::quote(f.text); break;
      case plat::ui::FieldValue::Kind::Activate:
      case plat::ui::FieldValue::Kind::Click:
        // A negative number means the answer names the row by its text, the same convention
        // answer_list_view follows.
        s += (f.kind == plat::ui::FieldValue::Kind::Click ? "click " : "activate ") +
             (f.number < 0 ? plat::detail::quote(f.text) : std::to_string(f.number)) + " column " + std::to_string(f.column);
        break;
      case plat::ui::FieldValue::Kind::CheckRow: s += "row " + std::to_string(f.row) + " check " + std::to_string(f.number); break;
      default: s += std::to_string(f.number);
    }
  }
  return s;
}

// Restores the owner and destroys the dialog on every way out of the modal run.
struct ModalGuard {
  HWND dlg;
  HWND owner;
  // True when this modal run disabled the owner, and so has to enable it again.
  bool owner_was_enabled;
  ~ModalGuard() {
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (owner && owner_was_enabled) EnableWindow(owner, TRUE);
  }
};

// Starts from true so that a window whose record is gone counts as ended and the modal loops stop.
bool ended(HWND dlg) {
  bool e = true;
  with(dlg, [&](Window& w) { e = w.ended; });
  return e;
}

std::string class_of(HWND hwnd) {
  std::string c;
  with(hwnd, [&](Window& w) { c = w.class_name; });
  return c;
}

bool is_class(const std::string& cls, const char* name) { return plat::detail::iequals(cls, name); }

std::string where(const plat::ui::DialogAnswer& a, int id) {
  return "dialog " + a.name + " control " + std::to_string(id);
}

// Three clicks are enough for a three-state box: going from 1 to 0 passes through 2 and takes two.
// A box that still shows another state afterwards is reported as a mismatch.
void set_check(HWND ctl, const plat::ui::DialogAnswer& a, const plat::ui::FieldValue& f) {
  // Clicks as a person would, until the box shows the wanted state.
  for (int k = 0; k < 3 && static_cast<int>(SendMessageA(ctl, BM_GETCHECK, 0, 0)) != f.number; ++k) SendMessageA(ctl, BM_CLICK, 0, 0);
  if (static_cast<int>(SendMessageA(ctl, BM_GETCHECK, 0, 0)) != f.number)
    plat::ui::fail_mismatch(where(a, f.id) + " does not take the check state " + std::to_string(f.number));
}

// The row of a list view an answer names, by index or by its first text.
int list_view_row(HWND ctl, const plat::ui::DialogAnswer& a, const plat::ui::FieldValue& f, bool by_text) {
  auto rows = plat::list_view_rows(ctl);
  int index = f.number;
  if (by_text) {
    // The value -1 marks "not found" and also keeps the search going, so the first of several rows
    // with equal text wins.
    index = -1;
    for (size_t i = 0; i < rows.size() && index < 0; ++i)
      if (!rows[i].texts.empty() && rows[i].texts[0] == f.text) index = static_cast<int>(i);
    if (index < 0) plat::ui::fail_mismatch(where(a, f.id) + " holds no row " + plat::detail::quote(f.text));
  }
  if (index < 0 || index >= static_cast<int>(rows.size()))
    plat::ui::fail_mismatch(where(a, f.id) + " has " + std::to_string(rows.size()) + " rows; row " + std::to_string(index) + " cannot be chosen");
  return index;
}

// A click on a row: it alone becomes selected and focused.
void click_row(HWND ctl, int row) {
  // A zero state under this mask clears both flags, and the row index -1 applies that to all rows
  // of the list.
  LVITEMA clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(ctl, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  LVITEMA set{};
  set.state = set.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(ctl, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&set));
}

// Handles both ticking a row and choosing one. Ticking returns early and leaves the selection
// alone; a click or activation first selects the row, then notifies the parent.
void answer_list_view(HWND ctl, const std::string& cls, const plat::ui::DialogAnswer& a, const plat::ui::FieldValue& f) {
  using Kind = plat::ui::FieldValue::Kind;
  if (!is_class(cls, WC_LISTVIEW)) plat::ui::fail_mismatch(where(a, f.id) + " is not a list view");
  if (f.kind == Kind::CheckRow) {
    // For CheckRow the row is in f.row and f.number is the wanted tick, but list_view_row reads
    // the row from number, so it gets an adjusted copy.
    plat::ui::FieldValue at = f;
    at.number = f.row;
    int row = list_view_row(ctl, a, at, false);
    if (f.number != 0 && f.number != 1) plat::ui::fail_mismatch(where(a, f.id) + ": a row is checked with 0 or 1");
    LVITEMA st{};
    // List view check boxes are state images: 1 is unticked and 2 is ticked, so f.number 1 selects
    // image 2.
    st.state = INDEXTOSTATEIMAGEMASK(f.number ? 2 : 1);
    st.stateMask = LVIS_STATEIMAGEMASK;
    SendMessageA(ctl, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&st));
    return;
  }
  const bool clicked = f.kind == Kind::Activate || f.kind == Kind::Click;
  int row = list_view_row(ctl, a, f, f.kind == Kind::SelectText || (clicked && f.number < 0));
  click_row(ctl, row);
  if (!clicked) return;
  const int columns = static_cast<int>(plat::list_view_columns(ctl).size());
  // Column 0 passes even when the list has no columns. With three columns, 0 to 2 pass and 3 is
  // refused.
  if (f.column < 0 || (f.column > 0 && f.column >= columns))
    plat::ui::fail_mismatch(where(a, f.id) + " has " + std::to_string(columns) + " columns; column " + std::to_string(f.column) +
                            " cannot be clicked");
  // Sent after click_row, so a handler that asks the list for its selection finds the clicked row.
  // It goes to the control's direct parent, which may be a tab page instead of the dialog.
  NMITEMACTIVATE nm{};
  nm.hdr = {ctl, static_cast<UINT_PTR>(f.id), static_cast<UINT>(f.kind == Kind::Click ? NM_CLICK : NM_DBLCLK)};
  nm.iItem = row;
  nm.iSubItem = f.column;
  SendMessageA(GetParent(ctl), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void set_selection(HWND ctl, const std::string& cls, const plat::ui::DialogAnswer& a, const plat::ui::FieldValue& f) {
  if (is_class(cls, WC_LISTVIEW)) return answer_list_view(ctl, cls, a, f);
  const bool combo = is_class(cls, WC_COMBOBOX);
  if (!combo && !is_class(cls, WC_LISTBOX)) plat::ui::fail_mismatch(where(a, f.id) + " is not a list or combo box");
  int index = f.number;
  if (f.kind == plat::ui::FieldValue::Kind::SelectText) {
    // Starting at -1 searches from the first item; a negative result means no item has exactly
    // this text.
    index = static_cast<int>(SendMessageA(ctl, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(f.text.c_str())));
    if (index < 0) plat::ui::fail_mismatch(where(a, f.id) + " holds no item " + plat::detail::quote(f.text));
  }
  int count = static_cast<int>(SendMessageA(ctl, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  // An index of -1 is allowed and clears the selection, so a list of five items accepts -1 to 4.
  if (index < -1 || index >= count)
    plat::ui::fail_mismatch(where(a, f.id) + " has " + std::to_string(count) + " items; item " + std::to_string(index) + " cannot be chosen");
  SendMessageA(ctl, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // In Win32, setting the selection by message does not notify the parent, so the notification a
  // person's choice would cause is sent here.
  plat::win::notify_parent_command(ctl, combo ? CBN_SELCHANGE : LBN_SELCHANGE);
}

void set_tab(HWND ctl, const std::string& cls, const plat::ui::DialogAnswer& a, const plat::ui::FieldValue& f) {
  if (!is_class(cls, WC_TABCONTROL)) plat::ui::fail_mismatch(where(a, f.id) + " is not a tab control");
  int count = static_cast<int>(SendMessageA(ctl, TCM_GETITEMCOUNT, 0, 0));
  if (f.number < 0 || f.number >= count) plat::ui::fail_mismatch(where(a, f.id) + " has no page " + std::to_string(f.number));
  // The order matters: the parent may veto while the old page is still current, and TCN_SELCHANGE
  // follows once the new page can be queried.
  if (plat::win::notify_parent(ctl, TCN_SELCHANGING)) plat::ui::fail_mismatch(where(a, f.id) + ": the dialog refused to leave its page");
  SendMessageA(ctl, TCM_SETCURSEL, static_cast<WPARAM>(f.number), 0);
  plat::win::notify_parent(ctl, TCN_SELCHANGE);
}

// The control a person would reach: a child of the dialog, or a child of a
// visible control parent inside it (the pages of a tab dialog), as the
// dialog keyboard navigation enters them.
HWND find_answer_control(HWND dlg, int id) {
  // A direct child wins over a control with the same id on a page.
  if (HWND c = GetDlgItem(dlg, id)) return c;
  std::vector<HWND> children;
  with(dlg, [&](Window& w) { children = w.children; });
  // Hidden pages are not entered, so when several pages reuse an id, the one on the visible page
  // is found.
  for (HWND c : children)
    if (IsWindowVisible(c) && (GetWindowLongPtrA(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT))
      if (HWND found = find_answer_control(c, id)) return found;
  return nullptr;
}

void set_position(HWND dlg, HWND ctl, const std::string& cls, const plat::ui::DialogAnswer& a, const plat::ui::FieldValue& f) {
  // The control is moved first and the scroll message follows, so a handler can query the new
  // position. That message has 16 bits for the position, so 70000 would arrive as 4464, while the
  // control was given the full number.
  if (is_class(cls, UPDOWN_CLASS)) {
    SendMessageA(ctl, UDM_SETPOS32, 0, f.number);
    SendMessageA(dlg, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(f.number)), reinterpret_cast<LPARAM>(ctl));
  } else if (is_class(cls, TRACKBAR_CLASS)) {
    SendMessageA(ctl, TBM_SETPOS, TRUE, f.number);
    SendMessageA(dlg, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, static_cast<unsigned>(f.number)), reinterpret_cast<LPARAM>(ctl));
  } else if (is_class(cls, PROGRESS_CLASS)) {
    SendMessageA(ctl, PBM_SETPOS, static_cast<WPARAM>(f.number), 0);
  } else {
    plat::ui::fail_mismatch(where(a, f.id) + " has no position");
  }
}

}  // namespace

namespace plat {

// Applies the fields in the answer's order, then presses the button. Disabled or hidden controls
// are refused, since the answer stands for what a person could do. An earlier field can enable or
// reveal a later one, so the order of the fields is significant.
void apply_dialog_answer(HWND dlg, const ui::DialogAnswer& a) {
  using Kind = ui::FieldValue::Kind;
  for (const auto& f : a.fields) {
    HWND ctl = find_answer_control(dlg, f.id);
    if (!ctl) ui::fail_mismatch("dialog " + a.name + " has no control " + std::to_string(f.id));
    if (!IsWindowEnabled(ctl) || !IsWindowVisible(ctl))
      ui::fail_mismatch(where(a, f.id) + " is " + (IsWindowEnabled(ctl) ? "hidden" : "disabled") + ": a person could not change it");
    const std::string cls = class_of(ctl);
    // Moving the focus lets the previous field see its loss, on which dialogs often validate.
    SetFocus(ctl);
    switch (f.kind) {
      case Kind::Text:
        SetWindowTextA(ctl, f.text.c_str());
        if (is_class(cls, WC_COMBOBOX)) plat::win::notify_parent_command(ctl, CBN_EDITCHANGE);
        break;
      case Kind::Check: set_check(ctl, a, f); break;
      case Kind::Select:
      case Kind::SelectText: set_selection(ctl, cls, a, f); break;
      case Kind::Tab: set_tab(ctl, cls, a, f); break;
      case Kind::Pos: set_position(dlg, ctl, cls, a, f); break;
      case Kind::Activate:
      case Kind::Click:
      case Kind::CheckRow: answer_list_view(ctl, cls, a, f); break;
    }
    // Handling a field can destroy the dialog; the remaining fields and the button then have
    // nothing to act on.
    if (!IsWindow(dlg)) return;
  }
  // A button of the dialog itself, else one on the page that is shown.
  HWND button = GetDlgItem(dlg, a.button);
  // IDOK and IDCANCEL are not looked for on pages, because without a button of their own they are
  // sent below as plain commands.
  if (!button && a.button != IDOK && a.button != IDCANCEL) button = find_answer_control(dlg, a.button);
  if (button) {
    if (!IsWindowEnabled(button)) ui::fail_mismatch(where(a, a.button) + " is disabled: a person could not press it");
    SetFocus(button);  // the last field loses the focus first
    // The command goes to the button's own parent, so a button on a page reports to that page.
    SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(a.button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  } else if (a.button == IDOK || a.button == IDCANCEL) {
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(a.button), BN_CLICKED), 0);  // Enter or Esc
  } else {
    ui::fail_mismatch("dialog " + a.name + " has no button " + std::to_string(a.button));
  }
}

// Lists id and state text for the controls that have a state to show, in child order. The modal
// loop records this, so changing the format changes the recorded output.
std::vector<std::pair<int, std::string>> dialog_fields(HWND dlg) {
  std::vector<std::pair<int, std::string>> out;
  std::vector<HWND> children;
  with(dlg, [&](Window& w) { children = w.children; });
  for (HWND c : children) {
    std::string cls, text;
    int id = 0;
    DWORD style = 0, ex_style = 0;
    ControlData d;
    // Copies everything needed in one go, so the text is built, and nested controls are visited,
    // outside with().
    with(c, [&](Window& w) {
      cls = w.class_name;
      text = w.text;
      id = w.id;
      style = w.style;
      ex_style = w.ex_style;
      d = w.ctl;
    });
    // The controls inside a control parent (a tab page, a table of cells)
    // are the dialog's as a person sees them.
    if (ex_style & WS_EX_CONTROLPARENT) {
      // Nested fields come before the container's own entry, if its class yields one.
      const auto inner = dialog_fields(c);
      out.insert(out.end(), inner.begin(), inner.end());
    }
    std::string v;
    if (is_class(cls, WC_BUTTON)) {
      DWORD t = style & BS_TYPEMASK;
      // These button types carry no check state and are left out.
      if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_GROUPBOX || t == BS_OWNERDRAW) continue;
      v = "check=" + std::to_string(d.check);
    } else if (is_class(cls, WC_LISTVIEW)) {
      std::string sel;
      // Three rows with the first and last selected give "rows=3 sel=0,2"; with none selected it
      // says sel=-1.
      for (size_t i = 0; i < d.rows.size(); ++i)
        if (d.rows[i].state & LVIS_SELECTED) sel += (sel.empty() ? "" : ",") + std::to_string(i);
      v = "rows=" + std::to_string(d.rows.size()) + " sel=" + (sel.empty() ? "-1" : sel);
    } else if (is_class(cls, WC_LISTBOX) || is_class(cls, WC_COMBOBOX) || is_class(cls, WC_TABCONTROL)) {
      v = "sel=" + std::to_string(d.cursel);
      // With no selection, or an index past the items, just the number is shown.
      if (d.cursel >= 0 && d.cursel < static_cast<int>(d.items.size())) v += " " + detail::quote(d.items[d.cursel]);
    } else if (is_class(cls, UPDOWN_CLASS) || is_class(cls, TRACKBAR_CLASS) || is_class(cls, PROGRESS_CLASS)) {
      v = "pos=" + std::to_string(d.pos);
    } else if (is_class(cls, WC_EDIT) || (is_class(cls, WC_STATIC) && !text.empty())) {
      v = detail::quote(text);  // a static text shows what the dialog says (an error text, say)
    } else {
      continue;
    }
    out.emplace_back(id, v);
  }
  return out;
}

std::string dialog_template_name(HWND dlg) {
  std::string n;
  with(dlg, [&](Window& w) { n = w.template_name; });
  return n;
}

}  // namespace plat

INT_PTR DialogBoxParamA(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc, LPARAM init) {
  // EnableWindow returns nonzero if the window was already disabled. The negation is therefore
  // true just when this call disabled it, and an owner disabled earlier, by an outer dialog for
  // instance, stays disabled afterwards.
  const bool owner_was_enabled = owner && !EnableWindow(owner, FALSE);
  plat::res::DialogTemplate t;
  HWND dlg = create_dialog(instance, template_name, owner, proc, init, true, &t);
  // Set up before the null test so that a failed creation also enables the owner again.
  ModalGuard guard{dlg, owner, owner_was_enabled};
  if (!dlg) return -1;
  pump_pending(dlg);  // what the procedure posted to itself while starting
  while (IsWindow(dlg) && !ended(dlg)) {
    // A person drives the dialog until it ends, so this branch needs no second pass.
    if (plat::ui::person_answers()) {
      plat::ui::record({plat::ui::ShownKind::Dialog, t.name, fields_in_words(dlg), "person"});
      plat::win::run_person_modal(dlg);
      break;
    }
    // Taken before the answer is applied, so the record shows what the dialog displayed when it
    // was asked.
    const std::string before = fields_in_words(dlg);
    const size_t queued = plat::ui::pending();
    plat::ui::DialogAnswer a = plat::ui::take_dialog(t.name, t.auto_answer);
    // An unchanged queue length means take_dialog used no queued answer and the reply came from
    // the template's automatic one.
    const bool automatic = plat::ui::pending() == queued;
    plat::ui::record({plat::ui::ShownKind::Dialog, t.name, before, answer_in_words(a) + (automatic ? " (automatic)" : "")});
    plat::apply_dialog_answer(dlg, a);
    pump_pending();
    // An automatic answer would be given again on the next pass, possibly forever, so a dialog it
    // leaves open is a failure. After a queued answer the loop may go on to the next one.
    if (automatic && IsWindow(dlg) && !ended(dlg))
      plat::ui::fail_unanswered("dialog " + t.name + " stays open after its button " + std::to_string(a.button) +
                                " was pressed, and the UI driver has no further answer for it");
  }
  INT_PTR result = 0;
  // Read while the window still exists, as the guard destroys it on return. If the procedure
  // destroyed the window itself, the result stays 0.
  with(dlg, [&](Window& w) { result = w.result; });
  return result;
}

// Returns at once with the window left to the caller; no owner is disabled and no loop is run.
HWND CreateDialogParamA(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc, LPARAM init) {
  HWND dlg = create_dialog(instance, template_name, owner, proc, init, false, nullptr);
  if (dlg) plat::ui::record({plat::ui::ShownKind::Dialog, plat::dialog_template_name(dlg), fields_in_words(dlg), "modeless"});
  return dlg;
}

// Marks the dialog as ended without destroying it, so the calling procedure can finish its
// message. Returns FALSE if the window has no record.
BOOL EndDialog(HWND dlg, INT_PTR result) {
  bool modal = false;
  if (!with(dlg, [&](Window& w) {
        w.result = result;
        w.ended = true;
        modal = w.modal;
      }))
    return FALSE;
  // A modal dialog is removed by its loop's guard; a modeless one has no such loop, so it is
  // hidden here and its window stays.
  if (!modal) ShowWindow(dlg, SW_HIDE);
  return TRUE;
}

LRESULT DefDlgProcA(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) { return plat::win::dialog_class_proc(dlg, msg, wp, lp); }

// TRUE means the message has been fully dealt with, including dispatching, so the caller must not
// dispatch it again. FALSE is for messages that belong to other windows.
BOOL IsDialogMessageA(HWND dlg, MSG* msg) {
  if (!msg || !IsWindow(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  // On the screen the keys move between the controls as a person expects.
  if (plat::screen::look()) {
    if (!plat::win::dialog_navigation(dlg, *msg)) DispatchMessageA(msg);
    return TRUE;
  }
  // Headless, Enter and Esc act as OK and Cancel directly, whichever control has the focus, even
  // if the dialog has no such button.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    int id = msg->wParam == VK_RETURN ? IDOK : IDCANCEL;
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
    return TRUE;
  }
  DispatchMessageA(msg);
  return TRUE;
}

void plat::win::run_person_modal(HWND dlg) {
  MSG m{};
  while (IsWindow(dlg) && !ended(dlg)) {
    // WM_QUIT makes GetMessageA return 0. It is posted again so that the outer message loop also
    // sees it, and the dialog ends as cancelled.
    if (GetMessageA(&m, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(m.wParam));
      EndDialog(dlg, IDCANCEL);
      break;
    }
    // The loop fetches messages for all windows of the thread, so those outside the dialog are
    // passed on here.
    if (!IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
}

// Searches direct children, not the controls on nested pages, and returns the first if an id
// occurs twice.
HWND GetDlgItem(HWND dlg, int id) {
  std::vector<HWND> children;
  with(dlg, [&](Window& w) { children = w.children; });
  for (HWND c : children)
    if (GetDlgCtrlID(c) == id) return c;
  return nullptr;
}

BOOL SetDlgItemTextA(HWND dlg, int id, const char* text) { return SetWindowTextA(GetDlgItem(dlg, id), text); }

UINT GetDlgItemTextA(HWND dlg, int id, char* buf, int size) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) {
    // A missing control still leaves a terminated, empty string in the buffer.
    if (buf && size > 0) buf[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, buf, size));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  // The same bits print differently: 0xFFFFFFFF is "-1" when signed and "4294967295" when not.
  std::string s = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextA(dlg, id, s.c_str());
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed) {
  char buf[64];
  // Stays FALSE on every early return, which lets a caller tell a failure from a field that really
  // contains 0.
  if (ok) *ok = FALSE;
  if (!GetDlgItem(dlg, id)) return 0;
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  // The minus sign is refused before parsing, so even "-0" fails for an unsigned field.
  if (!*p || (!is_signed && *p == '-')) return 0;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Blanks after the number are accepted, but "12x" fails on the leftover character and "abc"
  // because nothing was parsed.
  if (end == p || (end && *end) || errno == ERANGE) return 0;
  // Parsing in 64 bits makes both ranges testable: 3000000000 is refused as signed and accepted as
  // unsigned.
  if (is_signed ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX)) return 0;
  if (ok) *ok = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT state) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, state, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) { return static_cast<UINT>(SendMessageA(GetDlgItem(dlg, id), BM_GETCHECK, 0, 0)); }

// Ids in the range without a control are skipped. A checked id outside first to last leaves the
// whole group cleared.
BOOL CheckRadioButton(HWND dlg, int first, int last, int checked) {
  for (int id = first; id <= last; ++id) CheckDlgButton(dlg, id, id == checked ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  // A missing control yields 0, which a caller cannot tell from a control that replied 0.
  return c ? SendMessageA(c, msg, wp, lp) : 0;
}

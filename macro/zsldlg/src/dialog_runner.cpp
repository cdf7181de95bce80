/*
 * Turns a held dialog description into a run-time template, shows it modally and carries the
 * user's entries back into the same RrcDialog. run_dialog registers the template first and then
 * opens the dialog by name, passing a Session through the init message; dialog_proc stores that
 * pointer in the window. From there put_values fills the controls, a paint draws the pictures, and
 * a click on a push button runs read_back before the dialog ends. The end code tells run_dialog
 * whether a button, the close command or a failure finished it.
 */
#include "dialog_runner.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace zsldlg {
namespace {

using plat::res::ControlKind;
using plat::res::ControlTemplate;

constexpr const char* kLibrary = "zsldlg";
constexpr DWORD kDialogStyle = 0x80C80884;
// The dialog base units of the system font: 4 horizontal and 8 vertical
// dialog units make this many pixels.
constexpr int kBaseWidth = 8;
constexpr int kBaseHeight = 16;

// Any int of the file converts: the product is taken in 64 bits.
LONG to_units(int32_t pixels, int units, int base) {
  // The division drops the remainder: 100 pixels across give 100 * 4 / 8 = 50 units, and so do
  // 101.
  return static_cast<LONG>(int64_t{pixels} * units / base);
}

// The RECT carries x, y, width and height, not edges: build_template takes right as the width and
// bottom as the height.
RECT to_units(const RrcControl& c) {
  return RECT{to_units(c.x, 4, kBaseWidth), to_units(c.y, 8, kBaseHeight), to_units(c.width, 4, kBaseWidth),
              to_units(c.height, 8, kBaseHeight)};
}

void add(plat::res::DialogTemplate& t, const RrcControl& c, ControlKind kind, const char* cls, DWORD style, bool title) {
  ControlTemplate ct;
  ct.id = c.number;
  ct.kind = kind;
  ct.class_name = cls;
  // The child and visible bits are masked out here, so 0x50010000 goes into the template as
  // 0x00010000.
  ct.style = style & ~(WS_CHILD | WS_VISIBLE);
  // Edits and drop lists pass title as false: their caption stays out of the template, and what
  // they show comes from put_values.
  ct.text = title ? plat::cp1251_to_utf8(c.caption) : std::string();
  ct.box = to_units(c);
  t.controls.push_back(std::move(ct));
}

// Lives on run_dialog's stack while the window holds a bare pointer to it. That holds up because
// the modal call returns only after the dialog has ended.
struct Session {
  RrcDialog* dialog;
  bool pictures_pending = false;
};

void put_values(HWND dlg, Session& s) {
  RrcDialog& d = *s.dialog;
  for (const RrcEdit& e : d.edits) {
    // No value means the field is left as created; an empty string is a value and is written.
    if (e.value) SetDlgItemTextA(dlg, e.number, plat::cp1251_to_utf8(*e.value).c_str());
    EnableWindow(GetDlgItem(dlg, e.number), e.enabled);
  }
  for (const RrcControl& b : d.push_buttons) EnableWindow(GetDlgItem(dlg, b.number), b.enabled);
  for (const auto* list : {&d.radios, &d.checks})
    for (const RrcStateControl& c : *list) {
      EnableWindow(GetDlgItem(dlg, c.number), c.enabled);
      if (c.state == 1) CheckDlgButton(dlg, c.number, BST_CHECKED);
    }
  for (const RrcDropList& l : d.drop_lists) {
    for (const std::string& item : l.items) {
      const std::string shown = plat::cp1251_to_utf8(item);
      SendDlgItemMessageA(dlg, l.number, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    // Comes after the items are added, since an index can only select an entry that exists. -1
    // leaves the list with no selection.
    SendDlgItemMessageA(dlg, l.number, CB_SETCURSEL, WPARAM(l.selected), 0);
  }
  // The pictures are not controls, so the flag asks the paint handler to draw them.
  s.pictures_pending = !d.pictures.empty();
}

void read_back(HWND dlg, RrcDialog& d) {
  for (RrcEdit& e : d.edits) {
    const int n = GetWindowTextLengthA(GetDlgItem(dlg, e.number));
    // One byte more than the text, for the terminator the call writes; an empty field still gets a
    // one-byte buffer.
    std::string buf(size_t(n) + 1, '\0');
    GetDlgItemTextA(dlg, e.number, buf.data(), n + 1);
    // The reported length may be larger than the text copied, so the string is cut at its first
    // terminator.
    buf.resize(std::strlen(buf.c_str()));
    // After this each edit has a value, an empty one if the user left the field blank.
    e.value = plat::utf8_to_cp1251(buf);
  }
  for (auto* list : {&d.radios, &d.checks})
    for (RrcStateControl& c : *list) c.state = IsDlgButtonChecked(dlg, c.number) == BST_CHECKED ? 1 : 0;
  // With nothing selected the message answers -1, which is also how selected marks no selection.
  for (RrcDropList& l : d.drop_lists) l.selected = int32_t(SendDlgItemMessageA(dlg, l.number, CB_GETCURSEL, 0, 0));
}

// Draws each picture once, at its place, stretched to its size (its own
// size when none is given). Pictures whose bitmap does not check out are
// left out.
void draw_pictures(HWND dlg, Session& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dlg, &ps);
  for (const RrcPicture& p : s.dialog->pictures) {
    std::optional<BitmapInfo> info = inspect_bitmap(p.bitmap);
    if (!info) continue;
    // The info header and colour table follow the 14-byte file header.
    std::vector<uint8_t> header(p.bitmap.begin() + 14, p.bitmap.begin() + long(info->colour_table + size_t(info->colours) * 4));
    // A 40-byte info header without colours is shorter than BITMAPINFO; the zero fill keeps the
    // copy below inside the vector.
    header.resize(std::max(header.size(), sizeof(BITMAPINFO)));
    BITMAPINFO bmi;
    std::memcpy(&bmi, header.data(), sizeof bmi);
    // The sizes the checks were made with: the low 16 bits, rows from the bottom.
    bmi.bmiHeader.biWidth = info->width;
    bmi.bmiHeader.biHeight = info->height;
    // Width and height fall back separately, and in pixels: a 32 by 16 bitmap with width 100 and
    // height 0 is drawn 100 by 16.
    const int w = p.width > 0 ? p.width : info->width;
    const int h = p.height > 0 ? p.height : info->height;
    StretchDIBits(dc, p.x, p.y, w, h, 0, 0, info->width, info->height, p.bitmap.data() + info->pixel_bits, &bmi,
                  DIB_RGB_COLORS, SRCCOPY);
  }
  EndPaint(dlg, &ps);
  s.pictures_pending = false;
}

// Gives the first button with that number, or null. dialog_proc uses it to recognise a closing
// click, run_dialog to find the name to report.
const RrcControl* push_button(const RrcDialog& d, int number) {
  for (const RrcControl& b : d.push_buttons)
    if (b.number == number) return &b;
  return nullptr;
}

INT_PTR dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the session; messages can arrive before that, hence the
  // tests of s below.
  auto* s = reinterpret_cast<Session*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      s = reinterpret_cast<Session*>(lp);
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      put_values(dlg, *s);
      return TRUE;
    case WM_PAINT:
      if (s && s->pictures_pending) {
        draw_pictures(dlg, *s);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // A click has 0 in the high word. This test comes before the IDCANCEL one, so a push button
      // that carries that number counts as a button and its entries are kept.
      if (HIWORD(wp) == 0 && s && push_button(*s->dialog, id)) {
        // The controls must still exist when they are read, so this precedes EndDialog.
        read_back(dlg, *s->dialog);
        EndDialog(dlg, id);
        return TRUE;
      }
      if (id == IDCANCEL) {  // the close box (or Esc) when no push button has that number
        EndDialog(dlg, -2);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      // Button numbers come from a low word and are never negative, so -2 cannot be mistaken for a
      // button, nor for the -1 of a failed start.
      EndDialog(dlg, -2);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Controls are appended kind by kind. Pictures are left out because draw_pictures paints them
// straight onto the window.
plat::res::DialogTemplate build_template(const RrcDialog& d) {
  plat::res::DialogTemplate t;
  t.library = kLibrary;
  t.name = d.header.name;
  t.caption = plat::cp1251_to_utf8(d.header.caption);
  t.style = kDialogStyle;
  // Only the header's width and height reach the template; its x and y are not used.
  const RECT size = to_units(d.header);
  t.width = size.right;
  t.height = size.bottom;
  for (const auto& c : d.push_buttons) add(t, c, ControlKind::Button, "button", 0x50010000, true);
  for (const auto& c : d.edits) add(t, c, ControlKind::Edit, "edit", 0x50810080, false);
  for (const auto& c : d.statics) add(t, c, ControlKind::Static, "static", 0x50000001, true);
  for (const auto& c : d.group_boxes) add(t, c, ControlKind::Group, "button", 0x50000007, true);
  for (const auto& c : d.radios) add(t, c, ControlKind::Radio, "button", 0x50000009, true);
  for (const auto& c : d.checks) add(t, c, ControlKind::Check, "button", 0x50000003, true);
  for (const auto& c : d.drop_lists) add(t, c, ControlKind::Combo, "combobox", 0x50200003, false);
  return t;
}

int run_dialog(RrcDialog& d, HWND owner, std::string* button) {
  // Registered before the call below, which looks the dialog up by this name.
  plat::res::add_dialog(build_template(d));
  Session s{&d};
  const INT_PTR end = DialogBoxParamA(plat::res::instance(kLibrary), d.header.name.c_str(), owner, dialog_proc,
                                      reinterpret_cast<LPARAM>(&s));
  // The end codes shift by one on the way out: -1, not made, becomes -2, and -2, closed, becomes
  // -3. In both cases *button keeps its old content.
  if (end == -1) return -2;
  if (end == -2) return -3;
  if (const RrcControl* b = push_button(d, int(end))) *button = b->name;
  return 0;
}

}  // namespace zsldlg

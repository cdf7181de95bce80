// The editable font combo box of the font dialogs.
#include "lib2d/font_combo2d.h"

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace {
// Fills a combo box with font names and reads back the picked or typed one, working only through
// window messages, so the control itself holds all the state between the two calls.
constexpr int kNameSize = 256;
}  // namespace

void FillFontCombo2D(HWND dialog, int combo_id, const std::vector<std::string>& names, const std::string& shown) {
  HWND combo = GetDlgItem(dialog, combo_id);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& n : names) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  SetWindowTextA(combo, shown.c_str());
  // The shown name is looked up by its text, because a sorting combo box may order the items
  // differently from names. A name not in the list stays as plain edit text.
  const LRESULT at =
      SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(shown.c_str()));
  if (at >= 0) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

std::string FontComboChoice2D(HWND dialog, int combo_id) {
  HWND combo = GetDlgItem(dialog, combo_id);
  char buf[kNameSize + 1] = {};
  // A negative index means that no item is selected, and the typed text is taken instead.
  const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (sel >= 0)
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
  else
    GetWindowTextA(combo, buf, kNameSize);
  return buf;
}

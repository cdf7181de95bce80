/*
 * Lets the user choose a font from a combo box with a drawn sample and returns its name in the
 * caller's buffer. One FontDialog in the session context carries the choice: TextFontDialog sets
 * the initial name, the dialog procedure keeps text in step with the combo box, and after OK text
 * is copied out.
 */
#include "lib2d/machining/text_font_dialog.h"

#include <cstring>
#include <string>

#include "base/dialog_framework.h"
#include "base/entry_table.h"
#include "base/resources.h"
#include "lib2d/context2d.h"
#include "lib2d/font_combo2d.h"
#include "base/shell_state.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/font_families.h"
#include "platform/window.h"

namespace {

constexpr int kCombo = 1011, kPreview = 1013;
constexpr int kNameSize = 256;
constexpr const char* kStrokeFont = "standart.zkf";

struct FontDialog {
  std::string initial;
  std::string text;
  std::string previewed;
  zor::shell::DialogPlace place;
};
FontDialog& G() {
  return session_context2d().parts.get<FontDialog>();
}

std::string combo_text(HWND dlg) { return FontComboChoice2D(dlg, kCombo); }

// The 2D view draws the sample of the font when it is there.
void preview(HWND dlg) {
  HWND control = GetDlgItem(dlg, kPreview);
  InvalidateRect(control, nullptr, TRUE);
  // Paints the control at once, so that a repaint still pending cannot wipe the sample drawn next.
  UpdateWindow(control);
  RECT rc{};
  GetClientRect(control, &rc);
  zor::shell::call_if_registered<const char*, HWND, const RECT*>("DrawFontSample2D", G().text.c_str(), control, &rc);
}

void fill(HWND dlg) {
  FillFontCombo2D(dlg, kCombo, plat::truetype_font_families(), G().initial);
  // Emptied so that a reopened dialog draws its sample even for the font shown last time.
  G().previewed.clear();
  G().text = G().initial;
}

INT_PTR proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      G().place.restore(dlg);
      fill(dlg);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == kCombo) {
        G().text = combo_text(dlg);
        // Every notification of the combo box arrives here, whatever its code, so the comparison
        // limits drawing to a real change of font.
        if (G().text != G().previewed) {
          preview(dlg);
          G().previewed = G().text;
        }
      } else if (LOWORD(wp) == IDOK) {
        G().text = combo_text(dlg);
        EndDialog(dlg, 1);
      } else if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, 0);
      }
      return TRUE;
    case WM_DESTROY:
      G().place.keep(dlg);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// name is both input and output and, unless null, must have room for kNameSize (256) bytes, since
// strncpy fills the first 255 with zero padding and the last is set as terminator. A null or empty
// name offers kStrokeFont. Cancel leaves the buffer untouched.
extern "C" int TextFontDialog(char* name) {
  // The font in use is offered first, so that OK alone keeps it.
  G().initial = name && *name ? std::string(name, strnlen(name, kNameSize - 1)) : kStrokeFont;
  if (ZorDialogBox(GetResInstance2D(), "TXTWIN", GethWndGW(), proc) != 1) return 0;
  if (name) {
    std::strncpy(name, G().text.c_str(), kNameSize - 1);
    name[kNameSize - 1] = '\0';
  }
  return 1;
}

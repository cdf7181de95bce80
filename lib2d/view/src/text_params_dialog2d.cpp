// The text parameter dialog over the current text defaults of the library.
#include "lib2d/text_params_dialog2d.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_draw2d.h"
#include "lib2d/text_fonts.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/font_families.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"

namespace {

namespace fs = std::filesystem;

constexpr double kAny = 3.4028234663852886e38;
constexpr int kFontCombo = 1011, kPreview = 1013, kAngle = 1012;
constexpr int kNameSize = 256;
constexpr const char* kStrokeDefault = "STANDART";
constexpr const char* kTrueTypeDefault = "Times";

const int kLayout[] = {1000, 1001};
const int kAlignment[] = {1002, 1003, 1004};
const int kPerChar[] = {1006, 1015, 1014};
const int kFontKind[] = {1017, 1016};

struct Field {
  int id;
  double min, max;
  double TextParams2D::*value;
};
// In the order OK reads them.
const Field kFields[] = {
    {1007, -kAny, kAny, &TextParams2D::width},    {1005, -kAny, kAny, &TextParams2D::height},
    {1008, 0, kAny, &TextParams2D::spacing2},     {1009, -kAny, kAny, &TextParams2D::spacing1},
    {kAngle, -360, 360, &TextParams2D::angle},    {1010, -45, 45, &TextParams2D::slant},
};

struct TextDialog {
  int x = -1, y = 0;  // the place; -1: centred over the graphic window
  int layout = 0, alignment = 0, per_char = 0, font_kind = 0;
  std::string previewed;
};
TextDialog& D() {
  static TextDialog d;
  return d;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// The stroke fonts of the fonts folder by name, sorted.
std::vector<std::string> stroke_fonts() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fonts_folder(), ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".zkf" && entry.is_regular_file(ec)) names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool stroke_font_exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::exists(stroke_font_path(name), ec);
}

bool font_exists(const std::string& name, int truetype) {
  return truetype ? truetype_face_exists(name.c_str()) != 0 : stroke_font_exists(name);
}

// The list of the font kind with the current font shown (and selected
// when listed); a current font that is gone gives way to the default.
void fill_fonts(HWND dlg) {
  Settings2D& st = settings2d();
  HWND combo = GetDlgItem(dlg, kFontCombo);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  std::vector<std::string> names;
  std::string shown;
  if (st.font_truetype) {
    names = plat::truetype_font_families();
    if (!truetype_face_exists(st.font_name.c_str())) st.font_name = kTrueTypeDefault;
    shown = st.font_name;
  } else {
    names = stroke_fonts();
    if (!stroke_font_exists(st.font_name))
      st.font_name = stroke_font_exists(kStrokeDefault) || names.empty() ? kStrokeDefault : names.front();
    shown = upper(fs::path(st.font_name).stem().string());
    for (std::string& n : names) n = upper(n);
  }
  for (const std::string& n : names) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  SetWindowTextA(combo, shown.c_str());
  const LRESULT at =
      SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(shown.c_str()));
  if (at >= 0) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// The combo box's choice: the selected item, else the typed text.
std::string chosen_font(HWND dlg) {
  HWND combo = GetDlgItem(dlg, kFontCombo);
  char buf[kNameSize + 1] = {};
  const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (sel >= 0)
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
  else
    GetWindowTextA(combo, buf, kNameSize);
  return buf;
}

// A sample of the chosen font in the preview control, when it is there.
void preview(HWND dlg) {
  const std::string name = chosen_font(dlg);
  D().previewed = name;
  const int truetype = settings2d().font_truetype;
  if (!font_exists(name, truetype)) return;
  HWND control = GetDlgItem(dlg, kPreview);
  InvalidateRect(control, nullptr, TRUE);
  UpdateWindow(control);
  RECT rc{};
  GetClientRect(control, &rc);
  if (HDC dc = GetDC(control)) {
    PreviewFontText2D(dc, rc, name.c_str(), truetype);
    ReleaseDC(control, dc);
  }
  ValidateRect(control, nullptr);
}

void enable_fields(HWND dlg) { EnableWindow(GetDlgItem(dlg, kAngle), D().layout == 1 ? FALSE : TRUE); }

void show(HWND dlg) {
  const Settings2D& st = settings2d();
  TextDialog& d = D();
  d.layout = st.text.layout, d.alignment = st.text.alignment, d.per_char = st.text.per_char_flag;
  d.font_kind = st.font_truetype;
  for (const Field& f : kFields) SetDlgItemDoubleText(dlg, f.id, st.text.*f.value);
  CheckRadioGroup(dlg, kLayout, 2, d.layout);
  CheckRadioGroup(dlg, kAlignment, 3, d.alignment);
  CheckRadioGroup(dlg, kPerChar, 3, d.per_char);
  CheckRadioGroup(dlg, kFontKind, 2, d.font_kind);
  fill_fonts(dlg);
  enable_fields(dlg);
  preview(dlg);
}

// The font kind changes at once; the font becomes the kind's default.
void switch_font_kind(HWND dlg, int kind) {
  Settings2D& st = settings2d();
  st.font_truetype = kind;
  st.font_name = kind ? kTrueTypeDefault : stroke_font_path(kStrokeDefault);
  fill_fonts(dlg);
  preview(dlg);
}

bool accept(HWND dlg) {
  Settings2D& st = settings2d();
  const std::string name = chosen_font(dlg);
  st.font_name = st.font_truetype ? name : stroke_font_path(name);
  TextParams2D read = st.text;
  for (const Field& f : kFields)
    if (!GetDlgItemDoubleRange(dlg, f.id, &(read.*f.value), f.min, f.max)) return false;
  const TextDialog& d = D();
  read.layout = d.layout, read.per_char_flag = d.per_char, read.alignment = d.alignment;
  st.text = read;
  st.font_truetype = d.font_kind;
  return true;
}

void command(HWND dlg, int id, int code) {
  TextDialog& d = D();
  if (id == IDOK) {
    if (accept(dlg)) EndDialog(dlg, IDOK);
  } else if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
  } else if (SetRadioGroupValue(dlg, id, kLayout, 2, &d.layout)) {
    enable_fields(dlg);
  } else if (SetRadioGroupValue(dlg, id, kFontKind, 2, &d.font_kind)) {
    switch_font_kind(dlg, d.font_kind);
  } else if (id == kFontCombo) {
    if ((code == CBN_SELCHANGE || code == CBN_EDITCHANGE) && chosen_font(dlg) != d.previewed) preview(dlg);
  } else if (!SetRadioGroupValue(dlg, id, kAlignment, 3, &d.alignment)) {
    SetRadioGroupValue(dlg, id, kPerChar, 3, &d.per_char);
  }
}

INT_PTR proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetDialogOrigin(dlg, D().x, D().y, D().x == -1);
      show(dlg);
      return TRUE;
    case WM_DESTROY: GetDialogOrigin(dlg, &D().x, &D().y); return FALSE;
    case WM_COMMAND: command(dlg, LOWORD(wp), HIWORD(wp)); return TRUE;
  }
  return FALSE;
}

}  // namespace

void reset_text_params_dialog2d() { D() = TextDialog{}; }

extern "C" int TextParamsDialog(int) {
  return DialogBoxParamA(GetResInstance2D(), "TXTPAR", GethWndGW(), proc, 0) == IDOK ? 1 : 0;
}

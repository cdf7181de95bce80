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
#include "lib2d/context2d.h"
#include "lib2d/copy2d.h"
#include "lib2d/font_combo2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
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
  zor::shell::DialogPlace place;  // centred over the graphic window at first
  int mode = 0;                   // 0 the current defaults, 1 the picked texts
  ObjectList2D* texts = nullptr;
  const Text2D* first = nullptr;
  std::string first_font;  // shown at the start of mode 1
  int layout = 0, alignment = 0, per_char = 0, font_kind = 0;
  TextParams2D values;  // what the fields start from
  std::string previewed;
};
TextDialog& D() {
  return session_context2d().parts.get<TextDialog>();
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

// The list of the dialog's font kind with the current font (mode 1 at
// the start: the first text's) shown, and selected when listed; a current
// font that is gone gives way to the default (a stroke font: STANDART, or
// the first one found).
void fill_fonts(HWND dlg) {
  Settings2D& st = settings2d();
  TextDialog& d = D();
  const std::vector<std::string> strokes = stroke_fonts();
  if (!font_exists(st.font_name, st.font_truetype))
    st.font_name = st.font_truetype ? kTrueTypeDefault
                   : stroke_font_exists(kStrokeDefault) || strokes.empty() ? stroke_font_path(kStrokeDefault)
                                                                           : stroke_font_path(strokes.front());
  std::string shown = d.first_font.empty() ? st.font_name : d.first_font;
  d.first_font.clear();
  std::vector<std::string> names;
  if (d.font_kind) {
    names = plat::truetype_font_families();
  } else {
    for (const std::string& n : strokes) names.push_back(upper(n));
    shown = upper(fs::path(shown).stem().string());
  }
  FillFontCombo2D(dlg, kFontCombo, names, shown);
}

std::string chosen_font(HWND dlg) { return FontComboChoice2D(dlg, kFontCombo); }

// A sample of the chosen font in the preview control, when it is there.
void preview(HWND dlg) {
  const std::string name = chosen_font(dlg);
  D().previewed = name;
  const int truetype = D().font_kind;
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

// Mode 0 lays texts along a line or an arc (an arc has no angle); mode 1
// keeps each text's layout and edits its angle.
void enable_fields(HWND dlg) {
  const bool defaults = D().mode == 0;
  for (int id : kLayout) EnableWindow(GetDlgItem(dlg, id), defaults ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dlg, kAngle), !defaults || D().layout != 1 ? TRUE : FALSE);
}

void show(HWND dlg) {
  const TextDialog& d = D();
  for (const Field& f : kFields) SetDlgItemDoubleText(dlg, f.id, d.values.*f.value);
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
  D().first_font.clear();
  st.font_name = kind ? kTrueTypeDefault : stroke_font_path(kStrokeDefault);
  fill_fonts(dlg);
  preview(dlg);
}

// The six fields in their order; false at the first that fails.
bool read_fields(HWND dlg, TextParams2D* out) {
  TextParams2D read = *out;
  for (const Field& f : kFields)
    if (!GetDlgItemDoubleRange(dlg, f.id, &(read.*f.value), f.min, f.max)) return false;
  *out = read;
  return true;
}

bool accept_defaults(HWND dlg) {
  Settings2D& st = settings2d();
  const std::string name = chosen_font(dlg);
  st.font_name = st.font_truetype ? name : stroke_font_path(name);
  TextParams2D read = st.text;
  if (!read_fields(dlg, &read)) return false;
  const TextDialog& d = D();
  read.layout = d.layout + 1, read.per_char_flag = d.per_char, read.alignment = d.alignment;
  st.text = read;
  st.font_truetype = d.font_kind;
  return true;
}

// One text replaced by its copy with the new values, as one undo step.
void replace_text(Text2D* t, FontEntry* font, const TextParams2D& v, int alignment, int per_char) {
  Undo_beginStep();
  set_transform_move(0, 0);
  Text2D* c = copy_text(t);
  if (!c) return;
  EraseText2D(t);
  if (font) c->font = font;
  c->width = v.width, c->height = v.height, c->spacing2 = v.spacing2, c->spacing1 = v.spacing1;
  c->angle = v.angle, c->slant = v.slant;
  c->alignment = alignment, c->per_char_flag = per_char;
  if (c->width == 0) text_width_from_font(c);
  c->laid_length = c->low_extent = c->high_extent = 0;
  layout_text(c);
  if (c->per_char_flag == 1 && !c->per_char) c->per_char_flag = 0;
  DrawText2D(c);
  Undo_deleteT(t);
  Undo_createT(c);
  Undo_closeStep();
}

// The fields are read once for all the texts, so that a refused field
// leaves every text as it was.
bool accept_texts(HWND dlg) {
  const TextDialog& d = D();
  TextParams2D v = d.values;
  if (!read_fields(dlg, &v)) return false;
  Settings2D& st = settings2d();
  if (!font_exists(st.font_name, st.font_truetype))
    st.font_name = st.font_truetype ? kTrueTypeDefault : stroke_font_path(kStrokeDefault);
  const std::string name = chosen_font(dlg);
  FontEntry* font = get_font(d.font_kind ? name.c_str() : stroke_font_path(name).c_str(), d.font_kind);
  for (ObjectList2D* n = d.texts; n; n = n->next)
    if (n->ref && n->ref->kind == kKindText && n->ref->object)
      replace_text(static_cast<Text2D*>(n->ref->object), font, v, d.alignment, d.per_char);
  set_detail_changed(1);
  return true;
}

bool accept(HWND dlg) { return D().mode == 0 ? accept_defaults(dlg) : accept_texts(dlg); }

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
      D().place.restore(dlg);
      show(dlg);
      return TRUE;
    case WM_DESTROY: D().place.keep(dlg); return FALSE;
    case WM_COMMAND: command(dlg, LOWORD(wp), HIWORD(wp)); return TRUE;
  }
  return FALSE;
}

}  // namespace

void reset_text_params_dialog2d() { D() = TextDialog{}; }

namespace {

int run_dialog() {
  const int r = DialogBoxParamA(GetResInstance2D(), "TXTPAR", GethWndGW(), proc, 0) == IDOK ? 1 : 0;
  D().texts = nullptr, D().first = nullptr;
  return r;
}

}  // namespace

extern "C" int TextParamsDialog(int) {
  TextDialog& d = D();
  const Settings2D& st = settings2d();
  d.mode = 0;
  d.values = st.text;
  // The group's index is the text's layout kind less one (1 a straight
  // baseline, 2 along an arc), as texts and the detail file carry it.
  d.layout = std::clamp(st.text.layout - 1, 0, 1);
  d.alignment = st.text.alignment, d.per_char = st.text.per_char_flag;
  d.font_kind = st.font_truetype;
  return run_dialog();
}

int EditTextParamsDialog(ObjectList2D* texts) {
  const Text2D* first = nullptr;
  for (ObjectList2D* n = texts; n && !first; n = n->next)
    if (n->ref && n->ref->kind == kKindText) first = static_cast<const Text2D*>(n->ref->object);
  if (!first) return 0;
  TextDialog& d = D();
  d.mode = 1;
  d.texts = texts, d.first = first;
  d.values.width = first->width, d.values.height = first->height;
  d.values.spacing1 = first->spacing1, d.values.spacing2 = first->spacing2;
  d.values.angle = first->angle, d.values.slant = first->slant;
  d.layout = std::clamp(first->layout - 1, 0, 1);
  d.alignment = first->alignment, d.per_char = first->per_char_flag;
  d.font_kind = first->font ? first->font->truetype : 0;
  d.first_font = first->font ? first->font->name : "";
  return run_dialog();
}

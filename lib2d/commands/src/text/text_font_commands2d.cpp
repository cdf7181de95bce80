// The current font chosen with its character table shown, selected texts
// given a font of the list, and the text parameter dialog applied to
// selected texts.
#include <cstdio>
#include <string>

#include "base/input_wait.h"
#include "base/shell_state.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/input2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_commands2d.h"
#include "lib2d/text_draw2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/text_params_dialog2d.h"
#include "lib2d/view2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {

namespace {

constexpr int kConfirm = 82, kSelectTexts = 466;

// The current font's path as the font list preselects it.
void current_font_path(char (&path)[260]) {
  std::snprintf(path, sizeof path, "%s", settings2d().font_name.c_str());
}

// The font of a choice: a stroke font by its resolved path, a TrueType
// face by its name.
FontEntry* chosen_font(const char* path) {
  if (settings2d().font_truetype) return get_font(path, 1);
  return get_font(stroke_font_path(path).c_str(), 0);
}

}  // namespace

void ChooseFontCommand() {
  char path[260];
  current_font_path(path);
  for (;;) {
    if (ChooseStrokeFont2D(path) < 1) return;
    SetFontPreview2D(path, settings2d().font_truetype);
    RedrawDetail();
    const int answer = get_alternative_u2d(kConfirm, 0, 1, 1);
    SetFontPreview2D(nullptr, 0);
    RedrawDetail();
    if (answer == 1) {
      settings2d().font_name = path;
      return;
    }
    if (answer < 0) return;
  }
}

void ChangeTextFontCommand() {
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kSelectTexts, 64, &list) < 1) return FreeSelection2D(&list);
    char path[260];
    current_font_path(path);
    const int status = ChooseStrokeFont2D(path);
    if (status != 1) {
      FreeSelection2D(&list);
      if (status > 1) continue;
      return;
    }
    FontEntry* font = chosen_font(path);
    {
      DisplayLock2D lock;
      for (ObjectList2D* n = list; n; n = n->next) {
        if (!n->ref || n->ref->kind != kKindText) continue;
        auto* t = static_cast<Text2D*>(n->ref->object);
        t->selected = 0;
        EraseText2D(t);
        t->font = font;
        t->laid_length = t->low_extent = t->high_extent = 0;
        layout_text(t);
        DrawText2D(t);
      }
    }
    set_detail_changed(1);
    FreeSelection2D(&list);
    return;
  }
}

void TextParametersCommand() {
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kSelectTexts, 64, &list) < 1) return FreeSelection2D(&list);
    const int answer = EditTextParamsDialog(list);
    FreeSelection2D(&list);
    RedrawDetail();
    if (answer < 1) return;
  }
}

extern "C" {
int ChooseCurrentFont2D(int) {
  ChooseFontCommand();
  return 0;
}
int ChangeTextFont2D(int) {
  ChangeTextFontCommand();
  return 0;
}
int TextOperation2D(int) {
  TextParametersCommand();
  return 0;
}
}  // extern "C"

}  // namespace zor2d

// The colour command of the hot keys: the colour panel stays open beside
// the drawing, and every finished pick makes the panel's colours the
// defaults of new objects and gives each picked object the default of its
// kind.
#include "lib2d/base_point_bar2d.h"
#include "lib2d/colour_command2d.h"
#include "lib2d/select2d.h"
#include "lib2d/undo2d.h"

namespace {

constexpr int kSelectPrompt = 470, kEveryKind = 223;

// The panel's order: marker, line, arc, spline, contour, text, dimension;
// the settings' order: text, contour, marker, line, arc, spline, dimension.
constexpr int kSettingOf[7] = {2, 3, 4, 5, 1, 0, 6};

void panel_from_defaults(int panel[7]) {
  int32_t settings[7];
  get_colour_settings(settings);
  for (int i = 0; i < 7; ++i) panel[i] = settings[kSettingOf[i]];
}

void defaults_from_panel(const int panel[7]) {
  int32_t settings[7];
  get_colour_settings(settings);
  for (int i = 0; i < 7; ++i) settings[kSettingOf[i]] = panel[i];
  set_colour_settings(settings);
}

void recolour(const ObjectRef2D& ref) {
  switch (ref.kind) {
    case kKindContour: static_cast<Contour2D*>(ref.object)->colour = current_contour_color(); break;
    case kKindText: static_cast<Text2D*>(ref.object)->colour = current_text_color(); break;
    case kKindDimension: static_cast<Dimension2D*>(ref.object)->colour = current_dimension_color(); break;
    case kKindElement: {
      Element2D* e = static_cast<Element2D*>(ref.object);
      // A circle keeps its colour, although new circles take the arc colour.
      if (e->type != kElemCircle) e->colour = current_element_color(e->type);
      break;
    }
    default: break;
  }
}

}  // namespace

void ColorObjectsCommand2D() {
  int panel[7];
  panel_from_defaults(panel);
  OpenEntityColourBar(panel);
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kSelectPrompt, kEveryKind, &list) < 1 || !list) {
      FreeSelection2D(&list);
      break;
    }
    ReadEntityColourBar(panel);
    defaults_from_panel(panel);
    for (ObjectList2D* n = list; n; n = n->next)
      if (n->ref && n->ref->object) recolour(*n->ref);
    FreeSelection2D(&list);
    set_detail_changed(1);
  }
  // What the panel shows when the command ends is kept, the one colour for
  // all included when its box is ticked.
  ReadEntityColourBar(panel);
  int closing[7];
  CloseEntityColourBar(closing);
  defaults_from_panel(panel);
}

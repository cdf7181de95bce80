// The properties of one object from its pop-up menu: colour and level of
// every kind, a contour's two values, a text's size and slant, a
// dimension text's size and slant.
#include <cmath>

#include "lib2d/core_link.h"
#include "lib2d/dimension_placement2d.h"
#include "lib2d/measure_commands2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/property_dialogs2d.h"
#include "lib2d/view2d.h"

namespace {

constexpr double kSlantedDimension = 15.0, kSlantTest = 0.5;

// Element and contour are shown again as their (new) level says.
void show_element(Element2D* e) {
  if (IsLevelShown2D(e->level)) DrawElement2D(e);
  else EraseElement2D(e);
}

void edit_element(Element2D* e) {
  int colour = e->colour, level = e->level;
  // A cancelled dialog hands the values back unchanged.
  ElementPropertyDialog(&colour, &level);
  {
    DisplayLock2D lock;
    e->colour = colour, e->level = level;
  }
  show_element(e);
}

void edit_contour(Contour2D* c) {
  int colour = c->colour, level = c->level;
  // The form shows the value written second in the file first (in its
  // not-negative field) and the height below it.
  double second = c->second, height = c->height;
  ContourPropertyDialog(&colour, &level, &second, &height);
  {
    DisplayLock2D lock;
    c->colour = colour, c->level = level, c->height = height, c->second = second;
  }
  if (IsLevelShown2D(c->level)) DrawContour2D(c);
  else EraseContour2D(c);
}

void edit_text(Text2D* t) {
  int colour = t->colour, level = t->level;
  double height = t->height, width = t->width, slant = t->slant;
  if (TextPropertyDialog(&colour, &level, &height, &width, &slant) != 1) return;
  EraseText2D(t);
  {
    DisplayLock2D lock;
    t->colour = colour, t->level = level, t->height = height, t->width = width, t->slant = slant;
    t->laid_length = t->low_extent = t->high_extent = 0;
    layout_text(t);
  }
  DrawText2D(t);
}

void edit_dimension(Dimension2D* d) {
  int colour = d->colour, level = d->level;
  double height = d->text.height, width = d->text.width;
  int slanted = std::fabs(d->text.slant) > kSlantTest ? 1 : 0;
  if (DimensionPropertyDialog(&colour, &level, &height, &width, &slanted) != 1) return;
  EraseDimension2D(d);
  {
    DisplayLock2D lock;
    d->colour = colour, d->level = level;
    // Laid out beside the point it was placed for, so that a new size does
    // not push a text placed beside its line further aside.
    restyle_dimension(d, height, width, d->orientation, slanted ? kSlantedDimension : 0.0);
  }
  DrawDimension2D(d);
}

}  // namespace

void EditObjectProperties2D(const ObjectRef2D* ref) {
  if (!ref || !ref->object) return;
  switch (ref->kind) {
    case kKindElement: edit_element(static_cast<Element2D*>(ref->object)); break;
    case kKindContour: edit_contour(static_cast<Contour2D*>(ref->object)); break;
    case kKindText: edit_text(static_cast<Text2D*>(ref->object)); break;
    case kKindDimension: edit_dimension(static_cast<Dimension2D*>(ref->object)); break;
    default: return;
  }
  set_detail_changed(1);
}

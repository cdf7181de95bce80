// The style of new dimensions and of picked ones, and a picked dimension
// moved to a new text position; each changed dimension is replaced by its
// copy in one undo step.
#include <cmath>

#include "lib2d/copy2d.h"
#include "lib2d/dimension_build2d.h"
#include "lib2d/dimension_commands2d.h"
#include "lib2d/dimension_placement2d.h"
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/input2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"

namespace {

constexpr int kPickDimension = 593, kNewPosition = 397, kDimensions = 128;
constexpr double kZero = 1.1920928955078125e-07;
constexpr double kItalicSlant = 15.0;

double slant_for(int italic) { return italic ? kItalicSlant : 0.0; }
int italic_of(double slant) { return std::fabs(slant) > 0.5 ? 1 : 0; }

// The dimension replaced by its copy, which the change is made on, in one
// undo step.
template <typename Change>
Dimension2D* replace_dimension(Dimension2D* d, Change change) {
  set_transform_move(0, 0);
  Dimension2D* copy = copy_dimension(d);
  set_transform_none();
  if (!copy) return nullptr;
  // Replaced in place: the copy stays on the level and in the colour of
  // the dimension it replaces.
  copy->level = copy->text.level = d->level;
  copy->colour = copy->text.colour = d->colour;
  EraseDimension2D(d);
  Undo_beginStep();
  Undo_deleteD(d);
  change(copy);
  DrawDimension2D(copy);
  set_detail_changed(1);
  Undo_createD(copy);
  Undo_closeStep();
  return copy;
}

}  // namespace

void DimensionStyleCommand() {
  reset_dimension_text_size();
  Settings2D& s = settings2d();
  double width = s.dim_text_size2, height = s.dim_text_height;
  int mode = dimension_orientation(), italic = italic_of(s.dim_text_slant);
  // A cancelled dialog hands the values back unchanged; a chosen size
  // holds for the first dimension too.
  if (DimensionDialog(&width, &height, &mode, &italic)) keep_dimension_text_size();
  s.dim_text_height = height;
  s.dim_text_size2 = std::fabs(width) < kZero ? height : width;
  s.dim_text_slant = slant_for(italic);
  set_dimension_orientation(mode);
}

void MoveDimensionCommand() {
  for (;;) {
    EndCommand2D();
    ObjectRef2D ref{};
    if (PickObject2D(kPickDimension, kDimensions, &ref) < 1 || ref.kind != kKindDimension) break;
    Dimension2D* d = static_cast<Dimension2D*>(ref.object);
    AddTempPoint2D(d->text.x, d->text.y);
    Point2D n{};
    if (pick_point(kNewPosition, &n.x, &n.y) < 1) break;
    replace_dimension(d, [n](Dimension2D* copy) {
      place_dimension_text(copy, n);
      copy->text.laid_length = copy->text.low_extent = copy->text.high_extent = 0;
      layout_dimension_text(&copy->text, copy->upper_dev, copy->lower_dev);
    });
  }
  EndCommand2D();
}

void RestyleDimensionsCommand() {
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(0, kDimensions, &list) < 1 || !list) {
      FreeSelection2D(&list);
      return;
    }
    const Dimension2D* first = nullptr;
    for (const ObjectList2D* n = list; n && !first; n = n->next)
      if (n->ref && n->ref->kind == kKindDimension) first = static_cast<const Dimension2D*>(n->ref->object);
    double width = first ? first->text.width : 0, height = first ? first->text.height : 0;
    int mode = first ? first->orientation : 0, italic = first ? italic_of(first->text.slant) : 0;
    if (first && DimensionDialog(&width, &height, &mode, &italic)) {
      for (ObjectList2D* n = list; n; n = n->next) {
        if (!n->ref || n->ref->kind != kKindDimension || !n->ref->object) continue;
        Dimension2D* d = static_cast<Dimension2D*>(n->ref->object);
        d->selected = 0;
        Dimension2D* copy = replace_dimension(d, [&](Dimension2D* c) {
          restyle_dimension(c, height, width, mode, slant_for(italic));
        });
        // The selection ends on the copy, which it deselects and draws.
        if (copy) n->ref->object = copy;
      }
    }
    // A cancelled dialog leaves the dimensions as they were: the selection
    // is deselected and drawn when it is freed.
    FreeSelection2D(&list);
  }
}

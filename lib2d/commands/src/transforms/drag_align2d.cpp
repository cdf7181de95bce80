// Objects moved or turned by dragging them to their places, one placement
// per copy, and a selection aligned with a point or a rectangle.
#include <cmath>

#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/context2d.h"
#include "lib2d/object_ops2d.h"
#include "lib2d/primitive_commands2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/transform_commands2d.h"
#include "lib2d/view2d.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kSelectPrompt = 470, kBasePrompt = 26, kTargetPrompt = 27, kReferencePrompt = 234;
constexpr int kCornerPrompt = 25, kCountDialog = 151, kEveryKind = 223, kDragColour = 13;
constexpr double kFar = 3.4028234663852886e38;

// The selection being dragged and where it is held: what the preview,
// which runs on the cursor's side, reads.
struct DragState {
  ObjectList2D* list = nullptr;
  bool rotate = false;
  double bx = 0, by = 0, reference = 0;
  PreviewImage2D image;
  int move_count = 0, rotate_count = 0;
  int align_h = 0, align_v = 0;
};
DragState& D() {
  return session_context2d().parts.get<DragState>();
}

void drag_figure(double x, double y) { DrawDragPreview2D(x, y); }
void drag_rubber(int px, int py, int phase) { RunPreview2D(D().image, drag_figure, px, py, phase); }

struct Shift {
  double dx, dy;
};
bool shift_step(int, int stage, const void* d) {
  const Shift& s = *static_cast<const Shift*>(d);
  set_transform_move(s.dx, s.dy);
  return stage == 0;
}
struct Turn {
  double cx, cy, angle;
};
bool turn_step(int, int stage, const void* d) {
  const Turn& t = *static_cast<const Turn*>(d);
  set_transform_rotate(t.cx, t.cy, t.angle);
  return stage == 0;
}

int select(ObjectList2D** list) {
  *list = nullptr;
  const int status = SelectObjects2D(kSelectPrompt, kEveryKind, list);
  if (status < 1 || !*list) {
    FreeSelection2D(list);
    return 0;
  }
  return 1;
}

// The in-place objects stay shown as selected while they are placed.
void show_selected(ObjectList2D* list) {
  for (ObjectList2D* n = list; n; n = n->next) {
    if (!n->ref || !n->ref->object) continue;
    if (int32_t* s = object_fields2d(n->ref->kind, n->ref->object).selected) *s = 1;
    draw_object2d(n->ref->kind, n->ref->object);
  }
}

// One placement: the target asked with the selection following the
// cursor; false when none was given.
bool place(ObjectList2D* list, int count) {
  double x, y;
  D().image = PreviewImage2D{};
  SetRubberBand2D(drag_rubber);
  const int status = pick_point(kTargetPrompt, &x, &y);
  SetRubberBand2D(nullptr);
  if (status < 1) return false;
  AddTempPoint2D(x, y);
  if (D().rotate) {
    const Turn t{D().bx, D().by, std::atan2(y - D().by, x - D().bx) - D().reference};
    ApplyTransformCopies2D(list, count, turn_step, &t);
  } else {
    const Shift s{x - D().bx, y - D().by};
    ApplyTransformCopies2D(list, count, shift_step, &s);
  }
  return true;
}

// The move and the rotation by dragging: count, hold point(s), then one
// placement per copy, until a step back gives up the selection.
void drag_command(bool rotate, int* count) {
  for (;;) {
    ObjectList2D* list = nullptr;
    if (!select(&list)) return;
    D().list = list, D().rotate = rotate;
    bool in_place = false;
    for (;;) {
      if (edit_params_u2d(0, kCountDialog, count) < 1) break;
      in_place = *count < 1;
      if (pick_point(kBasePrompt, &D().bx, &D().by) < 1) break;
      AddTempPoint2D(D().bx, D().by);
      D().reference = 0;
      if (rotate) {
        double rx, ry;
        if (pick_point(kReferencePrompt, &rx, &ry) < 1) break;
        AddTempPoint2D(rx, ry);
        D().reference = std::atan2(ry - D().by, rx - D().bx);
      }
      if (in_place) show_selected(list);
      bool placed = true;
      for (int k = 0; placed && k < (in_place ? 1 : *count); ++k) placed = place(list, in_place ? 0 : 1);
      if (!placed) break;
    }
    D().list = nullptr;
    FreeSelection2D(&list);
    if (in_place) *count = 0;
    EndCommand2D();
  }
}

// The box of the alignment: two corners, or the first point alone when
// the second is answered with the right button. 1 given, 0 back.
int pick_box(double* xmin, double* ymin, double* xmax, double* ymax) {
  double x1, y1, x2, y2;
  if (pick_point(kCornerPrompt, &x1, &y1) < 1) return 0;
  SetRubberRect2D(2, x1, y1, 0);
  SetRubberBand2D(RubberRectangle2D);
  const int status = pick_point(kCornerPrompt, &x2, &y2);
  SetRubberBand2D(nullptr);
  if (status < 0) return 0;
  if (status == 0) x2 = x1, y2 = y1;
  *xmin = std::fmin(x1, x2), *xmax = std::fmax(x1, x2);
  *ymin = std::fmin(y1, y2), *ymax = std::fmax(y1, y2);
  return 1;
}

// The shift that puts a side (0 low, 1 high, 2 middle; 3 none) of the
// selection's span on the same side of the box's span.
double align_shift(int side, double box_lo, double box_hi, double lo, double hi) {
  switch (side) {
    case 0: return box_lo - lo;
    case 1: return box_hi - hi;
    case 2: return (box_lo + box_hi) / 2 - (lo + hi) / 2;
    default: return 0;
  }
}

}  // namespace

int DrawDragPreview2D(double x, double y) {
  const DragState& d = D();
  if (!d.list) return 0;
  if (d.rotate) SetRotateTransform2D(d.bx, d.by, std::atan2(y - d.by, x - d.bx) - d.reference);
  else SetShiftTransform2D(x - d.bx, y - d.by);
  for (ObjectList2D* n = d.list; n; n = n->next) {
    if (!n->ref || !n->ref->object) continue;
    // A member is drawn by its contour.
    if (n->ref->kind == kKindElement && static_cast<const Element2D*>(n->ref->object)->contour_count > 0) continue;
    int32_t* colour = object_fields2d(n->ref->kind, n->ref->object).colour;
    if (!colour) continue;
    const int32_t kept = *colour;
    *colour = kDragColour;
    draw_object2d(n->ref->kind, n->ref->object);
    *colour = kept;
  }
  ClearTransform2D();
  return 1;
}

void MoveByDragCommand() { drag_command(false, &D().move_count); }
void RotateByDragCommand() { drag_command(true, &D().rotate_count); }

void AlignToBoxCommand() {
  for (;;) {
    ObjectList2D* list = nullptr;
    if (!select(&list)) return;
    for (;;) {
      double bx0, by0, bx1, by1;
      if (!pick_box(&bx0, &by0, &bx1, &by1)) break;
      int h = D().align_h, v = D().align_v;
      if (EqwDialog(&h, &v) != 1) break;
      D().align_h = h, D().align_v = v;
      if (h == 3 && v == 3) break;
      double xmin = kFar, ymin = kFar, xmax = -kFar, ymax = -kFar;
      zor2d::SelectionExtents(list, &xmin, &ymin, &xmax, &ymax);
      if (xmin > xmax) break;
      // The vertical choices name the top (the upper side) first.
      const int vertical = v == 0 ? 1 : v == 1 ? 0 : v;
      const Shift s{align_shift(h, bx0, bx1, xmin, xmax), align_shift(vertical, by0, by1, ymin, ymax)};
      ApplyTransformCopies2D(list, 0, shift_step, &s);
    }
    FreeSelection2D(&list);
  }
}

void reset_drag_align2d() {
  D().move_count = D().rotate_count = 0;
  D().align_h = D().align_v = 0;
  D().list = nullptr;
}

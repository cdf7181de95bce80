// Placing the box-like shapes (rectangle, frame, keyway) with picks: the
// dialog level, the reference-point selector, the picks of each placement
// mode, and the reopening of a placed box-like shape in its dialog.
#include "lib2d/primitive_commands2d.h"
#include "lib2d/context2d.h"

#include <cmath>

#include "lib2d/base_point_bar2d.h"
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "primitive_steps2d.h"

namespace zor2d::primitives {

namespace {
// The values the primitive dialogs were last left with.
struct PrimitiveValues2D {
  // Indexed by the BoxShape value, so the entries must stay in the order of that enum.
  // reset_box_values repeats these numbers and has to be changed together with them.
  BoxValues box[3] = {{10, 10, 0, 0}, {10, 10, 3, 0}, {10, 20, 0, 0}};
  int reference_kind = 4;
};
PrimitiveValues2D& primitive_values() { return session_context2d().parts.get<PrimitiveValues2D>(); }
}  // namespace

BoxValues& box_values(BoxShape shape) { return primitive_values().box[static_cast<int>(shape)]; }

// The reference point given to a shape when it is reopened. It is kept apart from the
// reference_kind in each box entry, which the placing commands use and update.
int& edit_reference_kind() { return primitive_values().reference_kind; }

void reset_box_values() {
  box_values(BoxShape::Rectangle) = {10, 10, 0, 0};
  box_values(BoxShape::Frame) = {10, 10, 3, 0};
  box_values(BoxShape::Keyway) = {10, 20, 0, 0};
  edit_reference_kind() = 4;
}

namespace {

// The dialogs list the height field (1031) before the width (1032).
bool box_dialog(BoxShape shape, BoxValues& v) {
  switch (shape) {
    case BoxShape::Rectangle: return RectangleDialog(&v.size2, &v.size1, &v.mode, &v.angle) != 0;
    case BoxShape::Keyway: return KeywayDialog(&v.size2, &v.size1, &v.mode, &v.angle) != 0;
    case BoxShape::Frame:
      if (!FrameDialog(&v.size2, &v.size1, &v.corner, &v.mode, &v.corner_kind, &v.angle)) return false;
      // The sign of the corner has no meaning for a frame, so it is dropped before the value
      // reaches the rubber state or the builder.
      v.corner = std::fabs(v.corner);
      return true;
  }
  return false;
}

RubberCallback2D image_of(BoxShape shape, bool base) {
  switch (shape) {
    case BoxShape::Rectangle: return base ? RubberRectangleBase2D : RubberRectangle2D;
    case BoxShape::Frame: return base ? RubberFrameBase2D : RubberFrame2D;
    case BoxShape::Keyway: return base ? RubberKeywayBase2D : RubberKeyway2D;
  }
  return nullptr;
}

// The image is installed only for the length of this pick and removed whatever the status, so a
// later pick does not inherit it. A null image gives a plain pick.
int pick_with_image(RubberCallback2D image, int prompt, double* x, double* y) {
  SetRubberBand2D(image);
  const int status = pick_point(prompt, x, y);
  SetRubberBand2D(nullptr);
  return status;
}

// Fills the rubber state for the next pick. What a and b mean depends on the phase: the two sizes
// for phases 0 and 1, the fixed point for 2 to 4. extra is cleared here, so a caller that needs it
// must set it after this call.
void set_box_rubber(BoxShape shape, const BoxValues& v, int phase, double a, double b, double angle) {
  SetRubberRect2D(phase, a, b, angle);
  PrimitiveRubberState& s = primitive_rubber_state();
  s.extra = 0;
  if (shape == BoxShape::Frame) s.radius = v.corner, s.variant = v.corner_kind;
}

}  // namespace

Contour2D* build_box(BoxShape shape, const BoxValues& v, double x, double y, int mode, double radians) {
  switch (shape) {
    case BoxShape::Rectangle: return create_rectangle(x, y, v.size1, v.size2, mode, radians);
    case BoxShape::Frame: return create_frame_prim(x, y, v.size1, v.size2, v.corner, mode, v.corner_kind, radians);
    case BoxShape::Keyway: return create_keyway_prim(x, y, v.size1, v.size2, mode, radians);
  }
  return nullptr;
}

// Takes the picks that follow the first point and turns them into sizes and an angle. It returns 1
// when the shape is fully defined, else the status of the pick that ended it; v and the angle may
// already be partly changed by then. Modes below 2 need no further pick.
int place_from_first(BoxShape shape, BoxValues& v, double x, double y, double* radians) {
  const bool marks = shape != BoxShape::Rectangle;
  double x2, y2;
  const auto polar = [&](double* dist, double* theta) {
    *dist = std::hypot(x2 - x, y2 - y), *theta = std::atan2(y2 - y, x2 - x);
  };
  double s, theta;
  switch (v.mode) {
    case 2: {
      set_box_rubber(shape, v, 2, x, y, *radians);
      const int st = pick_with_image(image_of(shape, false), kBoxPrompt, &x2, &y2);
      if (st < 1) return st;
      if (marks) AddTempPoint2D(x2, y2);
      polar(&s, &theta);
      // The diagonal is projected on the shape's turned axes, and the signs tell on which side of
      // the first point the box lies. From (0,0) to (3,4) the sizes are 3 and 4 at angle 0, but 4
      // and -3 when the shape is turned by 90 degrees.
      v.size1 = s * std::cos(theta - *radians), v.size2 = s * std::sin(theta - *radians);
      return 1;
    }
    case 3: {
      // Mode 3 takes two picks. The first fixes direction and length of one side, with the other
      // size shown as zero; the second gives the size across it.
      set_box_rubber(shape, v, 4, x, y, *radians);
      int st = pick_with_image(image_of(shape, false), kSidePrompt, &x2, &y2);
      if (st < 1) return st;
      if (marks) AddTempPoint2D(x2, y2);
      polar(&s, &theta);
      *radians = theta, v.size1 = s;
      // The end of the first side is saved because the next pick overwrites x2 and y2.
      const double ex = x2, ey = y2;
      set_box_rubber(shape, v, 3, x, y, theta);
      primitive_rubber_state().extra = s;
      st = pick_with_image(image_of(shape, false), kBoxPrompt, &x2, &y2);
      if (st < 1) return st;
      if (shape == BoxShape::Keyway) {
        // For a keyway the first side joins the centres of the end arcs and the second pick gives
        // their radius. With centres 20 apart and a pick 5 away, the width is 10 and the overall
        // length 20 + 10 = 30.
        const double q = dist_point_segment(x2, y2, Segment2D{x, y, ex, ey});
        v.size2 = 2 * q, v.size1 = s + 2 * q;
      } else {
        double s3, t3;
        polar(&s3, &t3);
        // Only the part of the pick at right angles to the first side counts. The sign is kept, so
        // the box grows towards the cursor.
        v.size2 = s3 * std::sin(t3 - theta);
      }
      return 1;
    }
    case 4: {
      set_box_rubber(shape, v, 4, x, y, *radians);
      primitive_rubber_state().extra = v.size2;
      const int st = pick_with_image(image_of(shape, false), kSidePrompt, &x2, &y2);
      if (st < 1) return st;
      if (marks) AddTempPoint2D(x2, y2);
      polar(&s, &theta);
      *radians = theta;
      // For a keyway the pick is the centre of the second end arc, so half the width is added at
      // each end: 20 between centres and a width of 10 give a length of 30.
      v.size1 = shape == BoxShape::Keyway ? s + v.size2 : s;
      return 1;
    }
    default: return 1;
  }
}

// The builders make and draw the contour without opening an undo step, so a fresh placement
// becomes one step of its own here. A null contour from a failed build is ignored.
void record_created(Contour2D* c) {
  if (!c) return;
  Undo_beginStep();
  Undo_createC(c);
  Undo_closeStep();
}

namespace {

// One placement; 1 go on placing, 0 back to the dialog, -1 leave.
int place_once(BoxShape shape, BoxValues& v, double radians) {
  if (v.mode == 0) set_box_rubber(shape, v, 0, v.size1, v.size2, radians);
  double x, y;
  const int status = pick_with_image(v.mode == 0 ? image_of(shape, true) : nullptr, kBoxPrompt, &x, &y);
  if (status < 1) return status == 0 ? 0 : -1;
  if (v.mode == 0) {
    // The selector can be changed while the pick is pending, so its kind is read back afterwards
    // and kept for the next opening of the bar.
    GetBasePointKind2D(&v.reference_kind);
    double ox = 0, oy = 0;
    BasePointOfRect2D(&ox, &oy);
    // Mode 0 builds around the centre, so the offset moves the picked reference point to the
    // centre of the box.
    x += ox, y += oy;
  }
  if (shape != BoxShape::Rectangle) AddTempPoint2D(x, y);
  const int placed = place_from_first(shape, v, x, y, &radians);
  if (placed < 1) return placed == 0 ? 0 : -1;
  // The dialog works in degrees and the builders in radians; this is what the dialog shows when it
  // comes back.
  v.angle = radians * kRadToDeg;
  record_created(build_box(shape, v, x, y, v.mode, radians));
  return 1;
}

}  // namespace

// The outer loop shows the dialog, the inner one places shapes until a pick ends it. Status 0
// returns to the dialog and a negative one leaves the command; the bar is closed on both ways out.
void run_box_command(BoxShape shape) {
  BoxValues& v = box_values(shape);
  for (;;) {
    if (!box_dialog(shape, v)) return;
    const double radians = v.angle * kDegToRad;
    const bool selector = v.mode <= 1;
    if (selector) {
      // Mode 1 is folded into mode 0 because the bar now decides which point of the box the pick
      // means.
      v.mode = 0;
      OpenBasePointBar2D(&v.reference_kind);
      SetBaseRect2D(v.size1, v.size2, 0, 0);
      SetBaseRectAngle2D(radians);
    }
    int result;
    while ((result = place_once(shape, v, radians)) == 1) {
      if (selector) {
        SetBaseRect2D(v.size1, v.size2, 0, 0);
        SetBaseRectAngle2D(radians);
      }
    }
    if (selector) CloseBasePointBar2D();
    if (result < 0) return;
  }
}

}  // namespace zor2d::primitives

using namespace zor2d::primitives;

void RectangleCommand() { run_box_command(BoxShape::Rectangle); }
void FrameCommand() { run_box_command(BoxShape::Frame); }
void KeywayCommand() { run_box_command(BoxShape::Keyway); }

// ---- Reopening a box-like shape ----

namespace {

// A kind that is neither frame nor keyway is taken as a rectangle.
BoxShape shape_of_kind(int kind) {
  return kind == kPrimFrame ? BoxShape::Frame : kind == kPrimKeyway ? BoxShape::Keyway : BoxShape::Rectangle;
}

}  // namespace

// Rebuilds a placed shape from its record. The new contour is first made at the old point, then
// replaced if a pick places it elsewhere, and only the final one is recorded. It returns 0 with
// the old contour kept when the dialog is cancelled or the first build fails.
int zor2d::primitives::edit_box_prim(Contour2D* c, PrimitiveRecord2D* r) {
  if (!c || !r) return 0;
  const BoxShape shape = shape_of_kind(r->type);
  BoxValues v;
  // The slots match the values arrays of the create functions: 0 and 1 sizes, 2 corner, 4 and 5
  // the point, 6 the angle in radians.
  v.size1 = r->d[0], v.size2 = r->d[1], v.corner = r->d[2], v.angle = r->d[6] * kRadToDeg;
  v.mode = r->p1, v.corner_kind = shape == BoxShape::Frame ? r->p2 : 0;
  v.reference_kind = edit_reference_kind();
  const double x0 = r->d[4], y0 = r->d[5];
  AddTempPoint2D(x0, y0);
  if (!box_dialog(shape, v)) return 0;
  double radians = v.angle * kDegToRad;
  // The rectangle treats its corner mode as the centre one when rebuilt.
  if (shape == BoxShape::Rectangle && v.mode == 1) v.mode = 0;
  Contour2D* kept = build_box(shape, v, x0, y0, v.mode, radians);
  if (!kept) {
    DrawContour2D(c);
    return 0;
  }
  EraseContour2D(c);
  // The old contour stays in the detail under colour -1 while the pick runs. Its real colour must
  // be back before the undo step takes it.
  const int colour = c->colour;
  c->colour = -1;
  DrawContour2D(kept);
  // A pick places the shape anew; anything else keeps it where it was.
  double x, y;
  if (v.mode < 2) {
    set_box_rubber(shape, v, v.mode, v.size1, v.size2, radians);
    if (pick_with_image(image_of(shape, false), kBoxPrompt, &x, &y) >= 1) {
      BoxValues moved = v;
      Contour2D* placed = build_box(shape, moved, x, y, v.mode, radians);
      if (placed) {
        EraseContour2D(kept);
        // This intermediate contour was never given to undo, so it is deleted directly.
        delete_contour(kept);
        kept = placed;
      }
    }
  } else if (pick_point(kBoxPrompt, &x, &y) >= 1) {
    BoxValues moved = v;
    // The copy lets a broken-off pick or a flat result be dropped without changing v. Both sizes
    // must exceed the tolerance, else the contour at the old place stays.
    if (place_from_first(shape, moved, x, y, &radians) >= 1 && std::fabs(moved.size1) > get_Zor_epsilon_2d() &&
        std::fabs(moved.size2) > get_Zor_epsilon_2d()) {
      EraseContour2D(kept);
      Contour2D* placed = build_box(shape, moved, x, y, moved.mode, radians);
      if (placed) {
        delete_contour(kept);
        kept = placed;
      } else {
        DrawContour2D(kept);
      }
    }
  }
  c->colour = colour;
  // Delete and create share one step, so a single undo takes back the whole edit.
  Undo_beginStep();
  Undo_deleteC(c);
  Undo_createC(kept);
  Undo_closeStep();
  return 1;
}

int EditRectanglePrim(Contour2D* c, PrimitiveRecord2D* r) { return edit_box_prim(c, r); }
int EditFramePrim(Contour2D* c, PrimitiveRecord2D* r) { return edit_box_prim(c, r); }
int EditKeywayPrim(Contour2D* c, PrimitiveRecord2D* r) { return edit_box_prim(c, r); }

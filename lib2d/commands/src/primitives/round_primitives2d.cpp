// The round shapes (circle and ellipse contours, the circle of two free
// arcs), the outlines of turned bodies asked in their dialogs, the
// reopening of any placed shape, and the group's entries.
#include <cmath>

#include "lib2d/base_point_bar2d.h"
#include "lib2d/context2d.h"
#include "lib2d/create2d.h"
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/grip_edits2d.h"
#include "lib2d/input2d.h"
#include "lib2d/primitive_commands2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/entry_table.h"
#include "primitive_steps2d.h"
#include "../named_commands2d.h"

using namespace zor2d::primitives;

namespace {

// Mode 0 places a circle of the entered size and mode 1 takes the size from a second pick. In
// CircleTwoArcsCommand a size_entry of 1 makes the diameter the governing value.
struct CircleValues {
  double radius = 10, diameter = 20;
  int mode = 0, size_entry = 0, reference_kind = 4;
};
struct EllipseValues {
  double width = 10, height = 10;
  int mode = 0;
};
struct ConeValues {
  double start = 10, d1 = 10, d2 = 20, length = 10;
  int picked = 1;
};
struct RoundValues {
  CircleValues circle, two_arcs;
  EllipseValues ellipse;
  ConeValues cone;
};
// The values live in the session context, so a dialog opens with what its command used last. The
// circle and two_arcs sets are separate, so neither command changes the other's sizes.
RoundValues& V() {
  return session_context2d().parts.get<RoundValues>();
}

// The image is taken away whatever the pick returns, so callers may leave at once on a status
// below 1. A null image gives a plain pick.
int pick_with_image(RubberCallback2D image, double* x, double* y) {
  SetRubberBand2D(image);
  const int status = pick_point(kBoxPrompt, x, y);
  SetRubberBand2D(nullptr);
  return status;
}

bool circle_dialog(CircleValues& v) { return CircleDialog(&v.radius, &v.diameter, &v.mode, &v.size_entry) != 0; }

// The second point of a circle placed by centre and a point on it; the
// pick's status.
int circle_through_point(CircleValues& v, double cx, double cy) {
  SetRubberCircle2D(v.radius, cx, cy, 1);
  double x, y;
  const int status = pick_with_image(RubberCirclePrim2D, &x, &y);
  if (status < 1) return status;
  // A centre of (10, 10) and a pick at (13, 14) give hypot(3, 4) = 5 and a diameter of 10. An
  // ended pick returns earlier and leaves v as it was.
  v.radius = std::hypot(std::fabs(x - cx), std::fabs(y - cy));
  v.diameter = 2 * v.radius;
  return 1;
}

// One circle placement; 1 go on, 0 back to the dialog, -1 leave.
int place_circle(CircleValues& v) {
  if (v.mode == 0) {
    SetRubberCircle2D(v.radius, 0, 0, 0);
    primitive_rubber_state().variant = v.size_entry;
  }
  double x, y;
  const int status = pick_with_image(v.mode == 0 ? RubberCirclePrimBase2D : nullptr, &x, &y);
  if (status < 1) return status == 0 ? 0 : -1;
  AddTempPoint2D(x, y);
  if (v.mode == 0) {
    // The kind is read back from the bar after the pick, so CirclePrimCommand opens the bar with
    // the same choice next time.
    GetBasePointKind2D(&v.reference_kind);
    double ox = 0, oy = 0;
    BasePointOfRect2D(&ox, &oy);
    // The pick marks the chosen reference point of the bounding square; the offset turns it into
    // the position the circle is created at.
    x += ox, y += oy;
  } else if (const int second = circle_through_point(v, x, y); second < 1) {
    return second == 0 ? 0 : -1;
  }
  record_created(create_circle_prim(x, y, v.radius, v.mode, v.size_entry, 0, 0));
  return 1;
}

// Returns the same codes as place_circle. Mode 1 asks for two opposite corners of the bounding box
// and overwrites the remembered sizes with theirs.
int place_ellipse(EllipseValues& v) {
  if (v.mode == 0) SetRubberRect2D(0, v.width, v.height, 0);
  double x, y;
  int status = pick_with_image(v.mode == 0 ? RubberEllipse2D : nullptr, &x, &y);
  if (status < 1) return status == 0 ? 0 : -1;
  AddTempPoint2D(x, y);
  if (v.mode == 1) {
    SetRubberRect2D(2, x, y, 0);
    double x2, y2;
    status = pick_with_image(RubberEllipse2D, &x2, &y2);
    if (status < 1) return status == 0 ? 0 : -1;
    v.width = std::fabs(x2 - x), v.height = std::fabs(y2 - y);
    // Corners (0, 0) and (8, 4) give width 8, height 4 and the centre (4, 2); fabs above lets the
    // corners come in any order.
    x = (x + x2) / 2, y = (y + y2) / 2;
  }
  record_created(create_elprim(x, y, v.width, v.height, v.mode, 0, 0));
  return 1;
}

}  // namespace

void CirclePrimCommand() {
  CircleValues& v = V().circle;
  for (;;) {
    if (!circle_dialog(v)) return;
    // Placing does not change the mode, so a bar opened here is matched by the close after the
    // inner loop.
    const bool selector = v.mode == 0;
    if (selector) {
      OpenBasePointBar2D(&v.reference_kind);
      SetBaseRect2D(v.diameter, v.diameter, 0, 0);
      SetBaseRectAngle2D(0);
    }
    int result;
    while ((result = place_circle(v)) == 1) {
      if (selector) SetBaseRect2D(v.diameter, v.diameter, 0, 0);
    }
    if (selector) CloseBasePointBar2D();
    if (result < 0) return;
  }
}

void EllipsePrimCommand() {
  EllipseValues& v = V().ellipse;
  for (;;) {
    if (!EllipsePrimitiveDialog(&v.width, &v.height, &v.mode)) return;
    int result;
    while ((result = place_ellipse(v)) == 1) {
    }
    if (result < 0) return;
  }
}

void CircleTwoArcsCommand() {
  CircleValues& v = V().two_arcs;
  for (;;) {
    if (!circle_dialog(v)) return;
    for (;;) {
      if (v.mode == 0) {
        if (v.size_entry == 1) v.radius = v.diameter / 2;
        SetRubberCircle2D(v.radius, 0, 0, 0);
      }
      double x, y;
      const int status = pick_with_image(v.mode == 0 ? RubberCirclePrim2D : nullptr, &x, &y);
      if (status < 0) return;
      if (status == 0) break;
      AddTempPoint2D(x, y);
      if (v.mode == 1) {
        const int second = circle_through_point(v, x, y);
        if (second < 0) return;
        if (second == 0) break;
      }
      const double r = std::fabs(v.radius);
      // A second pick on the centre gives no circle; the command then reports it and ends instead
      // of returning to the dialog.
      if (r < get_Zor_epsilon_2d()) {
        report_coincide_points2d();
        return;
      }
      // Both arcs run from the right end to the left. With centre (0, 0) and r 5, upper goes from
      // (5, 0) through (0, 5) to (-5, 0), and lower passes (0, -5).
      Element2D* upper = create_arc(x + r, y, x, y + r, x - r, y, x, y, r);
      Element2D* lower = create_arc(x + r, y, x, y - r, x - r, y, x, y, r);
      if (!upper && !lower) continue;
      // One step holds both arcs, so a single undo removes the whole circle. The check above keeps
      // an empty step from being opened.
      Undo_beginStep();
      if (upper) Undo_createE(upper);
      if (lower) Undo_createE(lower);
      Undo_closeStep();
    }
  }
}

// ---- Reopening the round shapes ----

namespace {

// The old contour hidden and replaced by the kept shape in one step.
int replace_contour(Contour2D* old, Contour2D* kept) {
  Undo_beginStep();
  Undo_deleteC(old);
  Undo_createC(kept);
  Undo_closeStep();
  DrawContour2D(kept);
  return 1;
}

}  // namespace

// Returns 0 when the dialog is cancelled or the new shape cannot be made, and 1 after a
// replacement. The dialog works on a local copy, so the values remembered for CirclePrimCommand
// stay as they were.
int EditCirclePrim(Contour2D* c, PrimitiveRecord2D* r) {
  if (!c || !r) return 0;
  CircleValues v;
  // The record keeps the radius in d[2], the centre in d[4] and d[5], the mode in p1 and the size
  // entry in p2.
  v.radius = std::fabs(r->d[2]), v.diameter = 2 * v.radius, v.mode = r->p1, v.size_entry = r->p2;
  double x = r->d[4], y = r->d[5];
  AddTempPoint2D(x, y);
  if (!circle_dialog(v)) return 0;
  // The shape is first rebuilt at the old centre, so ending the pick below still keeps the
  // dialog's new size.
  Contour2D* kept = create_circle_prim(x, y, v.radius, v.mode, v.size_entry, 0, 0);
  if (!kept) {
    DrawContour2D(c);
    return 0;
  }
  EraseContour2D(c);
  if (v.mode != 1) SetRubberCircle2D(v.radius, 0, 0, v.mode);
  double px, py;
  if (pick_with_image(v.mode != 1 ? RubberCirclePrim2D : nullptr, &px, &py) >= 1 &&
      (v.mode != 1 || circle_through_point(v, px, py) >= 1) && v.radius > get_Zor_epsilon_2d()) {
    EraseContour2D(kept);
    if (Contour2D* placed = create_circle_prim(px, py, v.radius, v.mode, v.size_entry, 0, 0)) {
      // The first rebuild is deleted only once its successor exists; if that creation fails, kept
      // still points to a contour for replace_contour.
      delete_contour(kept);
      kept = placed;
    }
  }
  return replace_contour(c, kept);
}

// Follows the same course as EditCirclePrim, with the width and height in d[0] and d[1] of the
// record.
int EditEllipsePrim(Contour2D* c, PrimitiveRecord2D* r) {
  if (!c || !r) return 0;
  EllipseValues v{r->d[0], r->d[1], r->p1};
  if (!EllipsePrimitiveDialog(&v.width, &v.height, &v.mode)) return 0;
  Contour2D* kept = create_elprim(r->d[4], r->d[5], v.width, v.height, v.mode, 0, 0);
  if (!kept) {
    DrawContour2D(c);
    return 0;
  }
  EraseContour2D(c);
  if (v.mode != 1) SetRubberRect2D(v.mode, v.width, v.height, primitive_rubber_state().angle);
  double px, py;
  if (pick_with_image(v.mode != 1 ? RubberRectangle2D : nullptr, &px, &py) >= 1) {
    double cx = px, cy = py;
    bool placed_ok = true;
    if (v.mode == 1) {
      SetRubberRect2D(2, px, py, 0);
      double x2, y2;
      placed_ok = pick_with_image(RubberEllipse2D, &x2, &y2) >= 1;
      if (placed_ok) v.width = std::fabs(x2 - px), v.height = std::fabs(y2 - py), cx = (px + x2) / 2, cy = (py + y2) / 2;
    }
    const double t = get_Zor_epsilon_2d();
    // A box with a side no longer than the tolerance is ignored, and the shape rebuilt at the old
    // position stays.
    if (placed_ok && v.width > t && v.height > t) {
      EraseContour2D(kept);
      if (Contour2D* placed = create_elprim(cx, cy, v.width, v.height, v.mode, 0, 0)) {
        delete_contour(kept);
        kept = placed;
      }
    }
  }
  return replace_contour(c, kept);
}

// Returns -1 when the contour is not a primitive handled here, which callers can tell from the 0
// of an edit that was given up.
int EditPrimitive2D(Contour2D* c) {
  PrimitiveRecord2D* r = c ? c->record : nullptr;
  if (!r || r->record_kind != kRecPrimitive) return -1;
  switch (r->type) {
    case kPrimCircle: return EditCirclePrim(c, r);
    case kPrimEllipse: return EditEllipsePrim(c, r);
    case kPrimRectangle: return EditRectanglePrim(c, r);
    case kPrimKeyway: return EditKeywayPrim(c, r);
    case kPrimFrame: return EditFramePrim(c, r);
    default: return -1;
  }
}

void reset_primitive_commands2d() {
  V() = RoundValues{};
  reset_box_values();
  primitive_rubber_state() = PrimitiveRubberState{};
}

// ---- The group's entries ----

namespace {

// Asks and creates again until the dialog is cancelled, so the result is 0 in every case. Any
// number outside 4 to 7, such as the 8 in the table, gives the end face.
int turned_outlines(int which) {
  for (;;) {
    double pos = 0, a = 0, b = 0;
    int kind = 0;
    switch (which) {
      case 4:
        if (!CylinderDialog(&pos, &a, &b, &kind)) return 0;
        // The dialog fills a before b, but b is passed on first. Both are doubles, so the compiler
        // would not notice a swap; the cone below is reordered in the same way.
        create_turn_cylinder(pos, b, a);
        break;
      case 5: {
        ConeValues& c = V().cone;
        if (!ConeDialog(&c.start, &c.d1, &c.length, &c.d2, &c.picked)) return 0;
        create_turn_cone(c.start, c.length, c.d1, c.d2);
        break;
      }
      case 6:
        if (!SphereDialog(&pos, &a, &kind)) return 0;
        create_turn_sphere(pos, a);
        break;
      case 7:
        if (!TorusDialog(&pos, &a, &b, &kind)) return 0;
        create_turn_torus(pos, a, b);
        break;
      default:
        if (!EndFaceDialog(&pos, &a, &b, &kind)) return 0;
        create_turn_face(pos, a, b);
        break;
    }
  }
}

using zor2d::NamedCommand;
constexpr NamedCommand kCommands[] = {
    {"CirclePrimitive2D", &zor2d::command_entry<CirclePrimCommand>},
    {"RectanglePrimitive2D", &zor2d::command_entry<RectangleCommand>},
    {"KeywayPrimitive2D", &zor2d::command_entry<KeywayCommand>},
    {"CylinderOutlines2D", [](int) { return turned_outlines(4); }},
    {"ConeOutlines2D", [](int) { return turned_outlines(5); }},
    {"SphereOutlines2D", [](int) { return turned_outlines(6); }},
    {"TorusOutlines2D", [](int) { return turned_outlines(7); }},
    {"EndFaceOutlines2D", [](int) { return turned_outlines(8); }},
    {"FramePrimitive2D", &zor2d::command_entry<FrameCommand>},
    {"EllipsePrimitive2D", &zor2d::command_entry<EllipsePrimCommand>},
    {"EditPickedObject2D", &zor2d::command_entry<EditGeometryCommand>},
    {"CirclesAtCentres2D", &zor2d::command_entry<CircleTwoArcsCommand>},
};

}  // namespace

void Zor2DRegisterPrimitiveCommands() {
  WirePrimitiveFigure2D();
  zor2d::register_named_commands(kCommands);
}

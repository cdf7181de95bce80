// What follows the cursor while a primitive is placed: the one rubber
// state the commands fill before a pick, the placement a pending pick
// would give, and the images of the shapes drawn from their outline pieces.
#include <cmath>

#include "lib2d/draw2d.h"
#include "lib2d/context2d.h"
#include "lib2d/preview_pickers2d.h"
#include "lib2d/primitive_commands2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/settings2d.h"

namespace {

constexpr int kImageColour = 15;
constexpr int kEllipseSteps = 72;

// One preview per shape, held in the session context. The plain and the base-point callback of a
// shape share the same one.
struct Images {
  PreviewImage2D rectangle, frame, keyway, circle, ellipse;
};
Images& I() {
  return session_context2d().parts.get<Images>();
}

void draw_outline(const Outline2D& pieces) {
  for (const OutlinePiece2D& p : pieces) {
    if (p.arc) DrawArc2D(kImageColour, p.x1, p.y1, p.xm, p.ym, p.x2, p.y2, p.cx, p.cy, p.r);
    else DrawLine2D(kImageColour, p.x1, p.y1, p.x2, p.y2);
  }
}

using OutlineMaker = bool (*)(const BoxPlacement2D& p, double t, Outline2D* out);

// Goes from cursor to placement to outline, then turns the outline about the placement point. The
// outline makers are those the create functions use, so the preview follows the same geometry. An
// unknown phase, two sizes below the tolerance or an impossible outline draws nothing.
void draw_box_image(double x, double y, OutlineMaker make) {
  BoxPlacement2D p;
  if (!RubberBoxPlacement2D(x, y, &p)) return;
  const double t = get_Zor_epsilon_2d();
  if (std::fabs(p.size1) < t && std::fabs(p.size2) < t) return;
  Outline2D pieces;
  if (!make(p, t, &pieces)) return;
  rotate_outline(&pieces, p.x, p.y, p.angle);
  draw_outline(pieces);
}

bool rectangle_of(const BoxPlacement2D& p, double t, Outline2D* out) {
  return rectangle_outline(p.x, p.y, p.size1, p.size2, p.mode, t, out);
}
bool frame_of(const BoxPlacement2D& p, double t, Outline2D* out) {
  const PrimitiveRubberState& s = primitive_rubber_state();
  // The placement has no room for the corner size and kind, so they come from the rubber state,
  // where set_box_rubber puts them for frames.
  return frame_outline(p.x, p.y, p.size1, p.size2, s.radius, p.mode, s.variant, t, out);
}
bool keyway_of(const BoxPlacement2D& p, double t, Outline2D* out) {
  return keyway_outline(p.x, p.y, p.size1, p.size2, p.mode, t, out);
}

// The ellipse inscribed in the box between two corners, as a polygon
// fine enough for a preview.
void draw_ellipse_box(double x1, double y1, double x2, double y2) {
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, a = std::fabs(x2 - x1) / 2, b = std::fabs(y2 - y1) / 2;
  const double t = get_Zor_epsilon_2d();
  // Returns only if both half axes vanish; with one of them left the ellipse is still shown, as a
  // flat line.
  if (a < t && b < t) return;
  double px = cx + a, py = cy;
  for (int i = 1; i <= kEllipseSteps; ++i) {
    // 72 chords of 5 degrees each. The last one, at a full turn, closes the polygon.
    const double u = 2 * M_PI * i / kEllipseSteps;
    const double qx = cx + a * std::cos(u), qy = cy + b * std::sin(u);
    DrawLine2D(kImageColour, px, py, qx, qy);
    px = qx, py = qy;
  }
}

}  // namespace

PrimitiveRubberState& primitive_rubber_state() {
  return session_context2d().parts.get<PrimitiveRubberState>();
}

// Sets four fields and leaves extra, radius and variant as they were, so those must be set
// separately when the phase or shape reads them.
void SetRubberRect2D(int phase, double a, double b, double angle) {
  PrimitiveRubberState& s = primitive_rubber_state();
  s.phase = phase, s.a = a, s.b = b, s.angle = angle;
}

// Uses the same state as the boxes: radius is also the corner size of a frame, so the state has to
// be filled again before each kind of pick.
void SetRubberCircle2D(double radius, double a, double b, int phase) {
  PrimitiveRubberState& s = primitive_rubber_state();
  s.radius = radius, s.a = a, s.b = b, s.phase = phase;
}

// Turns the cursor into the placement that a pick there would give. Phases 0 and 1 hang a box of
// known size on the cursor; phases 2 to 4 keep the point (a, b) and measure from it. The phase is
// passed on as the outline mode.
bool RubberBoxPlacement2D(double x, double y, BoxPlacement2D* p) {
  PrimitiveRubberState& s = primitive_rubber_state();
  const double dx = x - s.a, dy = y - s.b, dist = std::hypot(dx, dy), theta = std::atan2(dy, dx);
  switch (s.phase) {
    case 0: *p = {x, y, std::fabs(s.a), std::fabs(s.b), s.angle, 0}; return true;
    case 1: *p = {x, y, s.a, s.b, s.angle, 1}; return true;
    case 2: *p = {s.a, s.b, dist * std::cos(theta - s.angle), dist * std::sin(theta - s.angle), s.angle, 2}; return true;
    // extra is the length of the side already picked. With the fixed point at (0,0), angle 0 and
    // extra 20, a cursor at (7,4) gives 20 by 4: its position along the side does not matter.
    case 3: *p = {s.a, s.b, s.extra, dist * std::sin(theta - s.angle), s.angle, 3}; return true;
    case 4:
      // The direction is written back to the shared state, so in this phase the angle there
      // follows the cursor.
      s.angle = theta;
      *p = {s.a, s.b, dist, s.extra, theta, 4};
      return true;
    default: return false;
  }
}

void DrawRectangleImage2D(double x, double y) { draw_box_image(x, y, rectangle_of); }
void DrawFrameImage2D(double x, double y) { draw_box_image(x, y, frame_of); }

void DrawKeywayImage2D(double x, double y) {
  const PrimitiveRubberState& s = primitive_rubber_state();
  // In the earlier phases a keyway is sized by its bounding box like the other shapes, so the
  // common path serves.
  if (s.phase < 3) return draw_box_image(x, y, keyway_of);
  // The end arcs' centres are the fixed point and the point along the
  // first side; the cursor gives the end radius (phase 3) or the length.
  const double dx = x - s.a, dy = y - s.b;
  BoxPlacement2D p;
  if (s.phase == 3) {
    // The distance from the cursor to the line through the first side is the end radius. With
    // extra 20 and a distance of 5 the image is 30 long and 10 wide.
    const double q = std::fabs(-std::sin(s.angle) * dx + std::cos(s.angle) * dy);
    p = {s.a, s.b, s.extra + 2 * q, 2 * q, s.angle, 3};
  } else {
    // Written through the accessor because s is a const reference to the same object.
    primitive_rubber_state().angle = std::atan2(dy, dx);
    // The cursor marks the far arc centre, so half of the width extra is added beyond each centre.
    p = {s.a, s.b, std::hypot(dx, dy) + s.extra, s.extra, std::atan2(dy, dx), 4};
  }
  const double t = get_Zor_epsilon_2d();
  Outline2D pieces;
  if (!keyway_of(p, t, &pieces)) return;
  rotate_outline(&pieces, p.x, p.y, p.angle);
  draw_outline(pieces);
}

void DrawCircleImage2D(double x, double y) {
  const PrimitiveRubberState& s = primitive_rubber_state();
  // In phase 1 the centre is fixed at (a, b) and the cursor gives the radius; otherwise the radius
  // is fixed and the circle hangs on the cursor.
  const double r = s.phase == 1 ? std::hypot(x - s.a, y - s.b) : s.radius;
  if (r < get_Zor_epsilon_2d()) return;
  if (s.phase == 1) DrawCircle2D(kImageColour, s.a, s.b, r);
  else DrawCircle2D(kImageColour, x, y, r);
}

void DrawEllipseImage2D(double x, double y) {
  const PrimitiveRubberState& s = primitive_rubber_state();
  switch (s.phase) {
    // Phase 0 centres the box on the cursor, phase 1 starts it there with sizes a and b, and phase
    // 2 spans it from the fixed corner (a, b) to the cursor.
    case 0: draw_ellipse_box(x - s.a / 2, y - s.b / 2, x + s.a / 2, y + s.b / 2); break;
    case 1: draw_ellipse_box(x, y, x + s.a, y + s.b); break;
    case 2: draw_ellipse_box(s.a, s.b, x, y); break;
    default: break;
  }
}

// ---- Callbacks ----

void RubberRectangle2D(int px, int py, int phase) { RunPreview2D(I().rectangle, DrawRectangleImage2D, px, py, phase); }
// The phase passed here belongs to the preview call and is separate from the phase in
// PrimitiveRubberState, which selects the geometry.
void RubberRectangleBase2D(int px, int py, int phase) {
  RunPreview2D(I().rectangle, DrawRectangleImage2D, px, py, phase, true);
}
void RubberFrame2D(int px, int py, int phase) { RunPreview2D(I().frame, DrawFrameImage2D, px, py, phase); }
void RubberFrameBase2D(int px, int py, int phase) { RunPreview2D(I().frame, DrawFrameImage2D, px, py, phase, true); }
void RubberKeyway2D(int px, int py, int phase) { RunPreview2D(I().keyway, DrawKeywayImage2D, px, py, phase); }
void RubberKeywayBase2D(int px, int py, int phase) {
  RunPreview2D(I().keyway, DrawKeywayImage2D, px, py, phase, true);
}
void RubberCirclePrim2D(int px, int py, int phase) { RunPreview2D(I().circle, DrawCircleImage2D, px, py, phase); }
void RubberCirclePrimBase2D(int px, int py, int phase) {
  RunPreview2D(I().circle, DrawCircleImage2D, px, py, phase, true);
}
void RubberEllipse2D(int px, int py, int phase) { RunPreview2D(I().ellipse, DrawEllipseImage2D, px, py, phase); }

void WirePrimitiveFigure2D() {
  // The arguments are reordered: form becomes the phase and value the angle.
  primitive_lines_figure2d().set = [](int form, double value, double a, double b) {
    SetRubberRect2D(form, a, b, value);
  };
  primitive_lines_figure2d().draw = DrawRectangleImage2D;
}

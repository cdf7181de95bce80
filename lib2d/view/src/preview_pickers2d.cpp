// Points asked with a preview: the figures of the slot, the moving
// contour list and the rectangle array, the preview callbacks that draw
// them (and the circle and the primitive being placed) at the cursor, and
// the pickers that install them around pick_point.
#include "lib2d/preview_pickers2d.h"

#include <cmath>
#include <cstdlib>

#include "contour/records.h"
#include "lib2d/base_point_bar2d.h"
#include "lib2d/context2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"

namespace {

constexpr int kFigureColour = 15;

struct RectArray {
  int count = 0, rows = 0;
  bool grid = true;
  double start_x = 0, start_y = 0, end_x = 0;
  PunchCursor2D punch;  // the imprint laid at each place
};

struct PreviewState {
  double fixed_x = 0, fixed_y = 0;  // the last picked point
  double slot_half_width = 0;
  double circle_radius = 0;
  RectArray array;
  BCnt* moving = nullptr;
  double moving_x = 0, moving_y = 0;  // the list's reference point
  BCntElement* moving_stop = nullptr;  // where the last image stopped
  PunchCursor2D punch;  // the imprint the punch cursor drags
  PreviewImage2D slot, circle, circle_base, primitive, contour, rect_array, punch_image;
  PrimitiveFigure2D primitive_figure;
};
PreviewState& P() {
  return session_context2d().parts.get<PreviewState>();
}

struct Frame {
  double ux, uy, nx, ny;  // unit direction and its left normal
};

// The direction from (x1, y1) to (x2, y2); false when the points lie
// within the 2D tolerance of each other (taxicab distance).
bool slot_frame(double x1, double y1, double x2, double y2, Frame* f) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (std::fabs(dx) + std::fabs(dy) < get_Zor_epsilon_2d()) return false;
  const double l = std::hypot(dx, dy);
  f->ux = dx / l, f->uy = dy / l, f->nx = -f->uy, f->ny = f->ux;
  return true;
}

void slot_sides(int colour, double r, double x1, double y1, double x2, double y2, const Frame& f) {
  DrawLine2D(colour, x1 + r * f.nx, y1 + r * f.ny, x2 + r * f.nx, y2 + r * f.ny);
  DrawLine2D(colour, x2 - r * f.nx, y2 - r * f.ny, x1 - r * f.nx, y1 - r * f.ny);
}

// The half circle of radius r about (cx, cy) from the left side through
// the point r along (ux, uy) to the right side (as the frame's normal
// names them).
void half_circle(int colour, double r, double cx, double cy, const Frame& f, double sign) {
  DrawArc2D(colour, cx + r * f.nx, cy + r * f.ny, cx + sign * r * f.ux, cy + sign * r * f.uy, cx - r * f.nx,
            cy - r * f.ny, cx, cy, r);
}

void rect_at(double cx, double cy) { DrawPunchOutline2D(kFigureColour, P().array.punch, cx, cy); }

void punch_figure(double x, double y) { DrawPunchOutline2D(kFigureColour, P().punch, x, y); }

// The arc of a shaped punch's node from the point before it, moved.
void shape_arc(int colour, const PunchElement2D& a, const PunchElement2D& b, double dx, double dy) {
  const double a0 = std::atan2(a.y - b.cy, a.x - b.cx), a1 = std::atan2(b.y - b.cy, b.x - b.cx);
  double sweep = a1 - a0;
  if (b.arc_mark > 0) {
    while (sweep <= 0) sweep += 2 * M_PI;
  } else {
    while (sweep >= 0) sweep -= 2 * M_PI;
  }
  const double mid = a0 + sweep / 2;
  DrawArc2D(colour, a.x + dx, a.y + dy, b.cx + b.r * std::cos(mid) + dx, b.cy + b.r * std::sin(mid) + dy,
            b.x + dx, b.y + dy, b.cx + dx, b.cy + dy, b.r);
}

void circle_figure(double x, double y) { DrawCircle2D(kFigureColour, x, y, P().circle_radius); }

void primitive_figure(double x, double y) {
  if (auto draw = P().primitive_figure.draw) draw(x, y);
}

void contour_figure(double x, double y) { P().moving_stop = DrawContourMovePreview2D(x, y, nullptr); }
// The image that stopped early is removed up to where it stopped.
void contour_erase(double x, double y) { DrawContourMovePreview2D(x, y, P().moving_stop); }

// Installs the callback for the pick and removes it on every exit; the
// point given becomes the last picked point.
int pick_with(RubberCallback2D callback, int prompt, double* x, double* y) {
  if (callback) SetRubberBand2D(callback);
  const int status = pick_point(prompt, x, y);
  if (callback) SetRubberBand2D(nullptr);
  if (status == 1) SetRubberFixedPoint2D(*x, *y);
  return status;
}

// The list's reference point: the first point of its first contour.
void take_moving_list(BCnt* list) {
  PreviewState& s = P();
  s.moving = list;
  s.moving_stop = nullptr;
  s.moving_x = s.moving_y = 0;
  if (list && list->first) s.moving_x = list->first->x, s.moving_y = list->first->y;
}

}  // namespace

void SetRubberFixedPoint2D(double x, double y) { P().fixed_x = x, P().fixed_y = y; }
void GetRubberFixedPoint2D(double* x, double* y) { *x = P().fixed_x, *y = P().fixed_y; }

PrimitiveFigure2D& primitive_lines_figure2d() { return P().primitive_figure; }

void reset_preview_pickers2d() { P() = PreviewState{}; }

// ---- Figures ----

void DrawSlotPreview2D(double x, double y) {
  const PreviewState& s = P();
  const double r = s.slot_half_width;
  Frame f{};
  DrawCircle2D(kFigureColour, x, y, r);
  if (!slot_frame(s.fixed_x, s.fixed_y, x, y, &f)) return;
  slot_sides(kFigureColour, r, s.fixed_x, s.fixed_y, x, y, f);
  half_circle(kFigureColour, r, s.fixed_x, s.fixed_y, f, -1);
}

void DrawSlot2D(int colour, int ends, double r, double x1, double y1, double x2, double y2) {
  Frame f{};
  if (!ends || !slot_frame(x1, y1, x2, y2, &f)) {
    DrawCircle2D(colour, x2, y2, r);
    return;
  }
  slot_sides(colour, r, x1, y1, x2, y2, f);
  half_circle(colour, r, x2, y2, f, 1);
  half_circle(colour, r, x1, y1, f, -1);
}

BCntElement* DrawContourMovePreview2D(double x, double y, BCntElement* stop) {
  const PreviewState& s = P();
  return DrawBCntListAt2D(kFigureColour, s.moving, x - s.moving_x, y - s.moving_y, stop);
}

void DrawPunchOutline2D(int colour, const PunchCursor2D& p, double x, double y) {
  if (p.kind == 5) {
    DrawCircle2D(colour, x, y, p.width / 2);
  } else if (p.kind == 6) {
    DrawRectangleBox2D(colour, x - p.width / 2, y - p.height / 2, x + p.width / 2, y + p.height / 2);
  } else if (p.kind == 7 && p.shape && p.shape->nodes) {
    const PunchShape2D& s = *p.shape;
    const double dx = x - s.ref_x, dy = y - s.ref_y;
    for (int i = 1; i < s.count; ++i) {
      const PunchElement2D &a = s.nodes[i - 1], &b = s.nodes[i];
      if (b.kind == 2 && b.r > 0) shape_arc(colour, a, b, dx, dy);
      else DrawLine2D(colour, a.x + dx, a.y + dy, b.x + dx, b.y + dy);
    }
  }
}

void DrawRectArrayPreview2D(double x, double y) {
  const RectArray& a = P().array;
  const int n = a.count;
  if (n < 2) return;
  const double step = 1.0 / (n - 1);
  if (!a.grid) {
    for (int k = 0; k < n; ++k) rect_at(a.start_x + k * step * (x - a.start_x), a.start_y + k * step * (y - a.start_y));
    return;
  }
  if (a.rows <= 1) {
    for (int k = 0; k < n; ++k) rect_at(a.start_x + k * step * (x - a.start_x), a.start_y);
    return;
  }
  for (int i = 0; i < a.rows; ++i) {
    const double row_y = a.start_y + i * (y - a.start_y) / (a.rows - 1);
    for (int j = 0; j < n; ++j) rect_at(a.start_x + j * step * (a.end_x - a.start_x), row_y);
  }
}

// ---- Preview callbacks ----

void RubberSlot2D(int px, int py, int phase) { RunPreview2D(P().slot, DrawSlotPreview2D, px, py, phase); }
void RubberCircle2D(int px, int py, int phase) { RunPreview2D(P().circle, circle_figure, px, py, phase); }
void RubberCircleBase2D(int px, int py, int phase) {
  RunPreview2D(P().circle_base, circle_figure, px, py, phase, true);
}
void RubberPrimitiveLinesBase2D(int px, int py, int phase) {
  RunPreview2D(P().primitive, primitive_figure, px, py, phase, true);
}
void RubberContourMoveBase2D(int px, int py, int phase) {
  RunPreview2D(P().contour, contour_figure, px, py, phase, true, contour_erase);
}
void RubberPunchBase2D(int px, int py, int phase) {
  RunPreview2D(P().punch_image, punch_figure, px, py, phase, true);
}
void RubberRectArrayBase2D(int px, int py, int phase) {
  RunPreview2D(P().rect_array, DrawRectArrayPreview2D, px, py, phase, true);
}

// ---- Pickers ----

extern "C" {

int PickPointRubber2D(int figure, int prompt, double* x, double* y, double size) {
  if (figure == 0) {
    P().slot_half_width = size;
    return pick_with(RubberSlot2D, prompt, x, y);
  }
  P().circle_radius = size;
  return pick_with(RubberCircle2D, prompt, x, y);
}

int PickPointWithPreview2D(int preview, int prompt, double* x, double* y, int figure, double value, double a,
                           double b, BCnt* list) {
  if (figure == 7 && !list) return 0;
  RubberCallback2D callback = nullptr;
  if (preview) {
    switch (figure) {
      case 5:
        P().circle_radius = value / 2;
        callback = RubberCircleBase2D;
        break;
      case 6:
        if (auto set = P().primitive_figure.set) set(0, value, a, b);
        callback = RubberPrimitiveLinesBase2D;
        break;
      case 7:
        take_moving_list(list);
        callback = RubberContourMoveBase2D;
        break;
      default: break;
    }
  }
  const int status = pick_with(callback, prompt, x, y);
  if (figure == 7) P().moving = nullptr, P().moving_stop = nullptr;  // the list stays the caller's
  return status;
}

int PickPointRectArray2D(int prompt, double* x, double* y, int count, int rows, double start_x, double start_y,
                         double end_x, int, int, double width, double height) {
  RectArray& a = P().array;
  a.count = std::abs(count);
  a.grid = count >= 0;
  a.rows = rows;
  a.start_x = start_x, a.start_y = start_y, a.end_x = end_x;
  a.punch = PunchCursor2D{6, width, height, nullptr};
  SetBaseRect2D(width, height, 0, 0);
  return pick_with(RubberRectArrayBase2D, prompt, x, y);
}

}  // extern "C"

int PickPointWithPunchCursor(int prompt, const PunchCursor2D& punch, double* x, double* y) {
  P().punch = punch;
  const int status = pick_with(RubberPunchBase2D, prompt, x, y);
  P().punch.shape = nullptr;  // the outline stays the caller's
  return status;
}

int PickPointWithHitRowCursor(int prompt, double start_x, double start_y, int count, int rows, double end_x,
                              const PunchCursor2D& punch, double* x, double* y) {
  RectArray& a = P().array;
  a.count = std::abs(count);
  a.grid = count >= 0;
  a.rows = rows;
  a.start_x = start_x, a.start_y = start_y, a.end_x = end_x;
  a.punch = punch;
  const int status = pick_with(RubberRectArrayBase2D, prompt, x, y);
  a.punch.shape = nullptr;
  return status;
}

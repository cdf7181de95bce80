// Points asked with a preview: the figures of the slot, the moving
// contour list and the rectangle array, the preview callbacks that draw
// them (and the circle and the primitive being placed) at the cursor, and
// the pickers that install them around pick_point.
#include "lib2d/preview_pickers2d.h"

#include <cmath>
#include <cstdlib>

#include "contour/records.h"
#include "lib2d/base_point_bar2d.h"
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
  double width = 0, height = 0;
};

struct PreviewState {
  double fixed_x = 0, fixed_y = 0;  // the last picked point
  double slot_half_width = 0;
  double circle_radius = 0;
  RectArray array;
  BCnt* moving = nullptr;
  double moving_x = 0, moving_y = 0;  // the list's reference point
  BCntElement* moving_stop = nullptr;  // where the last image stopped
  PreviewImage2D slot, circle, circle_base, primitive, contour, rect_array;
  PrimitiveFigure2D primitive_figure;
};
PreviewState& P() {
  static PreviewState s;
  return s;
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

void rect_at(double cx, double cy) {
  const RectArray& a = P().array;
  DrawRectangleBox2D(kFigureColour, cx - a.width / 2, cy - a.height / 2, cx + a.width / 2, cy + a.height / 2);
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
  a.width = width, a.height = height;
  SetBaseRect2D(width, height, 0, 0);
  return pick_with(RubberRectArrayBase2D, prompt, x, y);
}

}  // extern "C"

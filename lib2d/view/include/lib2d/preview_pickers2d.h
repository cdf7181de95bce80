#pragma once
// Points asked with a figure following the cursor: a slot from the last
// picked point, a circle, a primitive being placed, a moving contour list
// and an array of rectangles. Each picker installs its preview, asks the
// point with pick_point, removes the preview and keeps a given point as
// the last picked point (the fixed end of the slot). Results are those of
// pick_point: 1 a point, 0 or less ended.
#include "lib2d/draw2d.h"

struct BCnt;
struct BCntElement;

// A punch imprint that follows the cursor: kind 5 a circle of diameter
// width, 6 a width x height rectangle, 7 the shape's outline with its
// reference point at the cursor.
struct PunchCursor2D {
  int kind = 6;
  double width = 0, height = 0;
  const PunchShape2D* shape = nullptr;
};

extern "C" {

// Figure 0 the slot of half-width size from the last picked point, any
// other the circle of radius size.
int PickPointRubber2D(int figure, int prompt, double* x, double* y, double size);
// With the preview on: figure 5 a circle of diameter value, 6 the
// line-only primitive being placed (value and the two values go to its
// figure), 7 the contour list moved by its reference point (the first
// point of its first contour); 0 for figure 7 without a list. Other
// figures, or the preview off, ask the point without one.
int PickPointWithPreview2D(int preview, int prompt, double* x, double* y, int figure, double value, double a,
                           double b, BCnt* list);
// Rectangles of width × height: a positive count lays count columns from
// the start point to end x in rows up to the cursor (a single row along
// the cursor with at most one row); a negative count lays |count| of them
// on the line from the start point to the cursor. The two integers after
// end x are taken as callers pass them and not used.
int PickPointRectArray2D(int prompt, double* x, double* y, int count, int rows, double start_x, double start_y,
                         double end_x, int, int, double width, double height);

}  // extern "C"

// The punch's imprint dragged by the cursor (moved by the reference-point
// selector's offset, as the hit will be).
int PickPointWithPunchCursor(int prompt, const PunchCursor2D& punch, double* x, double* y);
// Imprints laid as PickPointRectArray2D lays its rectangles: a negative
// count the sloping row from the start point to the cursor, a positive
// count the row to the cursor's x with at most one row, else count
// columns up to end x in rows up to the cursor. The reference-point
// selector keeps the rectangle the caller set.
int PickPointWithHitRowCursor(int prompt, double start_x, double start_y, int count, int rows, double end_x,
                              const PunchCursor2D& punch, double* x, double* y);

// The last picked point: the fixed end of the slot preview.
void SetRubberFixedPoint2D(double x, double y);
void GetRubberFixedPoint2D(double* x, double* y);

// ---- Figures (colour 15 unless given) ----
// The slot from the last picked point to (x, y).
void DrawSlotPreview2D(double x, double y);
// A slot of half-width r between two points; only the circle at the
// second with the ends off or the points together.
void DrawSlot2D(int colour, int ends, double r, double x1, double y1, double x2, double y2);
// The moving contour list placed at (x, y), up to stop; the element where
// the drawing stopped.
BCntElement* DrawContourMovePreview2D(double x, double y, BCntElement* stop);
void DrawRectArrayPreview2D(double x, double y);
// A punch imprint's outline with its reference point at (x, y).
void DrawPunchOutline2D(int colour, const PunchCursor2D& punch, double x, double y);

// ---- Preview callbacks (rubber band protocol) ----
void RubberSlot2D(int px, int py, int phase);
void RubberCircle2D(int px, int py, int phase);
void RubberCircleBase2D(int px, int py, int phase);
void RubberPrimitiveLinesBase2D(int px, int py, int phase);
void RubberContourMoveBase2D(int px, int py, int phase);
void RubberRectArrayBase2D(int px, int py, int phase);
void RubberPunchBase2D(int px, int py, int phase);

// The primitive commands hand their line-only figure here: set gets the
// form and the values of the primitive being placed, draw draws it at a
// world point. Without them the primitive preview draws nothing.
struct PrimitiveFigure2D {
  void (*set)(int form, double value, double a, double b) = nullptr;
  void (*draw)(double x, double y) = nullptr;
};
PrimitiveFigure2D& primitive_lines_figure2d();

// Back to the state at load (tests).
void reset_preview_pickers2d();

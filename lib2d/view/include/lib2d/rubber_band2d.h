#pragma once
// What follows the cursor while a 2D command waits for a point: a preview
// drawn with exclusive-or, so that drawing it a second time at the same
// place removes it. A preview callback gets (px, py, phase): phase 0 draws
// at the cursor, 1 moves there (removes the image at the remembered point,
// draws at the cursor), 2 removes; -1 draws again at the remembered point
// (after a redraw of the window). Also the direction mark that redraws
// show at the view's mark point, and the one temporary spline element.
#include "lib2d/detail.h"

using RubberCallback2D = void (*)(int px, int py, int phase);

// Remembers the callback (or none) and hands it to the core's dynamic cursor.
void SetRubberBand2D(RubberCallback2D callback);
// The remembered callback with phase 2.
void ResetRubberBand2D();
RubberCallback2D CurrentRubberBand2D();

// ---- Preview callbacks ----
// Where a preview's image was drawn last, so that drawing it again there
// removes it.
struct PreviewImage2D {
  double x = 0, y = 0;
  bool drawn = false;
};
using PreviewFigure2D = void (*)(double x, double y);
// The protocol every preview callback follows: under the display lock,
// in exclusive-or, the figure at the cursor's world point (moved by the
// reference-point selector's offset when base_offset), the image at the
// remembered point removed first by erase (the figure itself when null).
void RunPreview2D(PreviewImage2D& image, PreviewFigure2D figure, int px, int py, int phase, bool base_offset = false,
                  PreviewFigure2D erase = nullptr);
// A line in colour 15 from the last temporary construction point to the cursor.
void RubberLineFromPoint2D(int px, int py, int phase);
// Lines in colour 15 from the last one or two temporary points to the cursor.
void RubberLinesFromPoints2D(int px, int py, int phase);
// The spline and Bezier-edit figures below.
void RubberSpline2D(int px, int py, int phase);
void RubberBezierEdit2D(int px, int py, int phase);

// ---- Figures of the spline input and the Bezier editing (colour 15) ----
// Mode 0 none, 1 one fixed point (x1, y1), 2 the two last fixed points,
// older first; the start direction comes from the temporary spline.
void set_spline_rubber(int mode, double x1, double y1, double x2, double y2);
void draw_spline_rubber(double x, double y);
// The segment P0..P3 and, unless end_flag, P3..P6 around the grabbed
// point k; with smooth the neighbouring handles follow.
void set_bezier_edit_rubber(int k, int end_flag, const double x[7], const double y[7], int smooth);
void draw_bezier_edit_rubber(double x, double y);
// The seven points as the last drawing left them (tests).
void bezier_edit_rubber_points(double x[7], double y[7]);

// ---- Direction mark ----
void SetDirectionMark2D(int show, int colour, int size, double dx, double dy);
void DrawDirectionMark2D();
// In pixels at the view's mark point: an arrow 20·size pixels long
// pointing along (dx, dy), or a tick across it.
void DrawArrowMark2D(int colour, int size, double dx, double dy);
void DrawTickMark2D(int colour, double dx, double dy);

// ---- The temporary spline ----
// A spline element through the temporary points and (x, y), colour 13,
// drawn; nothing below three temporary points.
Element2D* ShowTempSpline2D(double x, double y);
void ClearTempElement2D();
// The direction (radians) and length of the incoming control leg of the
// temporary spline's second-to-last node; 0 and 0 without one.
void TempSplineEndDirection2D(double* angle, double* length);

// Back to the state at load (tests).
void reset_rubber_band2d();

#pragma once
// The commands that place the parametric shapes with picks (rectangle,
// frame, keyway, circle, ellipse), the circle of two free arcs, the
// outlines of turned bodies, the reopening of a placed shape in its
// dialog, and the rubber images that show the shape a pending pick builds.
#include "lib2d/detail.h"

// ---- Rubber state ----
// What the images show: phase 0 the shape centred on the cursor with the
// sizes a, b; 1 a corner at the cursor, the other at the cursor plus
// (a, b); 2 the first corner (a, b), the cursor the opposite one in the
// frame turned by angle; 3 the first side from (a, b), extra long along
// angle, the cursor's distance from its line the other size; 4 the first
// side from (a, b) to the cursor (its direction written to angle), extra
// the other size. variant: the frame's corner kind or the circle's size
// entry; radius: the frame's corner size or the circle's radius. Written
// by the command thread only while no image callback is installed.
struct PrimitiveRubberState {
  int phase = 0, variant = 0;
  double angle = 0, radius = 0, a = 0, b = 0, extra = 0;
};
PrimitiveRubberState& primitive_rubber_state();
void SetRubberRect2D(int phase, double a, double b, double angle);
void SetRubberCircle2D(double radius, double a, double b, int phase);

// Where the pending pick at (x, y) would put a box-like shape: its given
// point, signed sizes, angle and placement mode; false in no phase.
struct BoxPlacement2D {
  double x, y, size1, size2, angle;
  int mode;
};
bool RubberBoxPlacement2D(double x, double y, BoxPlacement2D* p);

// Images in colour 15 at the cursor, and their rubber callbacks (the Base
// forms first move the cursor by the reference point's offset).
void DrawRectangleImage2D(double x, double y);
void DrawFrameImage2D(double x, double y);
void DrawKeywayImage2D(double x, double y);
void DrawCircleImage2D(double x, double y);
void DrawEllipseImage2D(double x, double y);
void RubberRectangle2D(int px, int py, int phase);
void RubberRectangleBase2D(int px, int py, int phase);
void RubberFrame2D(int px, int py, int phase);
void RubberFrameBase2D(int px, int py, int phase);
void RubberKeyway2D(int px, int py, int phase);
void RubberKeywayBase2D(int px, int py, int phase);
void RubberCirclePrim2D(int px, int py, int phase);
void RubberCirclePrimBase2D(int px, int py, int phase);
void RubberEllipse2D(int px, int py, int phase);
// Hands the rectangle image to the view's primitive preview.
void WirePrimitiveFigure2D();

// ---- Commands (each runs until the person leaves it) ----
void RectangleCommand();
void FrameCommand();
void KeywayCommand();
void CirclePrimCommand();
void EllipsePrimCommand();
void CircleTwoArcsCommand();

// ---- Reopening a placed shape ----
// 1 when the contour was replaced by the rebuilt shape (one undo step),
// 0 when the dialog was cancelled or the shape cannot be built (the old
// contour stays as it was).
int EditRectanglePrim(Contour2D* c, PrimitiveRecord2D* r);
int EditFramePrim(Contour2D* c, PrimitiveRecord2D* r);
int EditKeywayPrim(Contour2D* c, PrimitiveRecord2D* r);
int EditCirclePrim(Contour2D* c, PrimitiveRecord2D* r);
int EditEllipsePrim(Contour2D* c, PrimitiveRecord2D* r);
// By the record's kind; -1 when the contour carries no primitive record
// of the five kinds.
int EditPrimitive2D(Contour2D* c);

// Back to the values at load (tests).
void reset_primitive_commands2d();

// Registers the group's commands under the names the groups call.
void Zor2DRegisterPrimitiveCommands();

#pragma once
// Arrows drawn at points of the model while a command asks the person for
// a direction, and the question itself: the arrow of each candidate is
// shown in turn, the left button or Enter takes it, the right button shows
// the next one, Esc cancels. The table of shown arrows lives for the run;
// the scene redraw draws every arrow in it again.
#include "model/obj3d.h"

extern "C" {

// A row for the arrow, drawn at once: its index (free rows are reused), or
// -1 when the table could not grow (the arrows shown stay in it).
int AddDirectionArrow(const double point[3], const double direction[3]);
// Erases the arrow of the row; the last row leaves the table, others are
// freed for reuse. An index outside the table is ignored.
void RemoveDirectionArrow(int index);
// The same for each index, last element first, with one redraw.
void RemoveDirectionArrows(const int* indexes, int n);
void DrawDirectionArrow(const double point[3], const double direction[3], int image_id);

// 1..n: the direction taken; 0 cancelled.
int ChooseDirectionArrow(const double point[3], int prompt, int n, const double (*directions)[3]);
// 1 first, -1 second, 0 cancelled.
int ConfirmDirection(const double point[3], const double first[3], const double second[3], int prompt);
int ConfirmDirectionFlip(const double point[3], const double direction[3]);
int ConfirmDirectionAlt(const double point[3], const double first[3], const double second[3]);
// Asks which way the curve runs at t; the second answer reverses it. 1
// accepted, 0 cancelled.
int ConfirmCurveDirection(Obj3D* curve, double t);

}  // extern "C"

namespace zor::modelling {

// Draws every arrow of the table again. The scene redraw of the model
// layer calls it through the entry table under the name
// "DrawDirectionArrows".
void DrawDirectionArrows();

struct ArrowRow {
  double point[3];
  double direction[3];
  int in_use;
  int image_id;  // -11 - row index: never an entity's id
};
// The table as it stands (rows [0, count)).
const ArrowRow* arrow_rows();
int arrow_count();
// Forgets every arrow (tests).
void reset_arrows();

// The two closed outlines of an arrow in view coordinates (x, y pairs):
// the outer one and the smaller one inside it.
struct ArrowOutline {
  double outer[9][2];
  double inner[9][2];
};
// For the point and direction in the view (0 XY, 1 XZ, 2 YZ, 3 arbitrary)
// whose window is {x1, x2, y1, y2}.
ArrowOutline arrow_outline(const double point[3], const double direction[3], int view, const double window[4]);

}  // namespace zor::modelling

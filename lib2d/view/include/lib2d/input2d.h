#pragma once
// What the drafting and machining commands ask of the person in the 2D
// window: one object of given kinds, a point on an element or on a contour's
// member, the crossing of two elements, a temporary construction point, the
// confirmation of a candidate line, arc or the temporary points, and the
// loading of a block of stored parameters into the caller's variables.
// Pickers return the input status (1 a point, 0 or less ended, cancelled
// or taken back) or the answer of the confirming question.
#include "lib2d/detail.h"
#include "lib2d/temp_points2d.h"
#include "utils/dialog_params.h"

extern "C" {

// One object of the kinds (1 points and circles, 2 lines, 4 arcs, 8
// splines, 16 contours, 64 texts, 128 dimensions); prompt 0 takes the
// kinds' default prompt. -1 after message 502 when the detail holds
// nothing of the kinds.
int PickObject2D(int prompt, int kinds, ObjectRef2D* ref);
// A point on the element nearest to the click (within the window width),
// the reference given the element and the point; confirmed at the point.
int PickPointOnElement2D(ObjectRef2D* ref);
// The same on the members of the reference's contour: the member goes to
// the reference's sub-object.
int PickPointOnContour2D(ObjectRef2D* ref);
// The crossing of two lines, arcs or splines nearest to the click.
int PickCrossingPoint2D(int prompt, double* x, double* y);
// A temporary construction point, confirmed.
int PickTempPoint2D(TempPoint2D** point);
// Question 82 about a candidate line, an arc through three points, or the
// temporary construction points shown highlighted; the answer.
int ConfirmLine2D(double x1, double y1, double x2, double y2);
int ConfirmArc3P2D(double x1, double y1, double x2, double y2, double x3, double y3);
int ConfirmTempPoints2D();
// The stored parameters into the caller's variables; a text entry's
// variable points to the caller's buffer (ZDP_TEXT_BUF_SIZE bytes), which
// receives a copy of the stored text. 1.
int LoadParamBlock(ZdpParam* entries, int count);
// A stroke font of the fonts folder chosen from their list (cached in
// "font.ini" there for the day it was written); font_path (260 bytes)
// names the current font and receives the chosen one. 1 chosen, -1
// cancelled or no font (520); a chosen font file that is gone gives 804
// and the list again.
int ChooseStrokeFont2D(char* font_path);

}  // extern "C"

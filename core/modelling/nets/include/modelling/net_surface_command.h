#pragma once
// The net surface command (operation 5 of the surfaces panel) and the
// selection of its curve lists.
#include "model/ent_list.h"

extern "C" {

// Picks x-curves, then y-curves (fewer than two: their number is asked
// and they are laid across the x-curves) and commits the Bezier surface
// through the net; 1 when committed, 0 otherwise (errors 201 and 513).
int NetSurfaceCommand();
// Picks curves into *list as spline copies (direction confirmed each
// time) until the person ends the selection; picking the first curve
// again closes the list. The number of curves added; 0 when cancelled.
int SelectNetCurves(EntListNode** list, int prompt);
// n y-curves at equal parameter steps across the x-curves (smooth splines
// through their points), each put at the head of *y_curves; 1 done, 0 a
// chain, point, spline or node failed.
int MakeEqualStepYCurves(EntListNode* x_curves, EntListNode** y_curves, int n);
// The surfaces panel's switch: 1 when splines are re-parametrised by arc
// length for surfaces (initially), else 0; the setter returns the old one.
int GetSplineReparamMode();
int SetSplineReparamMode(int mode);

}  // extern "C"

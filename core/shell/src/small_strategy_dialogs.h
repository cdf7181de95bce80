#pragma once
// The small dialogs of the 3D strategies: the previous cutter of the rest
// machining, the heights of a Z-level run, the kind of a boundary curve,
// the UV window of a surface and the start of a run. Each returns 1 on OK
// (the values are then taken over) and 0 on Cancel (nothing changes).
#include "platform/win_types.h"

extern "C" {

// "EDITCUTTER": D, R, L and the taper angle a in degrees; R above D/2 is
// refused.
int EditReworkCutter(HWND owner, double values[4]);
// "RM_HEIGHTS": the step and its kind kept under "Sys/Mill/ZLevel"; with
// steps along a curve the second and third height are left as they are.
int ZLevelHeightsDialog(double* first, double* second, double* third);
// "BND_TYPE": kind 0..2 and the switch of kind 1; no_third forbids kind 2.
int BoundaryTypeDialog(int* kind, int* flag, int no_third);
// "DLGMILUV": smallest u, smallest v, largest u, largest v, each checked
// against its own lower and upper limit.
int UvWindowDialog(double values[4], const double lower[4], const double upper[4]);
// "DLGMILENTR": x and y of the start, the safe plane and the block top.
int EntryMoveDialog(double* x, double* y, double* safe, double* top);

}  // extern "C"

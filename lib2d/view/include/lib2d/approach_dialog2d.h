#pragma once
// The dialog "PDOTH" of the lead-in and lead-out elements: the kind of
// lead (0..6), the first and second length A and B, the radius R, the
// angle D in degrees and whether the mirror lead is made too. The values
// stay with the library between calls.
#include "lib2d/export.h"

struct ApproachValues2D {
  double a = 10, b = 10, r = 20, d = 60;
  int kind = 0;
  int both = 1;
};
// The values the dialog shows next (tests and the first showing).
ZOR2D_API ApproachValues2D& approach_values2d();

// 1 on OK with the caller's variables set from the dialog, 0 on Cancel
// (the variables untouched). The variables are shown first.
ZOR2D_API int ApproachDialog(double* a, double* b, double* r, double* d, int* kind, int* both);

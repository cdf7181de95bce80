#pragma once
// The per-pass tables of the strategy that mills between two boundaries:
// arc length along each computed pass against its parameter, so that the
// next pass or point can be placed a given distance further along every
// pass at once.
#include "mesh/machining_state.h"

namespace zor::mesh {

// Piecewise-linear y(x) over n >= 2 entries, extrapolated linearly along
// the first and the last segment. Two equal neighbouring abscissae give
// the segment's first ordinate.
double InterpolateTable(int n, const double* xs, const double* ys, double x);

// Advances by offset along every pass from parameter t and writes the
// smallest parameter reached: 1, or 0 with 10.0 written when no pass has a
// usable table.
int LowestProfileHeight(double t, double* result, double offset);

// Frees the tables of the global state; 1.
int FreeProfileTables();
// Frees one set of tables and empties it.
void FreePassParamTables(PassParamTables& tables);

}  // namespace zor::mesh

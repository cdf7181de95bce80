/*
 * Shifts a pass parameter by a length in the tables of the machining state and finds the lowest
 * parameter that results. One linear interpolation serves both directions, with the columns
 * swapped.
 */
#include "mesh/pass_tables.h"

#include <cstdlib>

namespace zor::mesh {

// Beyond either end the nearest segment is extended, not clamped: xs {0, 2}, ys {0, 10} and x = 3
// give 15. Needs n >= 2 and ascending xs.
double InterpolateTable(int n, const double* xs, const double* ys, double x) {
  int a = 0, b = 1;
  if (x <= xs[1]) {
    // the first segment
  } else if (x >= xs[n - 1]) {
    a = n - 2;
    b = n - 1;
  } else {
    // The scan needs no bound, as x is below the last entry here.
    b = 2;
    while (x > xs[b]) ++b;
    a = b - 1;
  }
  const double dx = xs[b] - xs[a];
  if (dx == 0.0) return ys[a];
  return ys[a] + (ys[b] - ys[a]) / dx * (x - xs[a]);
}

int LowestProfileHeight(double t, double* result, double offset) {
  const PassParamTables& tables = MeshMachining().PassTables;
  // Both start above any pass parameter.
  *result = 10.0;
  double lowest = 100.0;
  for (int i = 0; i < tables.TableCount; ++i) {
    const int n = tables.TableSizes[i];
    if (n < 2) continue;
    const double* lengths = tables.TableLength[i];
    const double* params = tables.TableParam[i];
    const double s = InterpolateTable(n, params, lengths, t) + offset;
    const double v = InterpolateTable(n, lengths, params, s);
    if (v < lowest) lowest = v;
  }
  // A lowest value of 10 or more counts as no result.
  if (lowest < 10.0) {
    *result = lowest;
    return 1;
  }
  return 0;
}

void FreePassParamTables(PassParamTables& tables) {
  for (int i = 0; i < tables.TableCount; ++i) {
    if (tables.TableLength) std::free(tables.TableLength[i]);
    if (tables.TableParam) std::free(tables.TableParam[i]);
  }
  std::free(tables.TableSizes);
  std::free(tables.TableLength);
  std::free(tables.TableParam);
  // Drops the freed pointers, so that a second call cannot free them again.
  tables = PassParamTables{};
}

int FreeProfileTables() {
  FreePassParamTables(MeshMachining().PassTables);
  return 1;
}

}  // namespace zor::mesh

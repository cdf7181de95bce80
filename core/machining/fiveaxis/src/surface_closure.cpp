/*
 * Tells whether a surface meets itself across its parameter ranges: 1 for neither, 2 across u, 3
 * across v, 4 for both, and 0 for a null surface. Each direction is judged by a single pair of
 * opposite edge points, halfway along the other range.
 */
#include "fiveaxis/surface_closure.h"

#include <cmath>

#include "base/shell_state.h"
#include "model/surface_eval.h"

namespace zor::fiveaxis {
namespace {

double gap(const SurfaceData* s, double u1, double v1, double u2, double v2) {
  double a[3], b[3], d[5][3];
  GeomQuery(s, u1, v1, a, d[0], d[1], d[2], d[3], d[4]);
  GeomQuery(s, u2, v2, b, d[0], d[1], d[2], d[3], d[4]);
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

}  // namespace

int surface_closure(const SurfaceData* s) {
  if (s == nullptr) return 0;
  double tolerance = 0;
  ZorGetTolerance(&tolerance);
  const double U = s->u_range, V = s->v_range;
  // The comparison is strict: at zero tolerance even coinciding edges count as open.
  const bool across_u = gap(s, 0, V / 2, U, V / 2) < tolerance;
  const bool across_v = gap(s, U / 2, 0, U / 2, V) < tolerance;
  if (across_u && across_v) return 4;
  if (across_u) return 2;
  return across_v ? 3 : 1;
}

}  // namespace zor::fiveaxis

// The normal of a surface that steps off degenerate points.
#include "model/surface_normal.h"

#include <cmath>

#include "model/eval_services.h"
#include "model/surface_eval.h"

extern "C" {

// Takes the cross product of the first derivatives as the normal, not scaled to unit length, and
// where it is too short retries at up to 32 nearby parameters. The point stays that of (u, v), as
// retries write theirs to scratch. A result of 0 means that no try gave a usable normal.
int SurfaceNormalEval(const SurfaceData* s, double u, double v, double point[3], double normal[3]) {
  constexpr double kShort = 1.1920928955078125e-7;
  double Su[3], Sv[3];
  auto cross_at = [&](double a, double b, double* p) {
    GeomQuery(s, a, b, p, Su, Sv, nullptr, nullptr, nullptr);
    normal[0] = Su[1] * Sv[2] - Su[2] * Sv[1];
    normal[1] = Su[2] * Sv[0] - Su[0] * Sv[2];
    normal[2] = Su[0] * Sv[1] - Su[1] * Sv[0];
    return std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]) > kShort;
  };
  if (cross_at(u, v, point)) return 1;
  const double h = 0.1 * zor::model::global_tolerance();
  double up = u, um = u, vp = v, vm = v, eu = u, ev = v;
  double scratch[3];
  // One coordinate changes per try, circling outward: (u+h, v), (u+h, v+h), (u-h, v+h), (u-h,
  // v-h), (u+2h, v-h). A step that would leave the domain is not taken.
  for (int k = 0; k < 32; ++k) {
    switch (k % 4) {
      case 0:
        if (up + h <= s->u_range) up += h;
        eu = up;
        break;
      case 1:
        if (vp + h <= s->v_range) vp += h;
        ev = vp;
        break;
      case 2:
        if (um - h >= 0) um -= h;
        eu = um;
        break;
      default:
        if (vm - h >= 0) vm -= h;
        ev = vm;
        break;
    }
    if (cross_at(eu, ev, scratch)) return 1;
  }
  return 0;
}

int SurfaceNormal(const SurfaceData* s, double u, double v, double normal[3]) {
  double point[3];
  return SurfaceNormalEval(s, u, v, point, normal);
}

}  // extern "C"

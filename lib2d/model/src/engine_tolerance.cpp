#include "lib2d/engine_tolerance.h"

#include <cmath>

namespace {
constexpr double kEps = 1.1920929e-7;
EngineTolerances2D g_tol{0.01, 0.01 / 9, 0.01 / 3, 0.01 / 30, 0.05};
}  // namespace

double set_engine_tolerances_2d(double accuracy, double far_value) {
  double t = std::fabs(accuracy);
  if (t < kEps) t = kEps;
  g_tol.tolerance = t;
  g_tol.tol9 = t / 9;
  g_tol.tol3 = t / 3;
  g_tol.smallest = t / 30 < kEps ? t / 30 : kEps;
  double f = std::fabs(far_value);
  g_tol.far = f > t ? f : 3 * t;
  return t;
}

EngineTolerances2D engine_tolerances_2d() { return g_tol; }

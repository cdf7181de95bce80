/*
 * Derives a set of graded tolerances from one accuracy and keeps them in the detail context.
 */
#include "lib2d/engine_tolerance.h"

#include <cmath>

#include "lib2d/context2d.h"

namespace {
constexpr double kEps = 1.1920929e-7;
}  // namespace

double set_engine_tolerances_2d(double accuracy, double far_value) {
  EngineTolerances2D& tol = detail_context2d().engine_tolerances;
  double t = std::fabs(accuracy);
  if (t < kEps) t = kEps;
  tol.tolerance = t;
  tol.tol9 = t / 9;
  tol.tol3 = t / 3;
  tol.smallest = t / 30 < kEps ? t / 30 : kEps;
  double f = std::fabs(far_value);
  // A far value not above the tolerance, zero included, becomes three times the tolerance.
  tol.far = f > t ? f : 3 * t;
  return t;
}

EngineTolerances2D engine_tolerances_2d() { return detail_context2d().engine_tolerances; }

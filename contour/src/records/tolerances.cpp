/*
 * Derives a set of tolerances from an accuracy and a far distance; the setter replaces the engine
 * context's set whole, and the getters read it back.
 */
#include "contour/tolerances.h"

#include <cmath>

#include "engine_context.h"
#include "tolerances_internal.h"

EngineTolerances& gEngineTol = gContourEngine.tolerances;

EngineTolerances EngineTolerancesFor(double accuracy, double far) {
  EngineTolerances t;
  double a = std::fabs(accuracy);
  if (a < kEngineEps) a = kEngineEps;
  t.tolNinth = a * (1.0 / 9.0);
  t.tolTiny = kEngineEps;
  t.tolThird = a * (1.0 / 3.0);
  t.tolAccuracy = a;
  // Keeps tolTiny below tolNinth: under an accuracy of about 30 kEngineEps, a thirtieth of the
  // accuracy replaces kEngineEps.
  double n = t.tolNinth * 0.3;
  if (n < kEngineEps) t.tolTiny = n;
  double f = std::fabs(far);
  // Keeps tolFar above the accuracy: 0.01 with far 0.005 gives 0.03, with far 0.02 gives 0.02.
  t.tolFar = a >= f ? 3.0 * a : f;
  return t;
}

double SetEngineTolerances(double accuracy, double far) {
  gEngineTol = EngineTolerancesFor(accuracy, far);
  // Differs from the argument when that was negative or smaller than kEngineEps.
  return gEngineTol.tolAccuracy;
}

void GetEngineTolerances(double* accuracy, double* far) {
  if (accuracy) *accuracy = gEngineTol.tolAccuracy;
  if (far) *far = gEngineTol.tolFar;
}

void GetAllEngineTolerances(double* tiny, double* ninth, double* third, double* accuracy,
                            double* far) {
  if (tiny) *tiny = gEngineTol.tolTiny;
  if (ninth) *ninth = gEngineTol.tolNinth;
  if (third) *third = gEngineTol.tolThird;
  if (accuracy) *accuracy = gEngineTol.tolAccuracy;
  if (far) *far = gEngineTol.tolFar;
}

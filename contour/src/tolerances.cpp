/*
 * Keeps the engine's shared tolerances consistent: one setter derives all of them from an accuracy
 * and a far distance, whatever their signs, and the getters copy them out, skipping null pointers.
 */
#include "contour/tolerances.h"

#include <cmath>

#include "engine_context.h"

EngineTolerances& gEngineTol = gContourEngine.tolerances;

double SetEngineTolerances(double accuracy, double far) {
  double a = std::fabs(accuracy);
  if (a < kEngineEps) a = kEngineEps;
  gEngineTol.tolNinth = a * (1.0 / 9.0);
  gEngineTol.tolTiny = kEngineEps;
  gEngineTol.tolThird = a * (1.0 / 3.0);
  gEngineTol.tolAccuracy = a;
  // This is a/30, which replaces kEngineEps as the tiny tolerance only when it is smaller.
  double t = gEngineTol.tolNinth * 0.3;
  if (t < kEngineEps) gEngineTol.tolTiny = t;
  double f = std::fabs(far);
  // Far stays above accuracy: a of 0.01 with f of 0.005 gives 0.03.
  gEngineTol.tolFar = a >= f ? 3.0 * a : f;
  return a;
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

#include "contour/tolerances.h"

#include <cmath>

EngineTolerances gEngineTol = {1e-8, {1e-7}, {3e-7}, 9e-7, 3e-6};

double SetEngineTolerances(double accuracy, double far) {
  double a = std::fabs(accuracy);
  if (a < kEngineEps) a = kEngineEps;
  gEngineTol.tolNinth = a * (1.0 / 9.0);
  gEngineTol.tolTiny = kEngineEps;
  gEngineTol.tolThird = a * (1.0 / 3.0);
  gEngineTol.tolAccuracy = a;
  double t = gEngineTol.tolNinth * 0.3;
  if (t < kEngineEps) gEngineTol.tolTiny = t;
  double f = std::fabs(far);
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

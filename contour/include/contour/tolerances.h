#pragma once
#include "contour/export.h"

// The engine's five tolerances. Every comparison of lengths, distances, radii
// and positions in the contour engine uses one of them. They are process-wide
// and unlocked: engine operations never run concurrently.
//
// Two spellings exist for the middle pair: tolNinth/tolFine (accuracy / 9) and
// tolThird/tolNear (accuracy / 3); both name the same value.

struct EngineTolerances {
  double tolTiny;
  union { double tolNinth; double tolFine; };
  union { double tolThird; double tolNear; };
  double tolAccuracy;
  double tolFar;
};

// The one instance (in the engine's context). Before the first
// SetEngineTolerances it holds 1e-8, 1e-7, 3e-7, 9e-7 and 3e-6.
extern CONTOUR_API EngineTolerances& gEngineTol;

// 2^-23, the engine's floor for the accuracy and its bound for tolTiny.
inline constexpr double kEngineEps = 1.1920928955078125e-7;

CONTOUR_API double SetEngineTolerances(double accuracy, double far);
CONTOUR_API void GetEngineTolerances(double* accuracy, double* far);
CONTOUR_API void GetAllEngineTolerances(double* tiny, double* ninth, double* third, double* accuracy,
                            double* far);

// Keeps the current accuracy and far value and sets them back when the scope
// ends, on every way out of an operation that works at its own accuracy.
class CONTOUR_API EngineToleranceScope {
 public:
  EngineToleranceScope() { GetEngineTolerances(&accuracy_, &far_); }
  EngineToleranceScope(double accuracy, double far) : EngineToleranceScope() {
    SetEngineTolerances(accuracy, far);
  }
  ~EngineToleranceScope() { SetEngineTolerances(accuracy_, far_); }
  EngineToleranceScope(const EngineToleranceScope&) = delete;
  EngineToleranceScope& operator=(const EngineToleranceScope&) = delete;

 private:
  double accuracy_ = 0.0;
  double far_ = 0.0;
};

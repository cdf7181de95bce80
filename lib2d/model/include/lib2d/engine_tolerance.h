#pragma once
// The contour engine's tolerances as the 2D library sets them. Kept behind
// this one accessor so that it can hand over to the engine's own setter.

struct EngineTolerances2D {
  double tolerance, tol9, tol3, smallest, far;
};

// Sets the engine tolerances from an accuracy and a far value; returns the
// accuracy used (at least 2^-23).
double set_engine_tolerances_2d(double accuracy, double far_value);
EngineTolerances2D engine_tolerances_2d();

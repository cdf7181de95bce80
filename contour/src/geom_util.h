/*
 * Plane vector arithmetic on bare coordinates, plus read-only access to the engine's tolerances.
 */
#pragma once
// Small vector helpers shared by the engine's sources (not installed).
#include <cmath>

#include "contour/tolerances.h"

namespace cgeom {

// Positive when b lies counterclockwise of a: (1, 0) with (0, 1) gives 1.
inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
inline double Dot(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }
// hypot keeps the intermediate squares from overflowing.
inline double Len(double x, double y) { return std::hypot(x, y); }
inline double Dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }
// A reference, so later tolerance changes show through it.
inline const EngineTolerances& T() { return gEngineTol; }
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kFar = 1e10;

}  // namespace cgeom

#pragma once
// Sets of tolerances compared and computed without putting them in force:
// what was found under one set holds under another that is the same.
#include <cstring>

#include "contour/tolerances.h"

// Whether two sets are the same bit for bit (a NaN matches itself, 0 does
// not match -0): what was found under one holds under the other.
inline bool SameTolerances(const EngineTolerances& a, const EngineTolerances& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
// The tolerances SetEngineTolerances(accuracy, far) puts in force.
EngineTolerances EngineTolerancesFor(double accuracy, double far);

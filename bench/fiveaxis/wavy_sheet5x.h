#pragma once
// The floor of the 5-axis benchmarks: a 10 x 10-patch wavy bicubic sheet
// over [0, 100]^2, sloping gently along x, at the tolerance they run at.
#include <cmath>

#include "model/entity_data.h"
#include "projection_fixture.h"

namespace fiveaxis_bench {

inline constexpr int kPatches = 10;
inline constexpr double kSize = 100;
inline constexpr double kTolerance = 0.01;

inline double wave(double x, double y) { return 4 * std::sin(x / 9) * std::cos(y / 13) + 0.03 * x; }

inline Obj3D* wavy_sheet() { return zor::model::test::make_bezier_sheet(kPatches, kPatches, kSize, kSize, wave); }

}  // namespace fiveaxis_bench

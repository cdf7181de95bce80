#pragma once
// A piece of a curve as cubic Bezier spans sharing their joints (3n + 1
// control points): exact for curves of degree 3 at most that are not
// rational, else within kTolerance.
#include <Geom_Curve.hxx>
#include <vector>

#include "model_items.h"

namespace trans {

inline constexpr double kTolerance = 1e-6;  // of the approximations, in model units

// Empty when the piece cannot be approximated.
std::vector<P3> cubic_spans(const Handle(Geom_Curve) & c, double first, double last);

}  // namespace trans

#pragma once
#include "model/entity_data.h"
// Whether a surface closes on itself across its parameter directions: the
// ends of its middle parameter line in each direction meet within the
// working tolerance.

namespace zor::fiveaxis {

// 1 open in both directions, 2 closed across u only, 3 across v only, 4 in
// both; 0 without a surface.
int surface_closure(const SurfaceData* surface);

}  // namespace zor::fiveaxis

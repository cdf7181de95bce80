#pragma once
// What the projection engine's sources share beyond the public header.
#include "model/point_projection.h"

namespace zor::model {

// True when both S_u x S_v of the last evaluation and the stepped surface
// normal at (u, v) are shorter than 2^-23 (squared).
bool projection_normal_degenerate(const ProjectionState& st, double u, double v);

}  // namespace zor::model

#pragma once
// What the projection engine's sources share beyond the public header.
#include "model/point_projection.h"

namespace zor::model {

// True when both S_u x S_v of the last evaluation and the stepped surface
// normal at (u, v) are shorter than 2^-23 (squared).
bool projection_normal_degenerate(const ProjectionState& st, double u, double v);

// The direction of the surface normal at (u, v), also where Su or Sv
// vanishes (the pole of a sphere): there the limit from inside the
// surface, Suv x Sv or Su x Suv. False when none is defined.
bool limit_normal(const SurfaceData* s, double u, double v, Point3d* n);

}  // namespace zor::model

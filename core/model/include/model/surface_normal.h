#pragma once
// The normal of a surface entity at a parameter point, stepping off the
// points where S_u x S_v vanishes (poles, collapsed edges).
#include "model/entity_data.h"

extern "C" {

// Point and S_u x S_v at (u, v) (not normalised); when that normal is
// degenerate, steps round (u, v) on a widening square (0.1 x the tolerance
// per step) for up to 32 tries. 1 when a normal longer than 2^-23 was
// found, else 0 with the last short one.
int SurfaceNormalEval(const SurfaceData* s, double u, double v, double point[3], double normal[3]);
int SurfaceNormal(const SurfaceData* s, double u, double v, double normal[3]);

}  // extern "C"

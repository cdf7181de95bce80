#pragma once
// The step across the surface-UV passes for a cutter with a flat bottom.
#include "model/obj3d.h"

namespace zor::strategies {

// The largest step across the passes of angle a (0 along u, pi/2 along v),
// measured along the surface, that leaves scallops no higher than h with
// the three-axis cutter of diameter D and corner radius R < D/2 anywhere
// on the surface; at most `spacing`.
double ShapeScallopStep(Obj3D* surface, double a, double D, double R, double h, double spacing);

}  // namespace zor::strategies

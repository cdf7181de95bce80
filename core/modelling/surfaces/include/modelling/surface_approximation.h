#pragma once
// The approximation command of the surfaces panel: a picked surface of any
// kind becomes a new Bezier-patch surface within the tolerance, its
// trimming curves carried over (each refined in space on the old surface
// and projected onto the new one). The picked surface stays.
#include <vector>

#include "model/entity_data.h"

extern "C" {

// Picks a surface and commits its approximation with undo; 1 when
// committed, 0 otherwise. Tolerances below 0.0001 are used as 0.0001.
int giApproximateSurface(double tol);
// The command: giApproximateSurface with the global tolerance.
int ApproximateSurfaceCommand();

}  // extern "C"

namespace zor::modelling {

// A trimming curve (points (u, v, -) of the old surface) refined until its
// surface image stays within tol of its chords: the parameter points and
// the space points. True when at least 3 points came out.
bool TrimCurveToSpace(const SurfaceData* s, const CurveRecord* trim, double tol, std::vector<Point3d>& uv,
                      std::vector<Point3d>& xyz);
// Approximates the surface entity (no pick); the new entity, committed
// with undo, or null.
Obj3D* ApproximateSurfaceEntity(Obj3D* surface, double tol);

}  // namespace zor::modelling

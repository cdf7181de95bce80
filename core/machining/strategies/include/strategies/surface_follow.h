#pragma once
// A curve followed on a surface with the cutter's positions and axes: the
// curve is projected onto the surface, and each piece is machined with an
// approach, the cut and a retract.
#include <vector>

#include "mesh/mesh_point.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
#include "model/picking.h"

namespace zor::strategies {

// What the calls of one command share: the projection mode chosen at the
// first call, whether the first piece (with the entry move) is still to
// come, and whether the entry move was cancelled.
struct CurveOnSurfaceRun {
  int mode = -1;  // -1 not yet chosen, 1 in the surface's parameters, 0 plain
  bool first = true;
  bool cancelled = false;
};

// Follows the curve on the surface (a surface entity). 0 when the choice of
// the mode was cancelled; else 1 (also when nothing of the curve lies on
// the surface, or when the entry move was cancelled: run.cancelled).
int MillCurveOnSurface(Obj3D* surface, Obj3D* curve, CurveOnSurfaceRun& run);

// The stretches of a traced piece (cutter tips of the plain projection, or
// (u, v, 0) points of surface s) between its gaps: a step longer than the
// strategies' cutter's diameter (in plan for the tips, between the surface
// points for (u, v)) ends a stretch; stretches of one point are left out.
std::vector<std::vector<mesh::MeshPoint>> PieceStretches(const SurfaceData* s, const std::vector<mesh::MeshPoint>& p,
                                                         bool uv);

// The machining side at the pick and, when the axis leans towards a
// direction (orientation mode 2), the surface direction. 0 cancelled.
int ChooseSurfaceSides(Obj3D* surface, const PickResult& at);
// The surface of a pick: the surface itself or the picked member of a
// shell; null for anything else.
Obj3D* PickedSurface(const PickResult& r);

}  // namespace zor::strategies

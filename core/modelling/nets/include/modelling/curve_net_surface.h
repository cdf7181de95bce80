#pragma once
// The surface through a net of two crossing curve families (kind 3): the
// families' curves, the pieces the crossings cut them into and, per cell,
// the cross derivatives at its corners, which the kind's evaluation blends
// between the pieces.
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// Operation 4 of the surfaces panel: the families picked (or the second one
// laid across the first), the surface committed with an undo step. 1 made
// (go on), 0 stop.
int CurveNetSurfaceCommand();

}  // extern "C"

namespace zor::modelling {

// Crossing of family-1 curve i with family-2 curve j (both from 0): the
// parameters on both and the family-1 curve's first derivative there.
struct NetCrossing {
  double t1, t2;
  Point3d tangent;
};

// Fills the pieces and the patches of a kind-3 surface record whose
// families hold n1 and n2 curves (u end n2 - 1, v end n1 - 1) from the
// crossings (row i by column j at i x n2 + j). 1 done; 0 after error 201.
int build_net_tables(SurfaceData* s, int n1, int n2, const NetCrossing* grid);

}  // namespace zor::modelling

#pragma once
// The edges two surfaces share: their boundaries turned into polylines and
// followed together where they run within the tolerance; each shared
// stretch a new polyline.
#include "model/ent_list.h"
#include "model/obj3d.h"

extern "C" {

// The shared stretches of the boundaries of A and B prepended to *result
// (pending polylines the caller owns). 1 when done (also when none was
// found), 0 on failure.
int FindCommonEdges(Obj3D* A, Obj3D* B, EntListNode** result);
// The boundary of the surface as polylines (pending), prepended to *list:
// one closed polyline around an untrimmed surface, one per trimming loop.
int SurfaceBoundaryPolylines(Obj3D* surface, EntListNode** list);
// Polyline a followed along polyline b: each stretch within the tolerance
// prepended to *list. 1 when one was added, 0 none, -1 when one cannot be
// made.
int TraceCommonStretch(Obj3D* a, Obj3D* b, EntListNode** list);
// Two surfaces picked and their common pieces added to the model: 1, or 0.
int CommonEdgesCommand();
// The curve's points without near repeats as a new polyline, or null when
// fewer than two points remain.
Obj3D* CurveToThinnedPolyline(Obj3D* curve);
// Drops, in place, each point closer than 0.05 tolerance to the one kept
// before it (never the last point).
void ThinChainPoints(Obj3D* chain);

}  // extern "C"

#pragma once
// Intersection curves of two surfaces or shells. Each pair of surfaces is
// box-tested, seeded from a fixed pattern of points on the second surface
// matched against a grid on the first, traced branch by branch, clipped to
// the trimmed regions and turned into polylines; the curves of all pairs are
// then joined end to end. The work runs at a tolerance of at most 0.1.
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "modelling/surface_trace.h"

// The intersection polylines of a and b (surfaces or shells), new on the
// pending list, or null when there are none.
EntListNode* IntersectSurfaceEntities(Obj3D* a, Obj3D* b);
// The polylines of one surface pair, in reverse branch order.
EntListNode* IntersectSurfacePair(Obj3D* a, Obj3D* b);
// 1 when the seed search ran to its end (or the boxes are apart), 0 when
// Esc stopped it.
int TraceSurfaceIntersection(Obj3D* a, Obj3D* b, TraceCollector& collector);
// Traces the grid minima of the distance to B's point at (uB, vB): the
// number of traces started, or -1 after an out-of-memory message.
int ScanSeedMinima(TraceCollector& collector, const SurfaceData* A, const SurfaceData* B, const double seed[4],
                   const TraceDomain& domain);
// Replaces the branches by their pieces inside the trimmed regions of a and b.
void ClipIntersectionByTrims(Obj3D* a, Obj3D* b, TraceCollector& collector);
// Joins curves of the list whose ends meet within the tolerance and leave
// the joint in opposite directions.
void JoinIntersectionCurves(EntListNode** list);
// Whether the extents of a and b lie within tolerance + 1 of each other.
bool SurfaceBoxesNear(const Obj3D* a, const Obj3D* b, double tolerance);

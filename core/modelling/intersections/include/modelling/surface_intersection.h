#pragma once
// Intersection curves of two surfaces or shells. Each pair of surfaces is
// box-tested, cut into nearly flat cells whose boxes are matched pair by
// pair (a pair whose cells never meet is answered there), seeded from the
// meeting cells, traced branch by branch, clipped to the trimmed regions
// and turned into polylines; the curves of all pairs are then joined end to
// end. The work runs at a tolerance of at most 0.1.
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
// Traces every branch through the pairs of cells of A and B whose boxes
// meet: from a Newton point of the cells' centres, and where the cells can
// have parallel normals, from the loop around the critical point of the
// distance. 1 when all pairs were seen, 0 when Esc stopped it, -1 after an
// out-of-memory message.
int SeedFromCellPairs(TraceCollector& collector, const SurfaceData* A, const SurfaceData* B, const TraceDomain& domain);
// Replaces the branches by their pieces inside the trimmed regions of a and b.
void ClipIntersectionByTrims(Obj3D* a, Obj3D* b, TraceCollector& collector);
// Joins curves of the list whose ends meet within the tolerance and leave
// the joint in opposite directions.
void JoinIntersectionCurves(EntListNode** list);
// Whether the extents of a and b lie within tolerance + 1 of each other.
bool SurfaceBoxesNear(const Obj3D* a, const Obj3D* b, double tolerance);

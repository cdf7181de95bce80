#pragma once
// Surface intersection in parameter space and the trimming the fillet
// results rest on: cutting a fillet surface back along a line, the
// oriented parameter-space image of a contact curve on a base surface,
// and trimming by a copy of such a curve.
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::modelling {

// The intersection curves of surfaces a and b as committed polylines of
// (u, v, 0) on a, the last traced first; empty when none.
EntListNode* IntersectSurfacesUV(Obj3D* a, Obj3D* b);
// Cuts s along the line p[2]-p[3] (lengthened by 10 each way) with a plane
// strip whose width runs along (p0 - p1) + (p2 - p1); r the fillet radius.
void TrimSurfaceAlongLine(Obj3D* s, const Point3d p[4], double r);
// The parameter-space image of curve on s, oriented so that the side away
// from the second chain (k2, or k1 with flag 1) is on its right; none
// when it cannot be made or oriented.
Obj3D* OrientedUVProjection(Obj3D* s, Obj3D* curve, Obj3D* k1, Obj3D* k2, int flag);
// The side of A's foot against the (u, v) polyline: 1 with *side +1 or
// -1, 0 undecided, -1 Esc.
int SideOfUVCurve(const SurfaceData* s, const Point3d* points, int n, Point3d A, Point3d B, int* side);
// Trims s by a copy of the parameter-space curve: 1 when trimmed.
int TrimSurfaceByCurveCopy(Obj3D* s, Obj3D* curve);

}  // namespace zor::modelling

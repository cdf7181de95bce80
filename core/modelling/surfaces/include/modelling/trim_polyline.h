#pragma once
// Cuts a polyline of a surface's parameter plane to the surface's trimmed
// region and makes the stretches inside it into 3D polyline entities.
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {
// uv: a polyline of (u, v, -) points; xyz: none, or a polyline of as many
// points with their 3D images; uv_pieces: none, or an empty list that gets
// the parameter-plane pieces. Returns the list of new 3D pieces (pending
// polylines), the last piece first; none when the polyline lies outside.
EntListNode* TrimPolylineBySurface(const SurfaceData* surface, Obj3D* uv, Obj3D* xyz, EntListNode** uv_pieces);
EntListNode* TrimPolylineBySurfaceEntity(Obj3D* surface, Obj3D* uv, Obj3D* xyz, EntListNode** uv_pieces);
}

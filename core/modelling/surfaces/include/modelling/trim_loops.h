#pragma once
// The trimming loops of a trimmed surface: closed polylines of (u, v, 0)
// points in its parameter plane, held in the surface's curve list: the
// first is the outer boundary of the region that remains (clockwise), the
// others are holes (counter-clockwise). An empty list keeps the whole
// parameter rectangle [0, u_range] x [0, v_range]. The inside test lives
// in the model (model/trim_inside.h), where the projections use it; the
// operations here make and change the loops.
#include <cstdint>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
#include "model/trim_inside.h"

extern "C" {

// 1 clockwise (an outer loop), -1 counter-clockwise (a hole).
int LoopOrientation(Obj3D* loop);
int LoopOrientationIfOnSurface(Obj3D* entity);
// 1 when eleven samples of a lie inside or on b.
int LoopInsideLoop(Obj3D* a, Obj3D* b);
// Moves (u, v) to the nearest point of the polyline; the distance, and
// the index of the segment that holds it.
double NearestPointOnUVPolyline(double* u, double* v, int count, const Point3d* points, int* segment);
// The closed loop made of the open curve (its ends moved onto the outer
// loop) and the part of the outer loop from the curve's end back to its
// start; a new pending polyline, or null.
Obj3D* JoinCurveWithOuterLoop(Obj3D* curve, Obj3D* outer);
// Cuts the surface's region by an open parameter-plane curve; 1 or 0.
int TrimByOpenCurve(Obj3D* surface, Obj3D* curve);
// Cuts the trimmed region of the surface by a parameter-plane curve
// (polyline or point chain of (u, v, 0) points): a closed clockwise curve
// keeps its inside, a counter-clockwise one becomes a hole, an open one
// cuts along itself. With confirm set the person chooses the side. 1 when
// the region changed; on 0 the surface's loops and wireframe are as they
// were.
int TrimSurfaceByCurve(Obj3D* surface, Obj3D* curve, double pick, int confirm);
// A new array of the first loop's points (of list, else of the surface's
// loops) and its count, to be freed with model_free; the node used, or null
// (error 201 without memory).
EntListNode* CopyLoopPoints(const SurfaceData* s, EntListNode* list, Point3d** points, int* count);

}  // extern "C"

namespace zor::modelling {

// The model's loop helpers under the names the trimming code has used.
using zor::model::classify_uv;
using zor::model::inside_loops;
using zor::model::loop_record;
using zor::model::uv_surface_point;

}  // namespace zor::modelling

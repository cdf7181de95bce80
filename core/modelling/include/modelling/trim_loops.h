#pragma once
// The trimming loops of a trimmed surface: closed polylines of (u, v, 0)
// points in its parameter plane, held in the surface's curve list: the
// first is the outer boundary of the region that remains (clockwise), the
// others are holes (counter-clockwise). An empty list keeps the whole
// parameter rectangle [0, u_range] x [0, v_range].
#include <cstdint>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

extern "C" {

// 1 inside the closed polyline, 0 on it, -1 outside (winding by
// quadrants, parameter-plane closeness 2^-23). With surface data, a point
// outside but within the global tolerance of the loop in space is on it.
int ClassifyUVPoint(const SurfaceData* s, double u, double v, const Point3d* points, int count);
int ClassifyUVPointPlain(double u, double v, const Point3d* points, int count);
// 1 when (u, v) lies in the kept region, its boundary included.
int IsUVInsideTrim(double u, double v, const SurfaceData* s);
// The same, points within the global tolerance of a loop in space on it.
int IsUVInsideTrimTol(double u, double v, const SurfaceData* s);
// The test the trimmed wireframe uses (as IsUVInsideTrim).
int IsUVInsideTrimForIsoLines(double u, double v, const SurfaceData* s);
// The outer loop when the point lies outside it, else the first hole that
// holds it, else null.
Obj3D* LoopExcludingUV(double u, double v, const SurfaceData* s);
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
// loops) and its count; the node used, or null (error 201 without memory).
EntListNode* CopyLoopPoints(const SurfaceData* s, EntListNode* list, Point3d** points, int* count);
// nu x nv cells, column by column (index i nv + j): 1 where the grid node
// (i du, j dv) lies in the trimmed region. A new array, or null.
unsigned char* TrimOccupancyGrid(const SurfaceData* s, int nu, int nv);

}  // extern "C"

namespace zor::modelling {

// The classification with the 3D closeness given (no surface: the
// parameter plane alone).
int classify_uv(const SurfaceData* s, double u, double v, const Point3d* points, int count, double tolerance);
// The inside test against a loop list that need not be the surface's own
// (s, when given, for the 3D closeness).
int inside_loops(double u, double v, const EntListNode* loops, const SurfaceData* s);
// The surface's point at (u, v) moved into its parameter rectangle: loop
// points and feet may stand a rounding error outside it.
Point3d uv_surface_point(const SurfaceData* s, double u, double v);
// The points of a loop entity (polyline), or none.
const CurveRecord* loop_record(const Obj3D* loop);

}  // namespace zor::modelling

#pragma once
// Whether a parameter point of a surface lies in its trimmed region. The
// trimming loops are closed polylines of (u, v, 0) points held in the
// surface's curve list: the first is the outer boundary of the region that
// remains (clockwise), the others are holes (counter-clockwise). An empty
// list keeps the whole parameter rectangle [0, u_range] x [0, v_range].
// The projection and closest-point searches of the model test their feet
// here; the trimming commands above build and change the loops.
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
// The same, points within the global tolerance of a loop in space on it
// (the test that hands the surface record to the loop test).
int IsUVInsideTrimTol(double u, double v, const SurfaceData* s);
// The test the trimmed wireframe uses (as IsUVInsideTrim).
int IsUVInsideTrimForIsoLines(double u, double v, const SurfaceData* s);
// The loop that excludes (u, v): the outer loop when the point lies
// outside it, else the first hole that holds it, else null (also for an
// untrimmed surface).
Obj3D* LoopExcludingUV(double u, double v, const SurfaceData* s);
// nu x nv cells, column by column (index i nv + j): 1 where the grid node
// (i du, j dv) lies on an inside stretch of its line of constant u (the
// crossings of the line with the loops sorted, each stretch tested at its
// middle). A new array (model_free), or null after error 201.
unsigned char* TrimOccupancyGrid(const SurfaceData* s, int nu, int nv);

}  // extern "C"

namespace zor::model {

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

}  // namespace zor::model

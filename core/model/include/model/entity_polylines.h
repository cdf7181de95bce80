#pragma once
// The points by which the exchange writers describe an entity: a point,
// the two ends of a line, or polylines (a polyline's or a point chain's
// points, a spline sampled at the display point count, the display lines
// of a surface or of a shell's surfaces). Curves lying on a surface give
// model points.
#include <functional>

#include "base/export.h"
#include "model/entity_data.h"

namespace zor::model {

enum class PointGroup { kPoint, kLine, kPolyline };

// Calls group(kind, points, n) for each group in order and stops at the
// first false. 1 when every group was handed on, 0 when a call gave false,
// -1 when the entity has no points to give (a plane, say).
ZOR3D_API int for_each_point_group(Obj3D* e,
                                   const std::function<bool(PointGroup, const Point3d*, int)>& group);

// A spline of 3s + 1 control points sampled at n >= 2 points from its
// start to its end.
ZOR3D_API void sample_spline(const CurveRecord* c, int n, Point3d* out);

}  // namespace zor::model

// The point groups of an entity for the exchange writers.
#include "model/entity_polylines.h"

#include <algorithm>
#include <vector>

#include "model/curve_eval.h"
#include "model/eval_services.h"
#include "model/surface_lines.h"
#include "model/trim_inside.h"

namespace zor::model {
namespace {

// A curve's points in model space (mapped from its carrier surface).
std::vector<Point3d> model_points(const Obj3D* e, const Point3d* points, int n) {
  // A negative count gives an empty vector.
  std::vector<Point3d> out(points, points + std::max(n, 0));
  const CurveRecord* c = static_cast<const CurveRecord*>(e->data);
  const Obj3D* carrier = (e->type & kTypeOnSurface) && c ? c->carrier : nullptr;
  // For a curve on a surface the stored x and y are surface parameters and z is not used. Without
  // a usable carrier the points stay as stored.
  if (const SurfaceData* s = carrier ? SurfaceOf(const_cast<Obj3D*>(carrier)) : nullptr)
    for (Point3d& p : out) p = uv_surface_point(s, p.x, p.y);
  return out;
}

int surface_groups(Obj3D* e, const std::function<bool(PointGroup, const Point3d*, int)>& group) {
  return for_each_display_line(SurfaceOf(e), [&](const Point3d* p, int n) {
           return group(PointGroup::kPolyline, p, n);
         })
             ? 1
             : 0;
}

}  // namespace

// Needs n of at least 2, since it divides by n - 1. The curve parameter runs from 0 to the number
// of spans: 7 points make 2 spans, and n = 5 then samples at 0, 0.5, 1, 1.5 and 2.
void sample_spline(const CurveRecord* c, int n, Point3d* out) {
  const int spans = (c->count - 1) / 3;
  for (int i = 0; i < n; ++i) curve_eval(c, double(i) * spans / (n - 1), &out[i].x);
}

// Returns 1 when the groups were delivered, 0 when the callback stopped the walk, and -1 for a
// null entity, an unsupported type or missing data. Most groups are passed from a local vector, so
// the callback must copy what it wants to keep.
int for_each_point_group(Obj3D* e, const std::function<bool(PointGroup, const Point3d*, int)>& group) {
  if (!e) return -1;
  // The mask leaves out flags such as kTypeOnSurface, which would otherwise keep the cases from
  // matching.
  switch (e->type & kTypeBits) {
    case kTypePoint: {
      const PointNode* p = PointOf(e);
      return p ? (group(PointGroup::kPoint, &p->point, 1) ? 1 : 0) : -1;
    }
    case kTypeSpline: {
      const CurveRecord* c = CurveOf(e);
      // Four points are the least that make one span: 3 points would give (3 - 1) / 3 = 0.
      if (!c || c->count < 4) return -1;
      // The setting may be below 2, which sample_spline cannot divide by.
      std::vector<Point3d> points(static_cast<size_t>(std::max(2, spline_display_points())));
      sample_spline(c, static_cast<int>(points.size()), points.data());
      return group(PointGroup::kPolyline, points.data(), static_cast<int>(points.size())) ? 1 : 0;
    }
    case kTypeLine:
    case kTypePolyline: {
      const CurveRecord* c = CurveOf(e);
      if (!c) return -1;
      const std::vector<Point3d> points = model_points(e, c->points, c->count);
      // A line whose record does not hold exactly two points goes out as a polyline.
      const bool line = (e->type & kTypeBits) == kTypeLine && points.size() == 2;
      return group(line ? PointGroup::kLine : PointGroup::kPolyline, points.data(), c->count) ? 1 : 0;
    }
    case kTypeChain: {
      // A chain is written as the polyline of its points.
      const PointChain* c = ChainOf(e);
      if (!c) return -1;
      std::vector<Point3d> points;
      // The chain is linked, while the callback wants its points in one array.
      for (const PointNode* p = c->head; p; p = p->next) points.push_back(p->point);
      if ((e->type & kTypeOnSurface) && c->carrier)
        if (const SurfaceData* s = SurfaceOf(c->carrier))
          for (Point3d& p : points) p = uv_surface_point(s, p.x, p.y);
      return group(PointGroup::kPolyline, points.data(), static_cast<int>(points.size())) ? 1 : 0;
    }
    case kTypeSurface:
      return surface_groups(e, group);
    case kTypeShell: {
      const ShellData* sh = ShellOf(e);
      // Members that are not surfaces are skipped, and a shell without data delivers nothing but
      // still counts as done.
      for (int i = 0; sh && i < sh->count; ++i)
        if (SurfaceOf(sh->members[i]) && !surface_groups(sh->members[i], group)) return 0;
      return 1;
    }
    default:
      return -1;
  }
}

}  // namespace zor::model

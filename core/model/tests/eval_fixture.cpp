/*
 * Builds curves and surfaces whose exact points can be worked out by hand. Straight splines are
 * the base: their points fill curve records, which become the two edges of the plane and the
 * profile of the cylinder. The query helper runs the evaluator on such surface data and returns
 * the point and its derivatives together.
 */
#include "eval_fixture.h"

namespace zor::model::test {

CurveRecord* record_of(const std::vector<Point3d>& points) {
  CurveRecord* r = new_curve_record(static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) r->points[i] = points[i];
  return r;
}

Obj3D* make_spline(const std::vector<Point3d>& points) {
  // The cast relies on Point3d being exactly three packed doubles.
  Obj3D* e = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(points.data()),
                                      static_cast<int>(points.size()));
  Obj3D_SetType(e, kTypeSpline);
  return e;
}

std::vector<Point3d> straight_points(Point3d a, Point3d b, int k) {
  std::vector<Point3d> p;
  // Includes both ends, giving 3k + 1 points: k = 1 yields f = 0, 1/3, 2/3, 1. k must be at least
  // 1, or f becomes 0/0.
  for (int i = 0; i <= 3 * k; ++i) {
    const double f = static_cast<double>(i) / (3 * k);
    p.push_back(Point3d{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)});
  }
  return p;
}

CurveRecord* straight_record(Point3d a, Point3d b, int k) { return record_of(straight_points(a, b, k)); }

Obj3D* make_plane(double width, double depth, double offset) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRuled;
  s->u_range = 1;
  s->v_range = 1;
  s->offset = offset;
  s->h.ruled.first = straight_record({0, 0, 0}, {width, 0, 0});
  s->h.ruled.second = straight_record({0, depth, 0}, {width, depth, 0});
  return e;
}

Obj3D* make_cylinder(double r, double h) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRevolution;
  s->u_range = 1;
  s->v_range = 1;
  RevolutionPart& rev = s->h.revolution;
  rev.curve = straight_record({r, 0, 0}, {r, 0, h});
  rev.axis_dir[2] = 1;
  rev.angle = 2 * M_PI;
  return e;
}

SurfacePoint query(const SurfaceData* s, double u, double v) {
  SurfacePoint q;
  GeomQuery(s, u, v, q.P, q.Su, q.Sv, q.Suu, q.Svv, q.Suv);
  return q;
}

}  // namespace zor::model::test

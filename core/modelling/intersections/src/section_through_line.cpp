#include "modelling/section_through_line.h"

#include <cmath>

#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/vec3.h"
#include "modelling/surface_intersection.h"
#include "modelling/surfaces_from_curves.h"

namespace {

constexpr double kTiny = 1.1920928955078125e-7;

using zor::model::operator+;
using zor::model::operator-;
using zor::model::operator*;

// A straight spline from a to b, or null.
Obj3D* straight_spline(Point3d a, Point3d b) {
  const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
  Obj3D* line = Obj3D_CreateLine(pa, pb);
  return line ? Obj3D_PolylineToSpline(line) : nullptr;
}

}  // namespace

extern "C" {

EntListNode* SectionThroughLine(Obj3D* entity, const double p[3], const double d[3], const double n[3]) {
  if (!entity) return nullptr;
  const Point3d P{p[0], p[1], p[2]};
  const Point3d M = vec3_cross(Point3d{d[0], d[1], d[2]}, Point3d{n[0], n[1], n[2]});
  if (std::sqrt(vec3_dot(M, M)) < kTiny) return nullptr;
  // The entity's box with a margin of 1 on every side.
  const double x0 = entity->ext_min[0] - 1, y0 = entity->ext_min[1] - 1, z0 = entity->ext_min[2] - 1;
  const double x1 = entity->ext_max[0] + 1, y1 = entity->ext_max[1] + 1, z1 = entity->ext_max[2] + 1;
  // Corners of the box's face across the axis the plane leans least
  // towards, then carried along that axis onto the plane (never parallel
  // to it); A1, A4 and A2, A3 are opposite corners.
  Point3d A1, A2, A3, A4, e;
  const double ax = std::fabs(M.x), ay = std::fabs(M.y), az = std::fabs(M.z);
  if (ax > ay && ax > az) {
    e = {1, 0, 0};
    A1 = {0, y1, z1}, A2 = {0, y1, z0}, A3 = {0, y0, z1}, A4 = {0, y0, z0};
  } else if (ay > az) {
    e = {0, 1, 0};
    A1 = {x1, 0, z1}, A2 = {x0, 0, z1}, A3 = {x1, 0, z0}, A4 = {x0, 0, z0};
  } else {
    e = {0, 0, 1};
    A1 = {x1, y1, 0}, A2 = {x0, y1, 0}, A3 = {x1, y0, 0}, A4 = {x0, y0, 0};
  }
  const double em = vec3_dot(e, M);
  for (Point3d* A : {&A4, &A3, &A1, &A2}) *A = *A - (vec3_dot(*A - P, M) / em) * e;
  // Doubled about its centre, so the patch reaches well past the box.
  const Point3d Q1 = 1.5 * A1 + (-0.5) * A4, Q4 = 1.5 * A4 + (-0.5) * A1;
  const Point3d Q2 = 1.5 * A2 + (-0.5) * A3, Q3 = 1.5 * A3 + (-0.5) * A2;
  // Both edges run the same way, so the patch is flat and untwisted.
  Obj3D* first = straight_spline(Q4, Q3);
  Obj3D* second = straight_spline(Q2, Q1);
  if (!first || !second) return nullptr;
  Obj3D* patch = RuledSurface(first, second);
  if (!patch) return nullptr;
  return IntersectSurfaceEntities(entity, patch);
}

}  // extern "C"

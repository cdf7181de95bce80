/*
 * Small value helpers for 3D points, 2D points and float triples, covering construction, products,
 * lengths and copies. They keep no state, and normalising measures with the length function here.
 */
#include "mesh/mesh_point.h"

#include <cmath>

namespace zor::mesh {

MeshPoint MeshPointInit() { return MeshPoint{0.0, 0.0, 0.0}; }

MeshPoint MeshPointFromFloats(float x, float y, float z) { return MeshPoint{x, y, z}; }

MeshPoint Vec3Cross(const MeshPoint& a, const MeshPoint& b) {
  return MeshPoint{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

MeshPoint Vec3DivScalar(const MeshPoint& a, const MeshPoint& b) { return MeshPoint{a.x / b.x, a.y / b.y, a.z / b.z}; }

double Vec3Length(const MeshPoint& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

double PlanDistance(const MeshPoint& p, const MeshPoint& q) { return std::hypot(q.x - p.x, q.y - p.y); }

void Vec3NormalizeInPlace(MeshPoint& a) {
  const double len = Vec3Length(a);
  // A vector this short has no usable direction, so it becomes exactly zero instead of being
  // divided by almost nothing.
  if (len < 1e-100) {
    a = MeshPoint{0.0, 0.0, 0.0};
    return;
  }
  a.x /= len;
  a.y /= len;
  a.z /= len;
}

Point2 Vec2Sub(const Point2& a, const Point2& b) { return Point2{a.u - b.u, a.v - b.v}; }

// Equals the larger size plus 0.414 of the smaller: (3, 4) gives 5.243, not 5. It is exact on axes
// and diagonals and at most about 8 percent long between.
double Vec2ApproxLength(double x, double y) {
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  return (ax + ay + 0.41421356 * std::fabs(ax - ay)) * 0.70710678;
}

void Point2Copy(Point2& to, const Point2& from) { to = from; }
void Float3Copy(Float3& to, const Float3& from) { to = from; }
void Float3Zero(Float3& f) { f = Float3{0.0f, 0.0f, 0.0f}; }

}  // namespace zor::mesh

#pragma once
#include "base/export.h"
// The value types of the mesh machining: a three-double point, a 2D point,
// a float triple (normals are kept in single precision to halve the memory
// of large models) and the small records the owning arrays hold.
namespace zor::mesh {

struct MeshPoint {
  double x, y, z;
};

struct Point2 {
  double u, v;
};

struct Float3 {
  float x, y, z;
};

// A point of a pass with its pass parameter t.
struct Item32 {
  double x, y, z, t;
};

struct TaggedPoint2 {
  int tag;
  double u, v;
};

MeshPoint MeshPointInit();
MeshPoint MeshPointFromFloats(float x, float y, float z);

ZOR3D_API MeshPoint Vec3Cross(const MeshPoint& a, const MeshPoint& b);
// Component-wise a / b.
MeshPoint Vec3DivScalar(const MeshPoint& a, const MeshPoint& b);
double Vec3Length(const MeshPoint& a);
// The distance of two points seen from above (x and y only).
double PlanDistance(const MeshPoint& p, const MeshPoint& q);
// A vector shorter than 1e-100 becomes (0, 0, 0): it has no direction.
ZOR3D_API void Vec3NormalizeInPlace(MeshPoint& a);

Point2 Vec2Sub(const Point2& a, const Point2& b);
// The octagonal approximation max + 0.41421356 min of the length, not the
// Euclidean length: loop simplification relies on exactly this measure.
double Vec2ApproxLength(double x, double y);

void Point2Copy(Point2& to, const Point2& from);
void Float3Copy(Float3& to, const Float3& from);
void Float3Zero(Float3& f);

}  // namespace zor::mesh

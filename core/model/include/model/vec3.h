#pragma once
// Vector operations on three doubles, by value. "Small" means a length under
// the single-precision epsilon, the core's zero length.
#include <cmath>

#include "model/entity_data.h"

namespace zor::model {
// The core's zero length and parameter snap distance.
inline constexpr double kZeroLength = 1.1920928955078125e-7;
// The smallest tolerance (double-precision epsilon).
inline constexpr double kMinTolerance = 2.220446049250313e-16;
}  // namespace zor::model

inline double vec3_len(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }
inline Point3d vec3_scale(Point3d a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Point3d vec3_add(Point3d a, Point3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3d vec3_sub(Point3d a, Point3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double vec3_dot(Point3d a, Point3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point3d vec3_cross(Point3d a, Point3d b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Divides the vector by its length and returns the old length; a small
// vector is left as it is.
inline double vec3_normalize(Point3d* v) {
  const double len = vec3_len(v->x, v->y, v->z);
  if (len >= zor::model::kZeroLength) *v = vec3_scale(*v, 1.0 / len);
  return len;
}
// The unit vector; the zero vector for a small one.
inline Point3d vec3_unit(double x, double y, double z) {
  const double len = vec3_len(x, y, z);
  if (len < zor::model::kZeroLength) return {0, 0, 0};
  return {x / len, y / len, z / len};
}
// Unsigned angle between two vectors in [0, pi]; parallel vectors give 0 or
// pi, a zero vector 0.
double vec3_angle(Point3d a, Point3d b);

namespace zor::model {
// Short forms for the formulas of the evaluators.
inline Point3d P3(const double p[3]) { return {p[0], p[1], p[2]}; }
inline void put(double out[3], Point3d p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}
inline double len(Point3d a) { return vec3_len(a.x, a.y, a.z); }
inline Point3d operator+(Point3d a, Point3d b) { return vec3_add(a, b); }
inline Point3d operator-(Point3d a, Point3d b) { return vec3_sub(a, b); }
inline Point3d operator*(double s, Point3d a) { return vec3_scale(a, s); }
inline Point3d operator*(Point3d a, double s) { return vec3_scale(a, s); }
inline Point3d& operator+=(Point3d& a, Point3d b) { return a = a + b; }
inline Point3d& operator-=(Point3d& a, Point3d b) { return a = a - b; }
}  // namespace zor::model

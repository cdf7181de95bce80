/*
 * Point and 4x4 matrix arithmetic for the object family. Points are row vectors multiplied from
 * the left, with the translation in the fourth row, so A.Product(B) applies A first and then B.
 * The rotations and the signed angles share one sense: turning a vector of a coordinate plane by a
 * positive angle below π gives that same positive angle back from the matching SignedAngle method.
 */
#include <algorithm>
#include <cmath>

#include "modelling/geomobj/geom_objects.h"

namespace zor::geomobj {
namespace {

// acos of the normalised dot product of two projections, signed by the
// component of their cross product normal to the plane.
double signed_plane_angle(const PointObj& a, const PointObj& b, double normal_of_cross) {
  const double la = a.Length(), lb = b.Length();
  if (la < kEps || lb < kEps) throw DividingByZero{};
  // Rounding can push the quotient of parallel vectors just past 1, where acos would return NaN.
  const double c = std::clamp(a.Dot(b) / la / lb, -1.0, 1.0);
  const double angle = std::acos(c);
  // From (1, 0) to (0, -1) in XY the acos is π/2 and the cross product's z is -1, giving -π/2;
  // opposite vectors with a zero cross product give +π.
  return normal_of_cross < 0 ? -angle : angle;
}

double clamp_unit(double v) { return std::clamp(v, -1.0, 1.0); }

}  // namespace

PointObj PointObj::operator/(double s) const {
  if (std::fabs(s) < kEps) throw DividingByZero{};
  return {x / s, y / s, z / s};
}

double PointObj::Length() const { return std::sqrt(x * x + y * y + z * z); }

PointObj PointObj::Transform(const Matrix4Obj& M) const {
  const auto& m = M.m;
  // The point's fourth coordinate is taken as 1 and the matrix's fourth column is ignored, so the
  // translation is added in full and nothing is divided.
  return {x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0], x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
          x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]};
}

double PointObj::SignedAngleXY(const PointObj& q) const {
  const PointObj a{x, y, 0}, b{q.x, q.y, 0};
  return signed_plane_angle(a, b, a.Cross(b).z);
}

double PointObj::SignedAngleXZ(const PointObj& q) const {
  const PointObj a{x, 0, z}, b{q.x, 0, q.z};
  return signed_plane_angle(a, b, a.Cross(b).y);
}

double PointObj::SignedAngleYZ(const PointObj& q) const {
  const PointObj a{0, y, z}, b{0, q.y, q.z};
  return signed_plane_angle(a, b, a.Cross(b).x);
}

Matrix4Obj::Matrix4Obj(const PointObj& p) {
  m[0][0] = p.x;
  m[0][1] = p.y;
  m[0][2] = p.z;
  m[0][3] = 1;
}

Matrix4Obj Matrix4Obj::Identity() {
  Matrix4Obj r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
  return r;
}

void Matrix4Obj::Set(const double (&v)[16]) {
  // Values fill the matrix row by row: v[6] lands in m[1][2], and v[12] to v[14] are the
  // translation.
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = v[i];
}

Matrix4Obj Matrix4Obj::Product(const Matrix4Obj& n) const {
  Matrix4Obj r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += m[i][k] * n.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

void Matrix4Obj::RotX(double a) {
  const double c = clamp_unit(std::cos(a)), s = clamp_unit(std::sin(a));
  Set({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
}

void Matrix4Obj::RotY(double a) {
  const double c = clamp_unit(std::cos(a)), s = clamp_unit(std::sin(a));
  Set({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

void Matrix4Obj::RotZ(double a) {
  const double c = clamp_unit(std::cos(a)), s = clamp_unit(std::sin(a));
  Set({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

void Matrix4Obj::Translation(const PointObj& p) {
  *this = Identity();
  m[3][0] = p.x;
  m[3][1] = p.y;
  m[3][2] = p.z;
}

}  // namespace zor::geomobj

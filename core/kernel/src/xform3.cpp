/*
 * Builds affine maps as 4x4 matrices acting on column vectors, with the translation in the last
 * column, and applies them to points and directions. Maps about a point or axis are composed from
 * the origin-based ones through about and append, so the order of multiplication in append governs
 * them all. Free functions at the end measure distances between points and lines.
 */
#include "kernel/xform3.h"

#include <cmath>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "XFORM3";

// r = a * b for 4x4 matrices.
void multiply(const double a[4][4], const double b[4][4], double r[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
      r[i][j] = s;
    }
}
}  // namespace

Xform3::Xform3() {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m_[i][j] = (i == j) ? 1.0 : 0.0;
}

// The default constructor runs first and supplies the bottom row 0, 0, 0, 1, which the twelve
// given values leave untouched.
Xform3::Xform3(const double rows3x4[12]) : Xform3() {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) m_[i][j] = rows3x4[i * 4 + j];
}

Xform3 Xform3::translation(const Vector3& t) {
  Xform3 x;
  x.m_[0][3] = t.x();
  x.m_[1][3] = t.y();
  x.m_[2][3] = t.z();
  return x;
}

Xform3 Xform3::rotation(const Vector3& axis, const Angle& a) {
  // The axis is not tested for length 0: callers pass non-null axes.
  double len = axis.length();
  double n[3] = {axis.x() / len, axis.y() / len, axis.z() / len};
  double c = a.cos(), s = a.sin();
  // Matrix of the cross product with n. The sum below is c * I + s * k + (1 - c) * n * nT, so a
  // quarter turn about z takes x to y.
  double k[3][3] = {{0.0, -n[2], n[1]}, {n[2], 0.0, -n[0]}, {-n[1], n[0], 0.0}};
  Xform3 x;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      x.m_[i][j] = (i == j ? c : 0.0) + s * k[i][j] + (1.0 - c) * n[i] * n[j];
  return x;
}

Xform3 Xform3::rotation(const Vector3& point, const Vector3& axis, const Angle& a) {
  return rotation(axis, a).about(point);
}

Xform3 Xform3::scaling(double k) { return scaling(k, k, k); }

Xform3 Xform3::scaling(double kx, double ky, double kz) {
  Xform3 x;
  x.m_[0][0] = kx;
  x.m_[1][1] = ky;
  x.m_[2][2] = kz;
  return x;
}

Xform3 Xform3::scaling(const Vector3& point, double k) { return scaling(k).about(point); }

// Adds (k - 1) times the projection onto the unit axis, so only the component along the axis is
// scaled. For the x axis and k = 3, the first diagonal entry is 1 + 2 = 3 and the others stay 1.
Xform3 Xform3::stretch(const Vector3& axis, double k) {
  double len = axis.length();
  GI_CHECK(len != 0.0, "zero length");
  double n[3] = {axis.x() / len, axis.y() / len, axis.z() / len};
  Xform3 x;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) x.m_[i][j] = (i == j ? 1.0 : 0.0) + (k - 1.0) * n[i] * n[j];
  return x;
}

Xform3 Xform3::stretch(const Vector3& point, const Vector3& axis, double k) {
  return stretch(axis, k).about(point);
}

// Moves the point to the origin, applies this map and moves back. Doubling about (1, 0, 0) takes x
// = 3 to 2, then 4, then 5.
Xform3 Xform3::about(const Vector3& point) const {
  Xform3 r = translation(point.negate());
  r.append(*this);
  r.append(translation(point));
  return r;
}

void Xform3::append(const Xform3& x) {
  double r[4][4];
  // The new matrix goes on the left, so x acts after what is already held. The product needs its
  // own array because m_ is read throughout the multiplication.
  multiply(x.m_, m_, r);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m_[i][j] = r[i][j];
}

void Xform3::translate(const Vector3& t) { append(translation(t)); }

void Xform3::rotate_about(const Vector3& point, const Vector3& axis, const Angle& a) {
  append(rotation(point, axis, a));
}

void Xform3::scale_about(const Vector3& point, double k) { append(scaling(point, k)); }

Vector3 Xform3::apply(const Vector3& p) const {
  double x = p.x(), y = p.y(), z = p.z();
  return Vector3(m_[0][0] * x + m_[0][1] * y + m_[0][2] * z + m_[0][3],
                 m_[1][0] * x + m_[1][1] * y + m_[1][2] * z + m_[1][3],
                 m_[2][0] * x + m_[2][1] * y + m_[2][2] * z + m_[2][3]);
}

// Leaves out the translation column, since a direction does not change when the space is shifted.
Vector3 Xform3::apply_vector(const Vector3& v) const {
  double x = v.x(), y = v.y(), z = v.z();
  return Vector3(m_[0][0] * x + m_[0][1] * y + m_[0][2] * z,
                 m_[1][0] * x + m_[1][1] * y + m_[1][2] * z,
                 m_[2][0] * x + m_[2][1] * y + m_[2][2] * z);
}

double dot3(const Vector3& a, const Vector3& b) { return a.dot(b); }

Vector3 cross3(const Vector3& a, const Vector3& b) { return a.cross(b); }

Vector3 scale3(double k, const Vector3& v) { return Vector3(k * v.x(), k * v.y(), k * v.z()); }

// Subtracts the squared part of w along d from its squared length, so d need not be a unit vector.
// With w = (3, 4, 0) and d = (2, 0, 0), 25 - 36 / 4 = 16 gives 4. Rounding can make the difference
// slightly negative, hence the clamp.
double DistPointLine(const Vector3& p, const Vector3& d, const Vector3& q) {
  Vector3 w = q - p;
  double dd = d.dot(d);
  GI_CHECK(dd != 0.0, "invalid argument | direction undefined");
  double wd = w.dot(d);
  double s = w.dot(w) - wd * wd / dd;
  return s < 0.0 ? 0.0 : std::sqrt(s);
}

// Solves for the parameters at which the joining vector is perpendicular to both directions. Lines
// from (0, 0, 0) along x and from (2, -3, 5) along y give den = -1, n1 = -2, n2 = -3, hence t1 = 2
// and t2 = 3.
int LinesClosestPoints(const Vector3& p1, const Vector3& d1, const Vector3& p2,
                       const Vector3& d2, double* t1, double* t2) {
  Vector3 w = p1 - p2;
  double a = d1.dot(d1), b = d1.dot(d2), c = d2.dot(d2);
  double d = w.dot(d1), e = w.dot(d2);
  GI_CHECK(t1 != nullptr, "invalid argument | zero ptr");
  GI_CHECK(t2 != nullptr, "invalid argument | zero ptr");
  if (!t1 || !t2) return 0;
  double den = b * b - a * c;  // never positive
  double n1 = d * c - e * b;
  double n2 = d * b - e * a;
  *t1 = n1;
  *t2 = n2;
  // Nearly parallel lines meet far out on either side, or nowhere.
  const double far = 1e7 * std::fabs(den);
  // Compares before dividing, so a zero den is never used as a divisor. On this return the outputs
  // hold the undivided numerators, not line parameters.
  if (den == 0.0 || std::fabs(n1) >= far || std::fabs(n2) >= far) return 0;
  *t1 = n1 / den;
  *t2 = n2 / den;
  return 1;
}

#pragma once
// Affine transform of space as a 4x4 matrix acting on column vectors
// (translation in column 3), and the shared free functions on vectors.
#include "kernel/angle.h"
#include "kernel/vector3.h"

class Xform3 {
 public:
  Xform3();  // identity
  // Rows 0 to 2 from 12 values given row by row; row 3 = (0, 0, 0, 1).
  explicit Xform3(const double rows3x4[12]);
  Xform3(const Xform3&) = default;
  Xform3& operator=(const Xform3&) = default;

  static Xform3 translation(const Vector3& t);
  // Counter-clockwise seen from the tip of the axis for a positive angle.
  static Xform3 rotation(const Vector3& axis, const Angle& a);
  static Xform3 rotation(const Vector3& point, const Vector3& axis, const Angle& a);
  static Xform3 scaling(double k);
  static Xform3 scaling(double kx, double ky, double kz);
  static Xform3 scaling(const Vector3& point, double k);
  static Xform3 stretch(const Vector3& axis, double k);
  static Xform3 stretch(const Vector3& point, const Vector3& axis, double k);

  // Each composition applies the new step after everything before it
  // (this := step * this).
  void append(const Xform3& x);
  void translate(const Vector3& t);
  void rotate_about(const Vector3& point, const Vector3& axis, const Angle& a);
  void scale_about(const Vector3& point, double k);

  Vector3 apply(const Vector3& p) const;         // translation included
  Vector3 apply_vector(const Vector3& v) const;  // upper 3x3 only

  double at(int row, int col) const { return m_[row][col]; }

 private:
  // T(P) * this * T(-P): the step moved to act about a point.
  Xform3 about(const Vector3& point) const;

  double m_[4][4];
};

double dot3(const Vector3& a, const Vector3& b);
Vector3 cross3(const Vector3& a, const Vector3& b);
Vector3 scale3(double k, const Vector3& v);
// Distance of q from the line through p along d (d need not be unit).
double DistPointLine(const Vector3& p, const Vector3& d, const Vector3& q);
// Closest points of the lines p1 + t1*d1 and p2 + t2*d2: 1 with the line
// parameters, 0 for lines parallel or nearly so (parameters beyond 1e7).
int LinesClosestPoints(const Vector3& p1, const Vector3& d1, const Vector3& p2,
                       const Vector3& d2, double* t1, double* t2);

/*
 * Arithmetic on three doubles where x alone carries the unset mark. The coordinate readers and
 * inline operators test their operands with check() before computing, while the setters, get() and
 * the array forms skip the test. Sums and differences leave through raw(), so a result that
 * happens to hold the mark is reported at its next checked read.
 */
#pragma once
// Point and vector in space that carries its own unset state: x holding
// -DBL_MAX marks a vector that was never set or was destroyed. Reading an
// unset vector is reported and yields meaningless values.
#include <cfloat>

#include "kernel/giassert.h"

class Vector3 {
 public:
  static constexpr const char* gi_assert_unit = "VECTOR3";
  // -DBL_MAX equals itself, unlike a NaN, so a plain == finds the mark.
  static constexpr double kUnset = -DBL_MAX;

  Vector3() : x_(kUnset), y_(0.0), z_(0.0) {}
  Vector3(double x, double y, double z) : x_(x), y_(y), z_(z) {
    GI_CHECK(x_ != kUnset, "invalid argument | created invalid vector");
  }
  explicit Vector3(const double p[3]) : x_(p[0]), y_(p[1]), z_(p[2]) {}
  Vector3(const Vector3&) = default;
  Vector3& operator=(const Vector3&) = default;
  Vector3& operator=(const double p[3]) {
    x_ = p[0]; y_ = p[1]; z_ = p[2];
    return *this;
  }
  // This destructor makes the type not trivially copyable, so copy arrays of it element by
  // element, not with memcpy.
  ~Vector3() { x_ = kUnset; }

  void invalidate() { x_ = kUnset; }
  bool is_invalid() const { return x_ == kUnset; }

  double x() const { check(); return x_; }
  double y() const { check(); return y_; }
  double z() const { check(); return z_; }
  // Setting x on an unset vector makes it valid with y and z as they stand; set_y and set_z leave
  // the mark in place.
  void set_x(double v) { x_ = v; }
  void set_y(double v) { y_ = v; }
  void set_z(double v) { z_ = v; }
  void set(double x, double y, double z) { x_ = x; y_ = y; z_ = z; }
  // Copies without a test, so an unset vector passes its mark on in p[0].
  double* get(double p[3]) const {
    p[0] = x_; p[1] = y_; p[2] = z_;
    return p;
  }

  Vector3 operator+(const Vector3& o) const {
    check(); o.check();
    return raw(x_ + o.x_, y_ + o.y_, z_ + o.z_);
  }
  Vector3 operator-(const Vector3& o) const {
    check(); o.check();
    return raw(x_ - o.x_, y_ - o.y_, z_ - o.z_);
  }
  Vector3& operator+=(const Vector3& o) {
    check(); o.check();
    x_ += o.x_; y_ += o.y_; z_ += o.z_;
    return *this;
  }
  Vector3& operator-=(const Vector3& o) {
    check(); o.check();
    x_ -= o.x_; y_ -= o.y_; z_ -= o.z_;
    return *this;
  }
  Vector3& operator*=(double k) {
    check();
    x_ *= k; y_ *= k; z_ *= k;
    return *this;
  }
  double dot(const Vector3& o) const {
    check(); o.check();
    return x_ * o.x_ + y_ * o.y_ + z_ * o.z_;
  }
  Vector3 cross(const Vector3& o) const;
  double length() const;
  void normalize();
  Vector3 operator/(double k) const;
  Vector3 negate() const;
  Vector3 operator-() const { return negate(); }

 private:
  // Builds a result without the created-vector test (sums and differences).
  static Vector3 raw(double x, double y, double z) {
    Vector3 v;
    v.set(x, y, z);
    return v;
  }
  void check() const {
    GI_CHECK(x_ != kUnset, "invalid argument | invalid vector");
  }

  double x_, y_, z_;
};

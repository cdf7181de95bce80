/*
 * Computes cross products, lengths, quotients and negated vectors, calling check() on the operands
 * first; normalize changes the vector in place, while the other operations return a new one and
 * leave their operands as they were.
 */
#include "kernel/vector3.h"

#include <cmath>

Vector3 Vector3::cross(const Vector3& o) const {
  check(); o.check();
  return Vector3(y_ * o.z_ - z_ * o.y_, z_ * o.x_ - x_ * o.z_, x_ * o.y_ - y_ * o.x_);
}

double Vector3::length() const {
  check();
  return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_);
}

void Vector3::normalize() {
  double len = length();
  GI_CHECK(len != 0.0, "invalid argument | zero division");
  x_ /= len; y_ /= len; z_ /= len;
}

Vector3 Vector3::operator/(double k) const {
  check();
  GI_CHECK(k != 0.0, "invalid argument | zero division");
  return Vector3(x_ / k, y_ / k, z_ / k);
}

Vector3 Vector3::negate() const {
  check();
  return Vector3(-x_, -y_, -z_);
}

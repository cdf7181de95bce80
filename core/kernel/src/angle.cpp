/*
 * Works on the cosine and sine as the main pair, with the radians as a value filled in on demand.
 * Setting by cosine or sine leaves rad_ unset, and radians() then derives it through
 * compute_radians(). Sums and differences go through combine(), which uses the addition formulas
 * and so needs no radians.
 */
#include "kernel/angle.h"

#include <cmath>

#include "kernel/giassert.h"
#include "kernel/vector3.h"

namespace {
constexpr const char* gi_assert_unit = "ANGLE";
}

Angle::Angle(double radians) : rad_(kUnset), cos_(kUnset), sin_(0.0) {
  GI_CHECK(radians != kUnset, "invalid argument | created invalid angle");
  set_radians(radians);
}

// Copying an unset angle is reported at the copy itself, whereas copying an unset Vector3 is
// silent.
Angle::Angle(const Angle& other) : rad_(other.rad_), cos_(other.cos_), sin_(other.sin_) {
  other.check();
}

Angle& Angle::operator=(const Angle& other) {
  other.check();
  rad_ = other.rad_;
  cos_ = other.cos_;
  sin_ = other.sin_;
  return *this;
}

void Angle::check() const {
  GI_CHECK(!is_invalid(), "invalid argument | invalid angle");
}

double Angle::cos() const {
  check();
  return cos_;
}

double Angle::sin() const {
  check();
  return sin_;
}

double Angle::radians() const {
  check();
  if (!has_radians()) compute_radians();
  return rad_;
}

void Angle::compute_radians() const {
  check();
  // acos covers only 0 to pi, so a negative sine selects the other half turn: cosine 0 with sine
  // -1 gives 2 pi - pi/2 = 3 pi/2.
  double r = std::acos(cos_);
  if (sin_ < 0.0) r = kTwoPi - r;
  rad_ = r;
}

void Angle::set_radians(double r) {
  GI_CHECK(r != kUnset, "invalid argument | created invalid angle");
  rad_ = r;
  cos_ = std::cos(r);
  sin_ = std::sin(r);
}

// The sine is the non-negative root, so the angle lies between 0 and pi.
void Angle::set_cos(double c) {
  GI_CHECK(c >= -1.0 && c <= 1.0, "invalid argument | invalid cosine");
  double s = std::sqrt(1.0 - c * c);
  GI_CHECK(s >= -1.0 && s <= 1.0, "invalid sine");
  cos_ = c;
  sin_ = s;
  rad_ = kUnset;
}

// The cosine is the non-negative root; a sine of -0.5 later reads as 11 pi/6 radians, not -pi/6.
void Angle::set_sin(double s) {
  GI_CHECK(s >= -1.0 && s <= 1.0, "invalid argument | invalid sine");
  double c = std::sqrt(1.0 - s * s);
  GI_CHECK(c >= -1.0 && c <= 1.0, "invalid cosine");
  cos_ = c;
  sin_ = s;
  rad_ = kUnset;
}

void Angle::set_cos_sin(double c, double s) {
  GI_CHECK(std::fabs(c * c + s * s - 1.0) < 1e-15, "invalid argument | invalid cos,sin");
  cos_ = c;
  sin_ = s;
  rad_ = kUnset;
}

void Angle::set_between(const Vector3& a, const Vector3& b) {
  GI_CHECK(!a.is_invalid() && a.length() > 0.0, "invalid argument | invalid vector");
  GI_CHECK(!b.is_invalid() && b.length() > 0.0, "invalid argument | invalid vector");
  double c = a.dot(b) / a.length();
  c = c / b.length();
  GI_CHECK(std::fabs(c) <= 1.000000000000001, "invalid cosine");
  // Rounding can put parallel vectors just past 1, where set_cos would take the root of a negative
  // number.
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  set_cos(c);
}

// sign is 1 for a sum and -1 for a difference. The new pair is computed in full before either
// member changes, because both formulas need the old values, also when b is this same angle. Known
// radians are added without reducing them to one turn.
void Angle::combine(const Angle& b, double sign) {
  check();
  b.check();
  double c = cos_ * b.cos_ - sign * sin_ * b.sin_;
  double s = sin_ * b.cos_ + sign * cos_ * b.sin_;
  rad_ = (has_radians() && b.has_radians()) ? rad_ + sign * b.rad_ : kUnset;
  cos_ = c;
  sin_ = s;
}

Angle Angle::operator+(const Angle& b) const {
  Angle r;
  r.rad_ = rad_; r.cos_ = cos_; r.sin_ = sin_;
  r.combine(b, 1.0);
  return Angle(r);  // the copy tests the result
}

Angle Angle::operator-(const Angle& b) const {
  Angle r;
  r.rad_ = rad_; r.cos_ = cos_; r.sin_ = sin_;
  r.combine(b, -1.0);
  return Angle(r);
}

Angle& Angle::operator+=(const Angle& b) {
  combine(b, 1.0);
  return *this;
}

Angle& Angle::operator-=(const Angle& b) {
  combine(b, -1.0);
  return *this;
}

// Scaling depends on which turn the radians name, so an angle set by its cosine or sine is scaled
// from its value within 0 to 2 pi.
Angle& Angle::operator*=(double k) {
  double r = k * radians();
  rad_ = r;
  cos_ = std::cos(r);
  sin_ = std::sin(r);
  return *this;
}

Angle Angle::operator-() const {
  check();
  if (!has_radians()) compute_radians();
  return Angle(-rad_);
}

Angle operator*(double k, const Angle& a) {
  return Angle(k * a.radians());
}

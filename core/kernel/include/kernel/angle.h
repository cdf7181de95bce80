#pragma once
// Plane angle kept as cosine and sine; the radians are worked out only when
// asked for (angles made from vectors seldom need them). A cosine of
// -DBL_MAX marks an invalid angle, radians of -DBL_MAX mark them pending.
#include <cfloat>

class Vector3;

class Angle {
 public:
  static constexpr double kUnset = -DBL_MAX;
  static constexpr double kTwoPi = 6.283185307179586;

  Angle() : rad_(kUnset), cos_(kUnset), sin_(0.0) {}
  explicit Angle(double radians);
  Angle(const Angle& other);
  Angle& operator=(const Angle& other);
  ~Angle() { invalidate(); }

  void invalidate() { rad_ = kUnset; cos_ = kUnset; }
  bool is_invalid() const { return cos_ == kUnset; }
  bool has_radians() const { return rad_ != kUnset; }

  double cos() const;
  double sin() const;
  double radians() const;

  void set_radians(double r);
  void set_cos(double c);
  void set_sin(double s);
  void set_cos_sin(double c, double s);
  void set_between(const Vector3& a, const Vector3& b);

  Angle operator+(const Angle& b) const;
  Angle operator-(const Angle& b) const;
  Angle& operator+=(const Angle& b);
  Angle& operator-=(const Angle& b);
  Angle& operator*=(double k);
  Angle operator-() const;

 private:
  void check() const;
  void compute_radians() const;
  void combine(const Angle& b, double sign);

  mutable double rad_;  // filled on first request
  double cos_, sin_;
};

// The angle of k times a's radians.
Angle operator*(double k, const Angle& a);

#pragma once
// Straight segment from a start point (u = 0) to an end point (u = 1).
// Its speed is constant, so length, arc length and the parameter at a
// length have closed forms.
#include "kernel/curve.h"

class giLineSeg : public giCurve {
  GI_DECLARE_CLASS(giLineSeg)

 public:
  giLineSeg() = default;
  giLineSeg(const Vector3& start, const Vector3& end);
  // Points (x[i], y[i], z[i]) mapped by xf.
  giLineSeg(const double x[2], const double y[2], const double z[2], const Xform3& xf);
  ~giLineSeg() override;

  // 0: start point, 1: end point (any other index reports and gives the end).
  Vector3& point(int i);
  const Vector3& point(int i) const;

  giCurve* clone() const override;
  void transform(const Xform3& x) override;
  double u_start() const override { return 0.0; }
  double u_end() const override { return 1.0; }
  int is_valid() const override { return 1; }
  Vector3 value(double u) const override;
  void derivs(Vector3 out[], int order, double u) const override;
  Vector3 deriv1(double u) const override;
  Vector3 deriv2(double u) const override;
  double length(double tol) const override;
  double arc_length(double t0, double t1, double tol) const override;
  double len2param(double t0, double len, double tol) const override;

 private:
  void check_u(double u) const;

  Vector3 start_, end_;
};

#pragma once
// The curve along one iso-parameter line of a kernel surface: u = param
// (the curve runs in v) or v = param (it runs in u). The surface is not
// owned and must outlive the curve and its clones.
#include "kernel/curve.h"
#include "kernel/gisurf.h"

class giParametricCurve : public giCurve {
  GI_DECLARE_CLASS(giParametricCurve)

 public:
  // which = 0 fixes u = param, any other value fixes v = param.
  giParametricCurve(const giSurface* surface, double param, int which);
  ~giParametricCurve() override;

  giCurve* clone() const override;
  void transform(const Xform3& x) override;
  double u_start() const override { return t_start; }
  double u_end() const override { return t_end; }
  int is_valid() const override { return 1; }
  Vector3 value(double t) const override;
  void derivs(Vector3 out[], int order, double t) const override;
  Vector3 deriv1(double t) const override;
  Vector3 deriv2(double t) const override;
  Vector3 tangent(double t) const override;

 private:
  static constexpr const char* gi_assert_unit = "GIPARCRV";
  giParametricCurve(const giParametricCurve&) = default;
  bool check(double t) const;
  double pu(double t) const { return origin_u + t * dir_u; }
  double pv(double t) const { return origin_v + t * dir_v; }

  const giSurface* surface = nullptr;
  double dir_u = 0, dir_v = 0;        // direction in the parameter plane
  double origin_u = 0, origin_v = 0;  // start of the line
  double t_start = 0, t_end = 0;
};

#pragma once
// Cubic Bezier segment over [0, 1] given by four hull points P0..P3,
// evaluated in Bernstein form. Valid exactly when P0 is set.
#include "base/export.h"
#include "kernel/curve.h"

class ZOR3D_API giBezSeg : public giCurve {
  GI_DECLARE_CLASS(giBezSeg)

 public:
  giBezSeg() = default;
  explicit giBezSeg(const Vector3 hull[4]);
  // The cubic with coefficients (x[k], y[k], z[k]) on t in [0, h].
  giBezSeg(const double x[4], const double y[4], const double z[4], double h);
  giBezSeg(const giBezSeg& other);
  giBezSeg& operator=(const giBezSeg& other);
  ~giBezSeg() override;

  void init(const Vector3 hull[4]);
  Vector3& hull(int i);
  const Vector3& hull(int i) const;
  void set_hull(int i, const Vector3& p);
  void invalidate() { hull_[0].invalidate(); }
  void set_power_basis(const double x[4], const double y[4], const double z[4], double h);
  // The part between t0 and t1 into out (t0 > t1 gives it reversed).
  void sub_segment(giBezSeg& out, double t0, double t1) const;
  double hull_length() const;
  double first_leg_length() const;
  double last_leg_length() const;
  // 1 when every hull leg points forward along the chord P0 -> P3.
  int is_hull_forward() const;

  giCurve* clone() const override;
  void transform(const Xform3& x) override;
  double u_start() const override { return 0.0; }
  double u_end() const override { return 1.0; }
  int is_valid() const override { return hull_[0].is_invalid() ? 0 : 1; }
  Vector3 value(double u) const override;
  void derivs(Vector3 out[], int order, double u) const override;
  Vector3 deriv1(double u) const override;
  Vector3 deriv2(double u) const override;
  Vector3 tangent(double u) const override;

 private:
  void check_init() const;
  Vector3 point_at(double u) const;
  Vector3 deriv1_at(double u) const;
  Vector3 deriv2_at(double u) const;

  Vector3 hull_[4];
};

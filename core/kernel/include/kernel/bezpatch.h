#pragma once
// One bicubic Bezier patch over [0, 1] x [0, 1]: a 4 x 4 control net,
// P[i][j] with i along u and j along v. Valid once P[0][0] is set.
#include "kernel/gisurf.h"

class giBeziePatch : public giSurface {
  GI_DECLARE_CLASS(giBeziePatch)

 public:
  giBeziePatch() = default;
  // Points in the order 4i + j.
  explicit giBeziePatch(const Vector3 points[16]);
  ~giBeziePatch() override;

  // P[i][j]; an index outside 0..3 is reported and gives P[0][0].
  Vector3& point(int i, int j);
  void set_point(const Vector3& p, int i, int j);

  giSurface* clone() const override;
  void transform(const Xform3& x) override;
  double u_start() const override { return 0.0; }
  double v_start() const override { return 0.0; }
  double u_end() const override { return 1.0; }
  double v_end() const override { return 1.0; }
  int is_valid() const override { return net[0].is_invalid() ? 0 : 1; }
  // Derivatives of order 4 or more in either direction are zero.
  void derivs(Vector3 out[], int order, double u, double v) const override;

 private:
  static constexpr const char* gi_assert_unit = "BEZPATCH";
  bool index_ok(int i, int j) const;
  Vector3 net[16];
};

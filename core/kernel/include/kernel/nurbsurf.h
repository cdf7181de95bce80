#pragma once
// Rational B-spline surface: a BsplSurface with a positive weight per
// control point. Its weights and weighted grid Pw = w·P make the shared
// evaluation of BsplSurface take the rational form.
#include "base/export.h"
#include "kernel/bsplsurf.h"

class NurbsSurface : public BsplSurface {
 public:
  NurbsSurface(const double* points, const double* weights, const double* knots_u, int p, int count_u,
               const double* knots_v, int q, int count_v);
  double weight(int i, int j) const override;
  void set_control_point(const Vector3& P, int i, int j) override;
  ~NurbsSurface() override;

 protected:
  static constexpr const char* gi_assert_unit = "NURBSURF";
};

// A NurbsSurface when any weight is not exactly 1.0, else a BsplSurface.
// Null when the object cannot be made: no memory, or a weight that is not
// positive (a rational surface with such a weight has poles or folds).
ZOR3D_API BsplSurface* giMakeSplineSurface(const double* points, const double* weights, const double* knots_u, int p,
                                 int count_u, const double* knots_v, int q, int count_v);
ZOR3D_API void giDeleteSplineSurface(BsplSurface* s);
void SplineSurfaceWeight(const BsplSurface* s, double* out, int i, int j);

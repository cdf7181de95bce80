#pragma once
// Rational B-spline surface: a BsplSurface with a positive weight per
// control point, evaluated through the weighted grid Pw = w·P.
#include "kernel/bsplsurf.h"

class NurbsSurface : public BsplSurface {
 public:
  NurbsSurface(const double* points, const double* weights, const double* knots_u, int p, int count_u,
               const double* knots_v, int q, int count_v);
  double weight(int i, int j) const override;
  void set_control_point(const Vector3& P, int i, int j) override;
  void eval(double out[3], double u, double v) override;
  void derivs(double S[3], double Su[3], double Sv[3], double Suu[3], double Svv[3], double Suv[3], double u,
              double v) override;
  ~NurbsSurface() override;

 protected:
  static constexpr const char* gi_assert_unit = "NURBSURF";
};

// A NurbsSurface when any weight is not exactly 1.0, else a BsplSurface.
// Null when the object cannot be made: no memory, or a weight that is not
// positive (a rational surface with such a weight has poles or folds).
BsplSurface* giMakeSplineSurface(const double* points, const double* weights, const double* knots_u, int p,
                                 int count_u, const double* knots_v, int q, int count_v);
void giDeleteSplineSurface(BsplSurface* s);
void SplineSurfaceWeight(const BsplSurface* s, double* out, int i, int j);

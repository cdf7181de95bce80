#pragma once
// Abstract parametric space curve. Concrete classes supply the parameter
// range, validity, transformation, cloning and derivatives; arc length, the
// parameter at an arc length, the closest point and the approximation by
// cubic Bezier pieces work for every curve from these.
#include "kernel/giobject.h"
#include "kernel/vector3.h"
#include "kernel/xform3.h"

class giCompCurve;

class giCurve : public giObject {
  GI_DECLARE_CLASS(giCurve)

 public:
  giCurve() = default;
  ~giCurve() override;

  virtual giCurve* clone() const;
  virtual void transform(const Xform3& x) = 0;
  virtual double u_start() const;
  virtual double u_end() const;
  // Bounds of the smooth piece around u. At a break piece_end gives the
  // end of the following piece and piece_start the start of the preceding.
  virtual double piece_start(double u) const;
  virtual double piece_end(double u) const;
  virtual int is_valid() const = 0;
  virtual Vector3 value(double u) const;
  virtual void get_value(double xyz[3], double u) const;
  // out[0] the point, out[k] the k-th derivative, k = 1..order.
  virtual void derivs(Vector3 out[], int order, double u) const = 0;
  virtual void get_derivs(double p[3], double d1[3], double d2[3], double u) const;
  virtual Vector3 deriv1(double u) const;
  virtual Vector3 deriv2(double u) const;
  virtual Vector3 tangent(double u) const;
  // Whole length, computed once and kept until the defining points change.
  virtual double length(double tol) const;
  virtual double arc_length(double t0, double t1, double tol) const;
  virtual double len2param(double t0, double len, double tol) const;
  virtual int closest_point(double* u_out, double u0, double u1, const Vector3& p,
                            double tol) const;
  // Appends cubic Bezier pieces within tol of [u0, u1] to out, each over the
  // stretch of this curve's parameter it follows. 1 done, 0 failed.
  virtual int to_bezier(giCompCurve& out, double u0, double u1, double tol) const;

  // Length of [t0, t1] inside one smooth piece, by chord refinement.
  double piece_arc_length(double t0, double t1, double tol) const;

 protected:
  void reset_length() { the_length = -1.0; }

  mutable double the_length = -1.0;  // -1.0: not computed
};

#pragma once
// Abstract parametric surface of the kernel: (u, v) in [u_start, u_end] x
// [v_start, v_end] to a point, possibly in smooth pieces. A concrete class
// gives its range, validity and derivatives; points, named derivatives,
// unit tangents and the unit normal come from these.
//
// Derivative arrays of order k hold (k + 1)(k + 2) / 2 vectors by total
// order m and, within it, by the order l in v: entry m(m + 1)/2 + l is the
// derivative taken m - l times in u and l times in v (order 2: S, Su, Sv,
// Suu, Suv, Svv).
#include "kernel/giobject.h"
#include "kernel/vector3.h"
#include "kernel/xform3.h"

class giSurface : public giObject {
  GI_DECLARE_CLASS(giSurface)

 public:
  giSurface() = default;
  ~giSurface() override;

  virtual giSurface* clone() const;
  virtual void transform(const Xform3& x) = 0;
  virtual double u_start() const;
  virtual double v_start() const;
  virtual double u_end() const;
  virtual double v_end() const;
  virtual double u_piece_start(double u) const;
  virtual double v_piece_start(double v) const;
  virtual double u_piece_end(double u) const;
  virtual double v_piece_end(double v) const;
  virtual int is_valid() const = 0;
  virtual Vector3 value(double u, double v) const;
  virtual void get_value(double xyz[3], double u, double v) const;
  virtual void derivs(Vector3 out[], int order, double u, double v) const = 0;
  // Null outputs are reported and skipped.
  virtual void get_derivs(double p[3], double su[3], double sv[3], double suu[3], double suv[3], double svv[3],
                          double u, double v) const;
  virtual void deriv1(Vector3& su, Vector3& sv, double u, double v) const;
  virtual void deriv2(Vector3& suu, Vector3& suv, Vector3& svv, double u, double v) const;
  // Unit tangents, borrowed from nearby points where a derivative vanishes;
  // an output whose derivative stays zero is left as passed.
  virtual void tangents(Vector3& tu, Vector3& tv, double u, double v) const;
  // Unit normal, or the invalid vector where none can be formed.
  virtual Vector3 normal(double u, double v) const;

 protected:
  static constexpr const char* gi_assert_unit = "GISURF";
  void range_check(double u, double v) const;
};

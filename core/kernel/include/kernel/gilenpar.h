#pragma once
// A curve presented again with arc length as its parameter: from 0 to the
// length L, or in unit mode from 0 to 1. All integration happens once at
// construction: a table of the held curve's smooth spans and a piecewise
// cubic that maps an arc length to a proxy length, from which the held
// curve's parameter is read off linearly within its span.
//
// Derivatives are those of the held curve with respect to its own
// parameter (no factor dt/ds): callers use them as directions only.
#include <vector>

#include "kernel/curve.h"

class giArcLenParamCurve : public giCurve {
  GI_DECLARE_CLASS(giArcLenParamCurve)

 public:
  giArcLenParamCurve() = default;
  giArcLenParamCurve(const giCurve& curve, double u0, double u1, double tol, int normalized);
  giArcLenParamCurve(const giArcLenParamCurve&) = delete;
  giArcLenParamCurve& operator=(const giArcLenParamCurve&) = delete;
  ~giArcLenParamCurve() override;

  // The held curve's parameter for this curve's parameter s.
  double param(double s) const;
  int num_breaks() const { return static_cast<int>(breaks_.size()); }
  int num_knots() const { return static_cast<int>(knots_.size()); }

  giCurve* clone() const override;
  void transform(const Xform3& x) override;
  double u_start() const override { return 0.0; }
  double u_end() const override;
  double piece_start(double s) const override;
  double piece_end(double s) const override;
  int is_valid() const override { return curve_ ? 1 : 0; }
  Vector3 value(double s) const override;
  void derivs(Vector3 out[], int order, double s) const override;
  Vector3 deriv1(double s) const override;
  Vector3 deriv2(double s) const override;
  Vector3 tangent(double s) const override;
  double length(double tol) const override;
  double arc_length(double s0, double s1, double tol) const override;
  double len2param(double s0, double len, double tol) const override;
  int closest_point(double* u_out, double s0, double s1, const Vector3& p,
                    double tol) const override;

 private:
  struct Window;
  int build_reparametrisation(double tol);
  int fit_window(Window& w, int spans, double tol, double* p1, double* p2) const;
  double total() const { return cum_len_.empty() ? 0.0 : cum_len_.back(); }
  bool check_range(double s) const;

  giCurve* curve_ = nullptr;
  std::vector<double> breaks_;
  std::vector<double> span_len_;
  std::vector<double> cum_len_;
  std::vector<double> knots_;
  std::vector<double> ctrl_;
  int normalized_ = 0;
};

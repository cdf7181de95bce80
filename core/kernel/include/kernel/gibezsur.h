#pragma once
// Composite bicubic surface held as 3n + 1 control rows, each a composite
// cubic Bezier curve in u: row 3k is the patch edge at v = breaks[k], rows
// 3k + 1 and 3k + 2 the inner control rows of span k. All rows share one u
// range and one set of u breaks, so segment m of rows 3k .. 3k + 3 is the
// control net of patch (m, k). v-derivatives are taken in the span's own
// parameter t in [0, 1].
#include <cfloat>

#include "kernel/gicomp.h"
#include "kernel/gisurf.h"

class giBezSurf : public giSurface {
  GI_DECLARE_CLASS(giBezSurf)

 public:
  // n spans in v, at least 1 (a smaller n makes an empty, invalid surface).
  explicit giBezSurf(int n);
  ~giBezSurf() override;
  giBezSurf(const giBezSurf&) = delete;
  giBezSurf& operator=(const giBezSurf&) = delete;

  // Stores a copy of curve as row row_index (an existing row is released);
  // seg_param is the v value of an edge row (row_index a multiple of 3).
  void set_row(const giCompCurve* curve, int row_index, double seg_param = -DBL_MAX);
  giCompCurve* row(int row_index) const;
  int num_rows() const;
  int num_spans() const { return n; }
  int find_span(double v) const;

  giSurface* clone() const override;
  void transform(const Xform3& x) override;
  double u_start() const override;
  double u_end() const override;
  double v_start() const override;
  double v_end() const override;
  int is_valid() const override;
  Vector3 value(double u, double v) const override;
  void derivs(Vector3 out[], int order, double u, double v) const override;
  void deriv1(Vector3& su, Vector3& sv, double u, double v) const override;
  void deriv2(Vector3& suu, Vector3& suv, Vector3& svv, double u, double v) const override;

 private:
  static constexpr const char* gi_assert_unit = "GIBEZSUR";
  static constexpr double kUnset = -DBL_MAX;
  // Range checks, the span of v and its local parameter; false when the
  // surface has no rows to evaluate.
  bool locate(double u, double v, int* k, double* t) const;

  double us = kUnset, ue = kUnset, vs = kUnset, ve = kUnset;
  int n = 0;
  double* breaks = nullptr;
  giCompCurve** rows = nullptr;
};

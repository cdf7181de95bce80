#pragma once
// Fitting of polylines by composite Bezier curves within a tolerance, and
// merging of the pieces of one composite, or of a set of composites that
// must keep a common segmentation, into fewer pieces. The fitter keeps its
// point buffer between calls of the same size.
#include <vector>

#include "kernel/gicombez.h"
#include "kernel/poly_acc.h"

class BezFitter {
 public:
  BezFitter() = default;
  BezFitter(const BezFitter&) = delete;
  BezFitter& operator=(const BezFitter&) = delete;

  // The buffer points start..end fitted by one segment with the end
  // tangents; returns the largest distance of a point from it.
  double fit_range(giBezSeg& out, int start, int end, Vector3 start_tangent, Vector3 end_tangent,
                   double tol);
  // The polyline as pieces of one unit each; out is cleared first.
  void fit_polyline(giCompBez& out, bexPolylineAccess& polyline, double tol);
  // Fewer pieces within tol of in; where nothing merges the pieces are kept.
  void merge_pieces(giCompBez& out, const giCompBez& in, double tol);
  // The same for n curves of equal piece counts, merged alike.
  void merge_pieces_set(giCompBez* outs, const giCompBez* ins, int n, double tol);
  // Every curve's samples over pieces start..end fitted by one segment;
  // 1 when all fit.
  int fit_run_set(giBezSeg* segs, int start, int end, const Vector3* const* samples,
                  const double* const* chords, const Vector3* start_tangents,
                  const Vector3* end_tangents, int n, double tol);

 private:
  // Makes the fitter's own buffer count points long.
  void size_buffer(int count);
  void borrow(const Vector3* points, const double* chords, int count);
  void sample_curve(const giCompBez& in, std::vector<Vector3>& pts, std::vector<double>& chords) const;
  // The run search shared by the merges: fit(s, e) tries pieces s..e-1 as
  // one segment, keep(s) takes piece s as it is, emit() appends the result.
  template <class Fit, class Keep, class Emit>
  static void merge_loop(int pieces, Fit fit, Keep keep, Emit emit);

  std::vector<Vector3> own_points_;
  std::vector<double> own_chords_;
  const Vector3* points_ = nullptr;
  const double* chords_ = nullptr;
  int count_ = 0;
};

#pragma once
// Approximation of a kernel surface by a composite bicubic Bezier surface
// in two stages. make_frame_lines fits iso-parameter lines by cubic Bezier
// composites that break at shared knots, so the fitted lines form a net
// (the frame) whose cells are bounded by four cubic segments meeting at the
// corners. fit then closes every cell with one bicubic patch: its twelve
// boundary control points are the frame segments' hull points, its four
// interior points a constrained least-squares fit against nine surface
// points of the cell, the constraints keeping the patch's cross derivative
// at each edge's middle along the surface's own.
//
// The tolerance governs the frame lines (and with them the number of
// cells); the interiors are computed once per cell. Progress goes to
// surface_fit_progress, with the curve-set fittings as shares of it through
// curve_fit_progress. The fitter does not poll Esc; the curve-set fittings
// do, and a stopped or failed fitting leaves the fitter unframed.
#include <memory>
#include <vector>

#include "kernel/gibezseg.h"
#include "kernel/gibezsur.h"
#include "kernel/gicombez.h"
#include "kernel/giparcrv.h"
#include "kernel/gisurf.h"

class giSurfaceFitter {
 public:
  // The surface is not owned and must outlive the fitter. A null surface
  // or a tolerance not above 0 is reported, and the fitter then refuses to
  // make a frame.
  giSurfaceFitter(const giSurface* surface, double tol);
  ~giSurfaceFitter();
  giSurfaceFitter(const giSurfaceFitter&) = delete;
  giSurfaceFitter& operator=(const giSurfaceFitter&) = delete;

  // Builds the frame from n u-lines evenly spaced over the u range (the
  // approximation command passes 3). 1 when framed; 0 (reported) when n is
  // below 2, the surface or its range is unusable, or a curve-set fitting
  // was stopped or failed: nothing of the attempt is kept and the fitter
  // is unframed. A second call replaces the frame.
  int make_frame_lines(int n);
  // A new surface with one patch per frame cell, owned by the caller; null
  // (reported) when there is no frame. The frame is only read, so every
  // call gives an independent, equal surface.
  giBezSurf* fit() const;

  bool is_framed() const { return num_u_lines() >= 2 && num_v_lines() >= 2; }
  int num_u_lines() const { return int(u_knots.size()); }
  int num_v_lines() const { return int(v_knots.size()); }
  double u_knot(int i) const { return u_knots[i]; }
  double v_knot(int j) const { return v_knots[j]; }
  // The fitted u-line i (u constant, running in v) and v-line j.
  const giCompBez& u_line_fit(int i) const { return *u_line_fits[i]; }
  const giCompBez& v_line_fit(int j) const { return *v_line_fits[j]; }

 private:
  static constexpr const char* gi_assert_unit = "GISURFIT";
  void clear_frame();
  // The knots of the first fitted line of a set; false (reported "defect")
  // unless they run from start to end in at least one segment.
  static bool knots_of(const giCompBez& fit, double start, double end, std::vector<double>& knots);
  bool fit_v_knots(int n);
  bool fit_v_lines();
  bool fit_u_lines();

  const giSurface* surface = nullptr;
  double u_start = 0.0, u_end = 0.0;
  double v_start = 0.0, v_end = 0.0;
  double tol = 0.0;
  std::vector<double> u_knots, v_knots;
  std::vector<std::unique_ptr<giCompBez>> u_line_fits, v_line_fits;
  std::vector<std::unique_ptr<giParametricCurve>> u_lines, v_lines;
};

// The interior control points P(1, 1), P(1, 2), P(2, 1), P(2, 2) (in this
// order, into out) of the patch bounded by edges E0 (left, s = 0), E1
// (bottom, t = 0), E2 (right, s = 1) and E3 (top, t = 1), each running in
// increasing s or t, so that its derivative across edge k at the local
// position (a along s, b along t) is parallel to the unit vector
// tangents[k], and the patch comes closest in least squares to the
// count_s x count_t samples (sample k + m count_s standing for
// s = (k + 1) / (count_s + 1), t = (m + 1) / (count_t + 1); at most 3 x 3).
// Returns the number of free directions the edge conditions left (1 or
// 2); 0 when the arguments are unusable (reported, out unchanged).
// Degenerate systems are reported and solved in the least-squares sense.
int fit_inner_points(const giBezSeg* const edges[4], const Vector3 tangents[4], double a, double b,
                     const Vector3* samples, int count_s, int count_t, Vector3 out[4]);

// The surface parameters of the nine samples of a cell from the parameters
// of the points at 1/4, 1/2, 3/4 of its edges on the exact iso-lines:
// sample (k, m), k and m in 1..3, at index (k - 1) + 3 (m - 1), has
// u = ((4 - k) bottom[k-1] + k top[k-1]) / 4 and
// v = ((4 - m) left[m-1] + m right[m-1]) / 4.
void cell_sample_parameters(const double bottom[3], const double top[3], const double left[3],
                            const double right[3], double u[9], double v[9]);

#pragma once
// The control grid of a bicubic Bezier surface through a net of curves.
// The caller has found where every x-curve crosses every y-curve and hands
// over, segment by segment, the piece of each x-curve between consecutive
// y-curves and of each y-curve between consecutive x-curves. solve fits
// the pieces of each interval to common segment counts (equal relative
// arc lengths), lays their control points into one grid (x-curve i is row
// row_index(i), y-curve j column col_index(j)) and completes every cell
// from a Coons blend of its four boundary pieces.
//
// Checks report through the kernel assertion (unit "BEZ_SURF") and go on.
// solve polls Esc and posts progress message 308 (percent 30 .. 90).
#include <functional>
#include <memory>
#include <vector>

#include "kernel/gicombez.h"
#include "kernel/vector3.h"

class giNetSurfBuilder {
 public:
  // closed_y: the y-list's last curve is its first (the x-curves are
  // loops); closed_x the same for the x-list.
  giNetSurfBuilder(int nx, int ny, double tol, int closed_y, int closed_x);
  ~giNetSurfBuilder();
  giNetSurfBuilder(const giNetSurfBuilder&) = delete;
  giNetSurfBuilder& operator=(const giNetSurfBuilder&) = delete;

  // The part [start_param, end_param] of the segment p[0..3] appended to
  // the piece of x-curve curv_nmb in y-interval piece_nmb (add_y_piece:
  // of y-curve curv_nmb in x-interval piece_nmb).
  void add_x_piece(const Vector3 p[4], int curv_nmb, int piece_nmb, double start_param, double end_param);
  void add_y_piece(const Vector3 p[4], int curv_nmb, int piece_nmb, double start_param, double end_param);
  // Every piece holds at least one segment.
  bool is_complete() const;
  // 0 done, -2 stopped by Esc (the grid may then be absent or incomplete).
  int solve();

  int num_cols() const { return cols; }
  int num_rows() const { return rows; }
  int col_index(int j) const { return col_idx[j]; }
  int row_index(int i) const { return row_idx[i]; }
  bool has_grid() const { return !grid_.empty(); }
  const Vector3& grid(int r, int c) const { return grid_[r][c]; }
  const giCompBez& x_piece(int j, int i) const { return *x_pieces[j][i]; }
  const giCompBez& y_piece(int i, int j) const { return *y_pieces[i][j]; }

  // Where solve posts its percent (message 308 by default).
  std::function<void(int)> progress;

  // The stages of solve, open for tests.
  void fill_curve_points();
  int complete_grid();
  int node_twists(int c, int r);
  // Lays out an empty (all invalid) grid from the pieces' segment counts.
  void layout_grid();

  // The Coons blend of cell (i, j) (x-interval i, y-interval j).
  Vector3 cell_node(int i, int j, int k, int l) const;
  Vector3 cell_point(int i, int j, double tx0, double tx1, double ty0, double ty1) const;
  Vector3 cell_deriv_x(int i, int j, int k, int l) const;
  Vector3 cell_deriv_y(int i, int j, int k, int l) const;
  Vector3 iso_dir_x(int i, int j, int k, int l) const;
  Vector3 iso_dir_y(int i, int j, int k, int l) const;

 private:
  static constexpr const char* gi_assert_unit = "BEZ_SURF";
  using Pieces = std::vector<std::unique_ptr<giCompBez>>;

  void add_piece(Pieces& row, const Vector3 p[4], int curv_nmb, double t0, double t1, bool y_piece);
  int fit_intervals(std::vector<Pieces>& intervals, int base, int count_for_percent);
  bool check_cell(int i, int j, double x0, double x1, double y0, double y1) const;
  int nsx(int j) const { return x_pieces[j][0]->num_segs(); }
  int nsy(int i) const { return y_pieces[i][0]->num_segs(); }
  void post(int percent) const;
  Vector3& at(int r, int c) { return grid_[r][c]; }
  bool inside(int c, int r) const { return c >= 0 && c < cols && r >= 0 && r < rows; }
  void stage2(int j, int s, int i, std::vector<double>& feet, std::vector<double>& ratios);
  void stage3(int i, int s, int j, std::vector<double>& feet, std::vector<double>& ratios);

  int nx = 0, ny = 0;
  double tol = 0.0;
  std::vector<Pieces> x_pieces;  // [ny - 1][nx]
  std::vector<Pieces> y_pieces;  // [nx - 1][ny]
  std::vector<std::vector<Vector3>> grid_;
  int cols = 0, rows = 0;
  std::vector<int> col_idx, row_idx;
  int closed_y = 0, closed_x = 0;
};

// Completion of the net control grid inside the cells: the interior nodes
// from the blended cells, the control points beside every node on the
// inner rows and columns (leg lengths repeating the curves' own ratio of
// control leg to chord), and the twist points of every patch corner.
#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "kernel/giassert.h"
#include "kernel/gibezseg.h"
#include "kernel/net_surf_builder.h"
#include "kernel/xform3.h"

namespace {
constexpr const char* gi_assert_unit = "BEZ_SURF";

// Works on a copy, so grid points passed by reference keep their value.
Vector3 mul(const Vector3& v, double k) {
  Vector3 r = v;
  r *= k;
  return r;
}

// Foot parameter and leg ratio of the control point `target` beside the
// node Q of curve piece C, searched on segment `seg`; the foot is given as
// a piece parameter. `loud` reports a failed search.
void foot_and_ratio(const giCompBez& C, int seg, const Vector3& Q, const Vector3& target, double tol,
                    bool loud, double* foot, double* ratio) {
  // The search starts in the middle of the segment, and 0.5 also stays as the foot when C has no
  // such segment.
  double f = 0.5;
  const giBezSeg* b = C.bez(seg);
  int ok = b ? b->closest_point(&f, 0.0, 1.0, target, tol) : 0;
  if (loud) GI_CHECK(ok, "closest_point failed");
  GI_CHECK(f > 0.0, "defect");
  *foot = seg + f;
  // The ratio sets the control leg from Q to target against the chord from Q to the foot: a leg of
  // 2 over a chord of 2.5 gives 0.8. A foot that falls on Q leaves nothing to divide by, so the
  // ratio becomes 1.
  double d = (C.value(seg + f) - Q).length();
  *ratio = d == 0.0 ? 1.0 : (target - Q).length() / d;
}

}  // namespace

// Feet and ratios are kept per bounding curve (0 lower, 1 upper) and side
// (0 next, 1 previous): index 2 * curve + side.
void giNetSurfBuilder::stage2(int j, int s, int i, std::vector<double>& feet, std::vector<double>& ratios) {
  // Nodes lie three grid columns apart: with col_idx[j] = 6 and s = 2 the node is in column 12 and
  // its control points go to columns 11 and 13.
  const int c = col_idx[j] + 3 * s, n = nsx(j);
  feet.assign(4, -1.0);
  ratios.assign(4, 1.0);
  for (int b = 0; b < 2; ++b) {
    const int row = row_idx[i + b];
    const giCompBez& C = *x_pieces[j][i + b];
    const Vector3 Q = grid_[row][c];
    // The last node of a cell has no next piece and the first no previous one. Those entries keep
    // -1 and 1, and the same test below skips them, so a column shared by two cells gets its two
    // sides from different calls.
    if (s < n) foot_and_ratio(C, s, Q, grid_[row][c + 1], tol, true, &feet[2 * b], &ratios[2 * b]);
    if (s > 0) foot_and_ratio(C, s - 1, Q, grid_[row][c - 1], tol, true, &feet[2 * b + 1], &ratios[2 * b + 1]);
  }
  if (nsy(i) <= 1) return;
  for (int m = 1; m < nsy(i); ++m) {
    const int r = row_idx[i] + 3 * m;
    // W is read as a finished node, which is why complete_grid fills the cell interiors before it
    // calls this.
    const Vector3 W = grid_[r][c];
    double lo = (grid_[row_idx[i]][c] - W).length(), hi = (grid_[row_idx[i + 1]][c] - W).length();
    GI_CHECK(lo + hi != 0.0, "zero division");
    Vector3 dir = iso_dir_x(i, j, s, m);
    if (dir.length() > 0.0) dir.normalize();
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? s >= n : s <= 0) continue;
      // The feet on the lower and upper curves are blended into one point of the cell at inner row
      // m; its distance from W is the chord that the leg ratio scales.
      Vector3 F = cell_point(i, j, feet[side], feet[2 + side], m, m);
      // Each bounding ratio is weighted by the distance to the opposite curve, so the nearer curve
      // counts more. With lo = 1, hi = 3 and ratios 0.4 and 0.8 the blend is (0.4 * 3 + 0.8 * 1) /
      // 4 = 0.5.
      double leg = (ratios[side] * hi + ratios[2 + side] * lo) / (lo + hi) * (F - W).length();
      GI_CHECK(leg > 0.0000001, "degeneration");
      Vector3& g = at(r, side == 0 ? c + 1 : c - 1);
      GI_CHECK(g.is_invalid(), "not invalid");
      // Both sides use the same direction with opposite signs, so the two control points and W
      // stay on one line and the patches meet without a kink there. A direction of zero length
      // puts the control point on W itself.
      g = side == 0 ? W + mul(dir, leg) : W - mul(dir, leg);
    }
  }
}

// Does for rows what stage2 does for columns, with the feet passed as the second parameter pair of
// cell_point. Here a failed foot search is not reported.
void giNetSurfBuilder::stage3(int i, int s, int j, std::vector<double>& feet, std::vector<double>& ratios) {
  const int r = row_idx[i] + 3 * s, n = nsy(i);
  feet.assign(4, -1.0);
  ratios.assign(4, 1.0);
  for (int b = 0; b < 2; ++b) {
    const int col = col_idx[j + b];
    const giCompBez& C = *y_pieces[i][j + b];
    const Vector3 Q = grid_[r][col];
    if (s < n) foot_and_ratio(C, s, Q, grid_[r + 1][col], tol, false, &feet[2 * b], &ratios[2 * b]);
    if (s > 0) foot_and_ratio(C, s - 1, Q, grid_[r - 1][col], tol, false, &feet[2 * b + 1], &ratios[2 * b + 1]);
  }
  if (nsx(j) <= 1) return;
  for (int m = 1; m < nsx(j); ++m) {
    const int c = col_idx[j] + 3 * m;
    const Vector3 W = grid_[r][c];
    double lo = (grid_[r][col_idx[j]] - W).length(), hi = (grid_[r][col_idx[j + 1]] - W).length();
    GI_CHECK(lo + hi != 0.0, "zero division");
    Vector3 dir = iso_dir_y(i, j, m, s);
    if (dir.length() > 0.0) dir.normalize();
    for (int side = 0; side < 2; ++side) {
      if (side == 0 ? s >= n : s <= 0) continue;
      Vector3 F = cell_point(i, j, m, m, feet[side], feet[2 + side]);
      double leg = (ratios[side] * hi + ratios[2 + side] * lo) / (lo + hi) * (F - W).length();
      GI_CHECK(leg > 0.0000001, "degeneration");
      Vector3& g = at(side == 0 ? r + 1 : r - 1, c);
      GI_CHECK(g.is_invalid(), "not invalid");
      g = side == 0 ? W + mul(dir, leg) : W - mul(dir, leg);
    }
  }
}

// The order matters: stage2 and stage3 measure from interior nodes, so the nodes of every cell
// come first. Returns 0 when finished and -2 when the user breaks off, which leaves the grid
// partly filled.
int giNetSurfBuilder::complete_grid() {
  for (int i = 0; i + 1 < nx; ++i)
    for (int j = 0; j + 1 < ny; ++j) {
      // A cell with a single piece in either direction has no interior nodes.
      if (nsx(j) <= 1 || nsy(i) <= 1) continue;
      for (int k = 1; k < nsx(j); ++k)
        for (int m = 1; m < nsy(i); ++m) {
          Vector3& g = at(row_idx[i] + 3 * m, col_idx[j] + 3 * k);
          GI_CHECK(g.is_invalid(), "already initialized");
          g = cell_node(i, j, k, m);
        }
    }
  std::vector<double> feet, ratios;
  for (int j = 0; j + 1 < ny; ++j) {
    // The columns move the progress value from 60 towards 75 and the rows from 75 towards 90; with
    // ny = 4 the integer division posts 63, 67 and 71.
    post(std::min(75, 60 + 15 * (j + 1) / ny));
    if (zor_esc_hit()) return -2;
    // The upper bound is included because the node that closes the cell still needs its control
    // point on the previous side.
    for (int s = 0; s <= nsx(j); ++s)
      for (int i = 0; i + 1 < nx; ++i) stage2(j, s, i, feet, ratios);
  }
  for (int i = 0; i + 1 < nx; ++i) {
    post(std::min(90, 75 + 15 * (i + 1) / nx));
    if (zor_esc_hit()) return -2;
    for (int s = 0; s <= nsy(i); ++s)
      for (int j = 0; j + 1 < ny; ++j) stage3(i, s, j, feet, ratios);
  }
  return 0;
}

// Sets the diagonal control points around the node in column c and row r; note that the column
// comes first here but second in grid_. The control points beside the node must be filled already.
// A node outside the grid is skipped and also returns 1.
int giNetSurfBuilder::node_twists(int c, int r) {
  GI_CHECK(0 <= c && c < cols, "not within range");
  GI_CHECK(0 <= r && r < rows, "not within range");
  if (!inside(c, r)) return 1;
  // The directions run around the node, and the fifth repeats the first so that the pair q, q + 1
  // closes the circle without a modulo.
  static const int dc[5] = {-1, 0, 1, 0, -1}, dr[5] = {0, -1, 0, 1, 0};
  const Vector3 N = grid_[r][c];
  bool present[5];
  Vector3 E[5], T[5];
  for (int d = 0; d < 5; ++d) {
    present[d] = inside(c + dc[d], r + dr[d]);
    if (!present[d]) continue;
    E[d] = grid_[r + dr[d]][c + dc[d]];
    GI_CHECK(!E[d].is_invalid(), "uninitialized");
  }
  for (int d = 0; d < 4; ++d) {
    if (!present[d]) continue;
    // The cross leg is taken along the next direction around the node, or along the opposite one
    // where the grid ends.
    int e = (d + 1) % 4;
    if (!present[e]) e = (d + 3) % 4;
    GI_CHECK(present[e], "defect");
    if (!present[e]) continue;
    const int c2 = c + 2 * dc[d], r2 = r + 2 * dr[d], c3 = c + 3 * dc[d], r3 = r + 3 * dr[d];
    if (!inside(c3, r3) || E[d].is_invalid()) continue;
    const Vector3 N2 = grid_[r2][c2], N3 = grid_[r3][c3];
    const Vector3 D1 = grid_[r + dr[e]][c + dc[e]] - N;
    const Vector3 D2 = grid_[r3 + dr[e]][c3 + dc[e]] - N3;
    // The cross legs at this node and at the next one, three control points away, are blended by
    // the length along the control polygon. With a = 1 and b = 3 the result is 0.75 * D1 + 0.25 *
    // D2, so the nearer node dominates.
    double a = (E[d] - N).length(), b = (N2 - E[d]).length() + (N3 - N2).length();
    GI_CHECK(a + b != 0.0, "zero division");
    T[d] = a + b == 0.0 ? D1 : mul(mul(D1, b) + mul(D2, a), 1.0 / (a + b));
  }
  T[4] = T[0];
  for (int d = 0; d < 5; ++d) {
    if (present[d]) {
      GI_CHECK(!T[d].is_invalid(), "defect");
      continue;
    }
    GI_CHECK(T[d].is_invalid(), "defect");
    const int o = (d + 2) % 4;
    GI_CHECK(!E[o].is_invalid() && !T[o].is_invalid(), "defect");
    if (E[o].is_invalid() || T[o].is_invalid()) continue;
    // A missing side is mirrored through N from the opposite one: N at 4 and E[o] at 5 give 3. The
    // cross leg is copied unchanged.
    E[d] = mul(N, 2.0) - E[o];
    T[d] = T[o];
  }
  for (int q = 0; q < 4; ++q) {
    const int cw = c + dc[q] + dc[q + 1], rw = r + dr[q] + dr[q + 1];
    if (!inside(cw, rw)) continue;
    if (E[q].is_invalid() || T[q].is_invalid() || E[q + 1].is_invalid() || T[q + 1].is_invalid()) continue;
    double p = 0.0, p2 = 0.0;
    // Each edge point and its cross leg define a line, and the twist point belongs where the two
    // lines meet.
    int ok = LinesClosestPoints(E[q], T[q], E[q + 1], T[q + 1], &p, &p2);
    GI_CHECK(ok, "defect");
    // Parallel cross legs: the corner of the parallelogram each edge point
    // spans with its own leg.
    if (!ok) p = p2 = 1.0;
    // Lines in space may pass without touching, so the midpoint of their two closest points is
    // used.
    grid_[rw][cw] = mul((E[q] + mul(T[q], p)) + (E[q + 1] + mul(T[q + 1], p2)), 0.5);
  }
  return 1;
}

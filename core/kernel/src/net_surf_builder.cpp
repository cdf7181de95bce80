// The net surface builder: pieces collected per curve and interval, the
// fitting of each interval's pieces to common segment counts, and the
// grid they are laid into.
#include "kernel/net_surf_builder.h"

#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "base/messages.h"
#include "kernel/giassert.h"
#include "kernel/gibezseg.h"
#include "kernel/gicurfit.h"
#include "kernel/gilenpar.h"

namespace {
constexpr int kMsgNetProgress = 308;
}  // namespace

giNetSurfBuilder::giNetSurfBuilder(int nx_, int ny_, double tol_, int closed_y_, int closed_x_)
    : progress([](int percent) { zor_message(kMsgNetProgress, percent); }),
      nx(nx_),
      ny(ny_),
      tol(tol_),
      closed_y(closed_y_),
      closed_x(closed_x_) {
  GI_CHECK(nx >= 2, "invalid argument | wrong x_curves");
  GI_CHECK(ny >= 2, "invalid argument | wrong y_curves");
  GI_CHECK(tol > 0.0, "invalid argument | wrong tolerance");
  GI_CHECK(closed_y == 0 || closed_y == 1, "invalid argument | invalid xflag");
  GI_CHECK(closed_x == 0 || closed_x == 1, "invalid argument | invalid xflag");
  // Raised to 2 so that the arrays below get at least one interval even after a failed check.
  nx = std::max(nx, 2);
  ny = std::max(ny, 2);
  col_idx.assign(ny, 0);
  row_idx.assign(nx, 0);
  // Indexed by interval, then curve; y_pieces has the roles exchanged. With nx = 3 and ny = 4,
  // x_pieces holds 3 intervals of 3 curves and y_pieces 2 intervals of 4.
  x_pieces.resize(ny - 1);
  for (Pieces& p : x_pieces)
    for (int i = 0; i < nx; ++i) p.push_back(std::make_unique<giCompBez>(1));
  y_pieces.resize(nx - 1);
  for (Pieces& p : y_pieces)
    for (int j = 0; j < ny; ++j) p.push_back(std::make_unique<giCompBez>(1));
}

giNetSurfBuilder::~giNetSurfBuilder() = default;

void giNetSurfBuilder::post(int percent) const {
  if (progress) progress(percent);
}

void giNetSurfBuilder::add_x_piece(const Vector3 p[4], int curv_nmb, int piece_nmb, double t0, double t1) {
  GI_CHECK(0 <= curv_nmb && curv_nmb < nx, "invalid argument | invalid curv_nmb");
  GI_CHECK(0 <= piece_nmb && piece_nmb < ny - 1, "invalid argument | invalid piece_nmb");
  if (curv_nmb < 0 || curv_nmb >= nx || piece_nmb < 0 || piece_nmb >= ny - 1) return;
  add_piece(x_pieces[piece_nmb], p, curv_nmb, t0, t1, false);
}

void giNetSurfBuilder::add_y_piece(const Vector3 p[4], int curv_nmb, int piece_nmb, double t0, double t1) {
  GI_CHECK(0 <= curv_nmb && curv_nmb < ny, "invalid argument | invalid curv_nmb");
  GI_CHECK(0 <= piece_nmb && piece_nmb < nx - 1, "invalid argument | invalid piece_nmb");
  if (curv_nmb < 0 || curv_nmb >= ny || piece_nmb < 0 || piece_nmb >= nx - 1) return;
  add_piece(y_pieces[piece_nmb], p, curv_nmb, t0, t1, true);
}

// Appends the part [t0, t1] of the cubic with hull p to one curve's piece. Parts must arrive in
// order along the curve, since each goes to the end.
void giNetSurfBuilder::add_piece(Pieces& row, const Vector3 p[4], int curv_nmb, double t0, double t1,
                                 bool y_piece) {
  GI_CHECK(t0 >= 0.0 && t0 < t1, "invalid argument | invalid start_param");
  GI_CHECK(t1 <= 1.0, "invalid argument | invalid end_param");
  giBezSeg B(p);
  if (B.hull_length() == 0.0) return;
  // A crossing found a hair after a joint must not leave a sliver.
  if (t0 != 0.0) {
    Vector3 q = B.value(t0);
    // On an evenly spaced straight segment of length 5 with tol 0.01, t0 = 0.001 starts 0.005 from
    // p[0] and moves to 0. If p[3] is just as near, t0 stays, so that the short case below can
    // still drop the part.
    if ((q - p[0]).length() < tol && (q - p[3]).length() > tol) t0 = 0.0;
  }
  if (t1 != 1.0 && (B.value(t1) - p[3]).length() < tol) t1 = 1.0;
  giBezSeg S;
  B.sub_segment(S, t0, t1);
  giCompBez& C = *row[curv_nmb];
  int n = C.num_segs();
  if ((S.hull(3) - S.hull(0)).length() <= tol) {
    // A short part of a segment is dropped; only a whole short segment goes on.
    if (t0 != 0.0 || t1 != 1.0) return;
    if (y_piece && n == 0) {
      C.append(S);
      return;
    }
    if (n > 0) {
      // A whole short segment joins the one before it.
      const giBezSeg* last = C.bez(n - 1);
      // The new segment takes its start point and start handle from the last one and keeps its own
      // end, so one segment spans both. last must be read before remove().
      S.set_hull(0, last->hull(0));
      S.set_hull(1, last->hull(1));
      C.remove(n - 1);
      --n;
    }
  }
  if (!y_piece) GI_CHECK(S.length(0.1 * tol) >= 0.01 * tol, "zero segment");
  if (n > 0) GI_CHECK((S.hull(3) - C.value(n)).length() != 0.0, "discontinuity");
  C.append(S);
}

bool giNetSurfBuilder::is_complete() const {
  for (const Pieces& p : x_pieces)
    for (const auto& c : p)
      if (c->num_segs() < 1) return false;
  for (const Pieces& p : y_pieces)
    for (const auto& c : p)
      if (c->num_segs() < 1) return false;
  return true;
}

// Fits the pieces of every interval together; percent runs from base by
// 15 over the intervals. 1 done, -2 Esc, 0 a fitting failed.
int giNetSurfBuilder::fit_intervals(std::vector<Pieces>& intervals, int base, int count) {
  const int m = static_cast<int>(intervals.size());
  for (int j = 0; j < m; ++j) {
    // With base 30 and count 4 the three intervals post 33, 37 and 41, and solve() then posts 45.
    post(std::min(base + 15, base + 15 * (j + 1) / count));
    if (zor_esc_hit()) return -2;
    Pieces& pieces = intervals[j];
    const int n = static_cast<int>(pieces.size());
    // wrapped owns the objects that curves only points to, so it must live until the fit returns.
    std::vector<std::unique_ptr<giArcLenParamCurve>> wrapped;
    std::vector<const giCurve*> curves;
    for (auto& c : pieces) {
      c->smooth_joints();
      wrapped.push_back(std::make_unique<giArcLenParamCurve>(*c, 0.0, double(c->num_segs()), tol, 1));
      curves.push_back(wrapped.back().get());
    }
    Pieces fits;
    std::vector<giCompBez*> outputs;
    for (int i = 0; i < n; ++i) {
      fits.push_back(std::make_unique<giCompBez>(1));
      outputs.push_back(fits.back().get());
    }
    // All curves of the interval go into one fit, because layout_grid() takes a single segment
    // count per interval.
    int r = giFitCurveSet(curves.data(), n, 0.0, 1.0, tol, outputs.data());
    if (r == kFitCancelled) return -2;
    if (r != kFitDone) return 0;
    for (auto& f : fits) {
      if (f->is_empty()) return 0;
      f->make_default_param();
    }
    // Replaced only after success: a cancel or failure leaves this interval's pieces in place,
    // though smoothed, while earlier intervals already hold their fits.
    pieces = std::move(fits);
  }
  return 1;
}

// Neighbouring cubic segments share an end point, so each adds 3 columns, with one more at the
// very end. Segment counts of 2 and 1 give col_idx 0, 6, 9 and 10 columns. The counts must be
// those of the fitted pieces, so both fits come first.
void giNetSurfBuilder::layout_grid() {
  col_idx[0] = 0;
  for (int j = 0; j + 1 < ny; ++j) col_idx[j + 1] = col_idx[j] + 3 * nsx(j);
  cols = col_idx[ny - 1] + 1;
  row_idx[0] = 0;
  for (int i = 0; i + 1 < nx; ++i) row_idx[i + 1] = row_idx[i] + 3 * nsy(i);
  rows = row_idx[nx - 1] + 1;
  // Fresh points are invalid vectors, by which fill_curve_points() recognises a first write.
  grid_.assign(rows, std::vector<Vector3>(cols));
}

// Returns 0 when done, -1 when a fit failed and -2 on Esc.
int giNetSurfBuilder::solve() {
  int r = fit_intervals(x_pieces, 30, ny);
  if (r != 1) return r == -2 ? -2 : -1;
  post(45);
  if (zor_esc_hit()) return -2;
  r = fit_intervals(y_pieces, 45, nx);
  if (r != 1) return r == -2 ? -2 : -1;
  post(60);
  if (zor_esc_hit()) return -2;
  layout_grid();
  fill_curve_points();
  if (complete_grid() == -2) return -2;
  // Steps of 3 visit the segment corners.
  for (int c = 0; c < cols; c += 3)
    for (int row = 0; row < rows; row += 3) node_twists(c, row);
  return 0;
}

// Lays the fitted hulls into the grid, x pieces along rows and y pieces along columns. Where a
// point is written twice, the two are checked against tol and the later one stays, so at crossings
// the y pieces decide.
void giNetSurfBuilder::fill_curve_points() {
  auto put = [&](int r, int c, const Vector3& p, bool strict) {
    GI_CHECK(inside(c, r), "defect");
    if (!inside(c, r)) return;
    Vector3& g = at(r, c);
    if (!g.is_invalid()) {
      double d = (g - p).length();
      // strict lets a distance equal to tol pass; without it the distance must be below tol.
      GI_CHECK(strict ? d <= tol : d < tol, "discontinuity");
    }
    g = p;
  };
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const giCompBez& C = *x_pieces[j][i];
      // For an interval starting at column 6, s = 1 and k = 2 reach column 11. A segment's k = 3
      // and the next one's k = 0 fall on the same column.
      for (int s = 0; s < C.num_segs(); ++s)
        for (int k = 0; k < 4; ++k) put(row_idx[i], col_idx[j] + 3 * s + k, C.bez(s)->hull(k), false);
    }
  for (int i = 0; i + 1 < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      const giCompBez& C = *y_pieces[i][j];
      for (int s = 0; s < C.num_segs(); ++s)
        for (int k = 0; k < 4; ++k) put(row_idx[i] + 3 * s + k, col_idx[j], C.bez(s)->hull(k), true);
    }
}

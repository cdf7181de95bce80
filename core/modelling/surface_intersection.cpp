/*
 * Finds the curves where two surfaces meet by trying many starting points on B. The space point of
 * each is compared with an 11 by 11 grid of points on A, and each local minimum of the distance
 * starts a branch trace. The traces share one collector, through which a start on a branch already
 * recorded is dropped, so overlapping starts are expected.
 */
#include "modelling/surface_intersection.h"

#include <algorithm>
#include <vector>

#include "model/eval_services.h"
#include "model/obj3d.h"
#include "model/surface_eval.h"

namespace {


double squared_distance(const double* a, const double* b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

// The grid of one row of 11 nodes on A: squared distances to PB.
void grid_row(const SurfaceData* A, const double* us, double v, const double PB[3], double* row) {
  for (int i = 0; i < 11; ++i) {
    double P[3];
    GeomQuery(A, us[i], v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
    row[i] = squared_distance(P, PB);
  }
}

// Node i of the middle row is a local minimum of the grid distance (a
// neighbour beyond a domain side does not count).
bool is_minimum(const double* below, const double* row, const double* above, int i) {
  const double d = row[i];
  // Strict and loose comparisons are mixed so that two equal neighbours do not both count: the
  // right one wins in a row, the lower v in a column. With 4, 4, 9 only the second 4 passes.
  if (i > 0 && !(d <= row[i - 1])) return false;
  if (i < 10 && !(d < row[i + 1])) return false;
  if (below && !(d < below[i])) return false;
  if (above && !(d <= above[i])) return false;
  return true;
}

void grid_steps(double max, double* out) {
  out[0] = 0;
  // The cap keeps rounding in the running sum from placing a node outside the domain.
  for (int i = 1; i < 11; ++i) out[i] = std::min(out[i - 1] + 0.1 * max, max);
}

}  // namespace

bool SurfaceBoxesNear(const Obj3D* a, const Obj3D* b, double tolerance) {
  // Boxes up to tolerance + 1 apart on an axis still count as near: with tolerance 0.01 a gap of 1
  // passes and 1.02 does not.
  const double m = tolerance + 1.0;
  for (int k = 0; k < 3; ++k)
    if (!(a->ext_max[k] + m >= b->ext_min[k] && b->ext_max[k] + m >= a->ext_min[k])) return false;
  return true;
}

int ScanSeedMinima(TraceCollector& collector, const SurfaceData* A, const SurfaceData* B, const double seed[4],
                   const TraceDomain& domain) {
  double PB[3];
  GeomQuery(B, seed[2], seed[3], PB, nullptr, nullptr, nullptr, nullptr, nullptr);
  double us[11], vs[11];
  grid_steps(domain.max[0], us);
  grid_steps(domain.max[1], vs);
  double rows[3][11];
  double* below = nullptr;
  double* row = rows[0];
  grid_row(A, us, vs[0], PB, row);
  int started = 0;
  for (int j = 0; j < 11; ++j) {
    double* above = nullptr;
    if (j < 10) {
      // Three rows are enough, because row j + 1 overwrites row j - 2, which no comparison needs
      // any more.
      above = rows[(j + 1) % 3];
      grid_row(A, us, vs[j + 1], PB, above);
    }
    for (int i = 0; i < 11; ++i) {
      if (!is_minimum(below, row, above, i)) continue;
      const double p[4] = {us[i], vs[j], seed[2], seed[3]};
      ++started;
      // The trace has shown the out-of-memory message; the pair stops.
      if (TraceIntersectionBranch(collector, A, B, p, domain) < 0) return -1;
    }
    below = row;
    row = above;
  }
  return started;
}

// 0 means Esc was pressed; boxes too far apart give 1, like a finished search.
int TraceSurfaceIntersection(Obj3D* a, Obj3D* b, TraceCollector& collector) {
  const double tol = zor::model::global_tolerance();
  if (!SurfaceBoxesNear(a, b, tol)) return 1;
  const SurfaceData* A = SurfaceOf(a);
  const SurfaceData* B = SurfaceOf(b);
  TraceDomain dom;
  dom.max[0] = A->u_range;
  dom.max[1] = A->v_range;
  dom.max[2] = B->u_range;
  dom.max[3] = B->v_range;
  dom.tolM = dom.tolC = tol;
  bool out_of_memory = false;
  auto scan = [&](double fu, double fv) {
    const double seed[4] = {0, 0, fu * dom.max[2], fv * dom.max[3]};
    // Out of memory ends the pair: its message was shown once.
    if (!out_of_memory && ScanSeedMinima(collector, A, B, seed, dom) < 0) out_of_memory = true;
  };
  for (double fv = 0; fv <= 1.0; fv = std::min(fv + 0.2, 1.0)) {
    for (double fu = 0; fu <= 1.0; fu = std::min(fu + 0.2, 1.0)) {
      if (zor::model::esc_pressed()) return 0;
      scan(fu, fv);
      // min would hold the factor at 1.0 for good, so the loop has to leave here after its last
      // seed.
      if (fu == 1.0) break;
    }
    if (fv == 1.0) break;
  }
  for (double f = 0; f < 1.0; f += 0.1) {
    if (zor::model::esc_pressed()) return 0;
    scan(f, f);
    scan(1 - f, f);
  }
  return 1;
}

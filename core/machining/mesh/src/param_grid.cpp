// The surface parameter grid: a walk of probe cells over the parameter
// range, column by column, that finds for every column the largest u step
// and for every visited v the largest v step that keep a cell within the
// chord accuracy, followed by laying the lines out from those steps.
#include <algorithm>
#include <cmath>

#include "mesh/param_grid.h"
#include "model/eval_services.h"

namespace zor::mesh {

namespace {

// Corner names carry the u side and then the v side, so P10 lies at uHi, vLo. B, T, L and R are
// the edges at vLo, vHi, uLo and uHi, sampled at 15, 50 and 85 percent.
enum Sample { P00 = 8, P01, P10, P11, B15, T15, L15, R15, B50, T50, L50, R50, B85, T85, L85, R85 };

// Step memory of one direction between the tries of one probe cell.
struct StepSearch {
  // Damping factors for the two ways of guessing a step, gScale for the proportional one and
  // gSecant for the interpolated one. They fall when the guesses overshoot.
  double gScale = 1.0, gSecant = 1.0;
  double prevRatio = 0.0, prevStep = 0.0;
  bool crossedBefore = false;
  double computed = 0.0;  // the last step found, before clamping

  void Reset() { *this = StepSearch{}; }

  // The next step from the current ratio and step (tries 1 to 9).
  double Next(int tryCount, double ratio, double step) {
    double next;
    bool crossed = false;
    if (tryCount == 1) {
      // Divides the step by its error ratio: 2 halves the step and 0.5 doubles it while gScale is
      // 1. The floor of 0.05 limits growth to twentyfold.
      next = step / std::max((ratio - 1.0) * gScale + 1.0, 0.05);
      if (gScale > 0.2) gScale *= 0.9;
    } else {
      // The target ratio 1 lies between the last two tries, so the step can be interpolated
      // instead of scaled.
      crossed = (ratio > 1.0 && prevRatio < 1.0) || (ratio < 1.0 && prevRatio > 1.0);
      if (crossed) {
        // With step 4 at ratio 1.5 after step 2 at ratio 0.5, this gives 4 - 1 = 3.
        next = step + (1.0 - ratio) * (prevStep - step) * gSecant / (prevRatio - ratio);
        if (crossedBefore && gSecant > 0.2) gSecant *= 0.8;
      } else {
        next = step / std::max((ratio - 1.0) * gScale + 1.0, 0.05);
        // After a crossing the scaling is damped; otherwise it recovers by a tenth at a time until
        // it reaches 1.
        if (crossedBefore) {
          if (gScale > 0.2) gScale *= 0.9;
        } else if (gScale < 1.0) {
          gScale *= 1.1;
        }
      }
    }
    Remember(ratio, step, crossed);
    computed = next;
    return next;
  }

  void Remember(double ratio, double step, bool crossed) {
    prevRatio = ratio;
    prevStep = step;
    crossedBefore = crossed;
  }
};

// Walks one probe cell up each column and then moves to the next column. Run samples and measures
// the cell, then either Retry changes its size from the same lower left corner or Accept records
// its steps and places the next one. UPos and UStep describe the columns, VPos and VStep the rows
// shared by all columns, with nu and nv as their last indices.
class GridWalk {
 public:
  explicit GridWalk(SurfaceParamGrid& g) : g_(g) {}
  int Run();

  DoubleArray UPos, UStep, VPos, VStep;
  int nu = 0, nv = 0;

 private:
  MeshPoint& S(int i) { return g_.SamplePoints[i]; }
  void Eval(int i, double u, double v) { S(i) = SurfacePoint(g_.Surface, u, v); }
  int Allocate();
  void SampleCell(bool firstTry);
  void Measure();
  bool Accepted() const;
  int Retry();
  int Accept(bool* finished);
  void RefineUvStep(double du, double dv);
  void SpreadRowSteps(double nvNew);
  void FinishRow(double nvNew, double duExtra, double* vNext, double* duNext);
  int FinishInterval(double* vNext, double* duNext, double* dvNext, bool* finished);

  // The cell, its samples and its ratios live in the grid object, so it must outlast the walk.
  SurfaceParamGrid& g_;
  double uLo = 0, uHi = 0, vLo = 0, vHi = 0;
  int iu = 0, iv = 0;  // current knot intervals
  double uKs = 0, uKe = 0, vKs = 0, vKe = 0, uEnd = 0, vEnd = 0;
  // Current column and row, and the row of the column's previous accepted cell, -1 before the
  // first.
  int ju = 0, jv = 0, jvPrev = -1;
  // Once set, a cell finer than necessary is accepted too, which ends a search that cannot hit the
  // window.
  bool relaxed = false;
  StepSearch su, sv;
  // Steps of the previous accepted cell, for following the trend, and the u step of the column's
  // first cell, from which the next column starts.
  double prevNu = 0, prevNv = 0, firstDu = 0;
};

void SetInterval(const DoubleArray& knots, int i, double* s, double* e) {
  *s = knots[i];
  *e = knots[i + 1];
}

int GridWalk::Allocate() {
  if (DoubleArrayGrow(UPos, 1000) || DoubleArrayGrow(UStep, 1000) || DoubleArrayGrow(VPos, 10000) ||
      DoubleArrayGrow(VStep, 10000))
    return 1;
  return 0;
}

// A retry keeps only P00, as the lower left corner stays while both sizes may change.
void GridWalk::SampleCell(bool firstTry) {
  const double du = g_.CellDu, dv = g_.CellDv;
  if (firstTry && g_.Continuation == 1) {
    // The bottom edge is the previous cell's top edge.
    S(P00) = S(P01);
    S(P10) = S(P11);
    S(B15) = S(T15);
    S(B50) = S(T50);
    S(B85) = S(T85);
  } else {
    if (firstTry) Eval(P00, uLo, vLo);
    Eval(P10, uHi, vLo);
    Eval(B15, uLo + 0.15 * du, vLo);
    Eval(B50, uLo + 0.5 * du, vLo);
    Eval(B85, uLo + 0.85 * du, vLo);
  }
  Eval(P01, uLo, vHi);
  Eval(P11, uHi, vHi);
  Eval(T15, uLo + 0.15 * du, vHi);
  Eval(T50, uLo + 0.5 * du, vHi);
  Eval(T85, uLo + 0.85 * du, vHi);
  Eval(L15, uLo, vLo + 0.15 * dv);
  Eval(L50, uLo, vLo + 0.5 * dv);
  Eval(L85, uLo, vLo + 0.85 * dv);
  Eval(R15, uHi, vLo + 0.15 * dv);
  Eval(R50, uHi, vLo + 0.5 * dv);
  Eval(R85, uHi, vLo + 0.85 * dv);
}

double Distance(const MeshPoint& a, const MeshPoint& b) { return std::sqrt(MeshPointLength2(MeshPointSub(a, b))); }

double SegmentDistance(const MeshPoint& A, const MeshPoint& B, const MeshPoint& P) {
  int interior;
  double t, d2;
  PointSegmentDistance2(&interior, A, B, P, &t, &d2);
  return std::sqrt(d2);
}

// The error ratios of the probe cell: 1 where a criterion is just met.
void GridWalk::Measure() {
  // The floor keeps both ratios positive, since Retry and Accept work with them as divisors. A
  // limit not above ZeroTol switches its criterion off.
  g_.RatioU = g_.RatioV = 0.009;
  const double c = g_.InMaxEdgeLength, b = g_.InChordAccuracy;
  if (c > g_.ZeroTol) {
    g_.RatioU = std::max({g_.RatioU, Distance(S(P10), S(P00)) / c, Distance(S(P11), S(P01)) / c});
    g_.RatioV = std::max({g_.RatioV, Distance(S(P01), S(P00)) / c, Distance(S(P11), S(P10)) / c});
  }
  if (!(b > g_.ZeroTol)) return;
  // The sag is the largest distance of the edge samples from the straight chord of their edge,
  // taken over the two opposite edges.
  g_.SagU = std::max({SegmentDistance(S(P00), S(P10), S(B15)), SegmentDistance(S(P00), S(P10), S(B50)),
                      SegmentDistance(S(P00), S(P10), S(B85)), SegmentDistance(S(P01), S(P11), S(T15)),
                      SegmentDistance(S(P01), S(P11), S(T50)), SegmentDistance(S(P01), S(P11), S(T85))});
  g_.SagV = std::max({SegmentDistance(S(P00), S(P01), S(L15)), SegmentDistance(S(P00), S(P01), S(L50)),
                      SegmentDistance(S(P00), S(P01), S(L85)), SegmentDistance(S(P10), S(P11), S(R15)),
                      SegmentDistance(S(P10), S(P11), S(R50)), SegmentDistance(S(P10), S(P11), S(R85))});
  // The twist is the distance between the cell's two diagonals as lines, 0 for a flat cell. A unit
  // square with one corner raised by 0.2 gives about 0.1.
  const MeshPoint d1 = MeshPointSub(S(P11), S(P00)), d2 = MeshPointSub(S(P01), S(P10));
  const MeshPoint n = Vec3Cross(d1, d2);
  const double nl = Vec3Length(n);
  g_.Twist = 0.0;
  if (nl > g_.ZeroTol) {
    const MeshPoint e = MeshPointSub(S(P00), S(P01));
    g_.Twist = std::fabs(n.x * e.x + n.y * e.y + n.z * e.z) / nl;
  }
  double eU = g_.SagU, eV = g_.SagV;
  const double s = g_.SagU + g_.SagV;
  if (s > g_.ZeroTol) {
    // Both directions share the chord accuracy b. With b = 0.1, sags of 0.05 and 0.05 give 1 each,
    // and 0.1 in u alone also gives 1. The root makes the ratio roughly proportional to the step,
    // because sag grows with its square.
    const double r = (g_.SagU - g_.SagV) / s;
    eU = std::sqrt((2.0 - r) * g_.SagU / b);
    eV = std::sqrt((r + 2.0) * g_.SagV / b);
  }
  if (g_.Twist > g_.ZeroTol) {
    // The twist is shared out by cell size; equal sides each receive Twist / b.
    const double w = 2.0 * g_.Twist / ((g_.CellDv + g_.CellDu) * b);
    eU += w * g_.CellDu;
    eV += w * g_.CellDv;
  }
  g_.RatioU = std::max(g_.RatioU, eU);
  g_.RatioV = std::max(g_.RatioV, eV);
}

// The target window is above 0.9 and below 1.1. A low ratio is still accepted in a direction that
// already ends on its knot, because the cell cannot grow past it.
bool GridWalk::Accepted() const {
  if (g_.RatioU >= 1.1 || g_.RatioV >= 1.1) return false;
  if (!relaxed && ((g_.RatioU <= 0.9 && uHi != uKe) || (g_.RatioV <= 0.9 && vHi != vKe))) return false;
  return true;
}

// New steps after a rejected try: 0, or 3 when the cell collapsed.
int GridWalk::Retry() {
  // Tries 1 to 9 search by ratio. Try 10 goes back to the measured cell, and later ones adjust the
  // last computed step by fixed factors.
  const int k = ++g_.TryCount;
  const double ru = g_.RatioU, rv = g_.RatioV;
  double nextU, nextV;
  if (k < 10) {
    nextU = su.Next(k, ru, g_.CellDu);
    nextV = sv.Next(k, rv, g_.CellDv);
  } else {
    nextU = k == 10 ? g_.CellDu : su.computed;
    nextV = k == 10 ? g_.CellDv : sv.computed;
    if (!relaxed) {
      // While a direction is under 1.1 and has room before its knot, it grows by a fifth. When
      // neither can, the lower bound is given up and only shrinking remains.
      if ((ru < 1.1 && uHi != uKe) || (rv < 1.1 && vHi != vKe)) {
        if (ru < 1.1 && uHi < uKe) nextU *= 1.2;
        if (rv < 1.1 && vHi < vKe) nextV *= 1.2;
      } else {
        relaxed = true;
      }
    }
    if (relaxed) {
      // Equal ratios shrink both steps: shrinking neither would try the
      // same cell for ever.
      if (ru >= 1.1 && ru >= rv) nextU *= 0.9;
      if (rv >= 1.1 && rv >= ru) nextV *= 0.9;
    }
    su.Remember(ru, g_.CellDu, false);
    sv.Remember(rv, g_.CellDv, false);
    su.computed = nextU;
    sv.computed = nextV;
  }
  uHi = uLo + nextU;
  vHi = vLo + nextV;
  // Only a collapsed u step is reported here; Run checks v at the top of its loop.
  return uHi <= uLo ? 3 : 0;
}

// A corner cell of the range lowers the parameter length per model length.
void GridWalk::RefineUvStep(double du, double dv) {
  // Only cells at these corners are used, the low sides taken from the current knot interval and
  // the high sides from the end of the whole range.
  const bool corner = (uLo == uKs && vLo == vKs) || (uLo == uKs && vHi >= vEnd - dv) ||
                      (vLo == vKs && uHi >= uEnd - du) || (uHi >= uEnd - du && vHi >= vEnd - dv);
  if (!corner) return;
  const auto l1 = [](const MeshPoint& d) { return std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z); };
  double L = l1(MeshPointSub(S(P10), S(P00)));
  // The smallest value wins: a u step of 0.1 that spans 5 in the model gives 0.02.
  if (L > g_.ZeroTol) g_.UvStep = std::min(g_.UvStep, du / L);
  L = l1(MeshPointSub(S(P01), S(P00)));
  if (L > g_.ZeroTol) g_.UvStep = std::min(g_.UvStep, dv / L);
}

// Rows met since the previous accepted cell of the column take no larger
// step than the line from that cell's step to this one.
void GridWalk::SpreadRowSteps(double nvNew) {
  // With step 2 at v = 0 and step 4 at v = 4, a row between them at v = 2 is held to at most 3.
  if (vLo != vKs && jvPrev >= 0 && vLo != VPos[jvPrev]) {
    const double slope = (nvNew - VStep[jvPrev]) / (vLo - VPos[jvPrev]);
    for (int k = jvPrev + 1; k < jv; ++k)
      VStep[k] = std::min(VStep[k], VStep[jvPrev] + (VPos[k] - VPos[jvPrev]) * slope);
  }
  jvPrev = jv;
}

// The row at which the next cell of the column starts (step h).
void GridWalk::FinishRow(double nvNew, double duExtra, double* vNext, double* duNext) {
  // An end within a hundredth of a step of the knot counts as reached. Setting vHi to exactly vKe
  // matters because Accept tests for equality to finish the interval.
  if (vHi > vKe - 0.01 * nvNew) {
    vHi = vKe;
    g_.Continuation = 0;
    int k = jv;
    while (k < nv && VPos[k + 1] <= vKe) ++k;
    if (VPos[k] < vKe) {
      VPos[++nv] = vKe;
      VStep[nv] = nvNew;
      k = nv;
    }
    for (int m = jv + 1; m < k; ++m) VStep[m] = std::min(VStep[m], nvNew);
    jv = k;
    return;
  }
  // The first column creates the rows, and so does a later one that climbs past the last row.
  if (ju == 0 || jv == nv) {
    VPos[++nv] = *vNext;
    // Set by the next accepted cell in the first column; later columns
    // start from this cell's step.
    VStep[nv] = nvNew;
    jv = nv;
    return;
  }
  int k = jv;
  while (k < nv && VPos[k + 1] <= *vNext) ++k;
  // A start just above an existing row joins it, which avoids nearly coincident lines: with step 5
  // and a row at 10, a start at 10.4 becomes 10. The bottom edge then no longer matches the last
  // top edge, so it must be sampled again.
  if (k != jv && *vNext - VPos[k] <= 0.1 * VStep[jv]) {
    jv = k;
    g_.Continuation = 0;
    *vNext = VPos[k];
    *duNext = duExtra;
    return;
  }
  // Shifts from the top down so that no row is overwritten before it has been moved.
  for (int m = nv; m > k; --m) {
    VPos[m + 1] = VPos[m];
    VStep[m + 1] = VStep[m];
  }
  ++nv;
  VPos[k + 1] = *vNext;
  // The inserted row takes a step interpolated between its neighbours, or that of the row below
  // when no suitable one lies above.
  if (k + 2 <= nv && k + 2 < nv && VPos[k + 2] < vKe && VPos[k + 2] > VPos[k])
    VStep[k + 1] = VStep[k] + (VStep[k + 2] - VStep[k]) * (*vNext - VPos[k]) / (VPos[k + 2] - VPos[k]);
  else
    VStep[k + 1] = VStep[k];
  jv = k + 1;
}

// The cell reached the end of its v knot interval (step i).
int GridWalk::FinishInterval(double* vNext, double* duNext, double* dvNext, bool* finished) {
  // At the end of the v range the column is complete and the next one starts at the bottom.
  // Otherwise only the v interval advances. An interrupt is noticed here, once per column.
  if (vKe == vEnd) {
    if (model::esc_pressed()) return -1;
    const double du = UStep[ju];
    jv = 0;
    iv = 0;
    SetInterval(g_.KnotsV, iv, &vKs, &vKe);
    *vNext = vKs;
    g_.Continuation = 0;
    nu = ++ju;
    if (uHi < uKe) {
      double uNext = uLo + du;
      // Keeps room for a last column of 0.9 steps before the knot instead of a sliver. From 0 with
      // step 4 and the knot at 6, the next column starts at 2.4, not 4. If that is no advance, it
      // starts halfway to the knot.
      if (uNext >= uKe - 0.9 * du) {
        uNext = uKe - 0.9 * du;
        if (uNext <= uLo) uNext = uLo + 0.5 * (uKe - uLo);
      }
      UPos[ju] = uLo = uNext;
      *duNext = firstDu;
    } else {
      UPos[ju] = uKe;
      if (uKe == uEnd) {
        *finished = true;
        return 0;
      }
      uLo = uKe;
      SetInterval(g_.KnotsU, ++iu, &uKs, &uKe);
      *duNext = 0.01 * (uKe - uKs);
    }
  } else {
    SetInterval(g_.KnotsV, ++iv, &vKs, &vKe);
    *vNext = vKs;
  }
  *dvNext = 0.01 * (vKe - vKs);
  return 0;
}

// Returns 0 to go on, 1 when memory runs out, 3 when the next cell has no width and -1 when
// interrupted. The arrays are extended before any write, with spare entries for the row or column
// this cell may add.
int GridWalk::Accept(bool* finished) {
  const double du = g_.CellDu, dv = g_.CellDv;
  RefineUvStep(du, dv);
  if (ju >= UPos.count - 4 && (DoubleArrayGrow(UPos, UPos.count + 1000) || DoubleArrayGrow(UStep, UStep.count + 1000)))
    return 1;
  if (nv >= VPos.count - 8 &&
      (DoubleArrayGrow(VPos, VPos.count + 10000) || DoubleArrayGrow(VStep, VStep.count + 10000)))
    return 1;
  g_.Continuation = 1;
  // A cell cut short by its knot records the step the accuracy would have allowed: 3 at ratio 0.6
  // becomes 5. Ratios of 0.5 or less are not used, so the step less than doubles.
  const double nuNew = g_.RatioU > 0.5 && uHi == uKe ? du / g_.RatioU : du;
  const double nvNew = g_.RatioV > 0.5 && vHi == vKe ? dv / g_.RatioV : dv;
  g_.CellDu = nuNew;
  g_.CellDv = nvNew;
  double dvNext = nvNew, duExtra = nuNew;
  if (vLo != vKs) {
    // Follows the trend from the previous cell but keeps at least half the step: 2 then 3 gives
    // 3.4, while 5 then 2 gives 1 instead of 0.8.
    dvNext = std::max(nvNew + 0.4 * (nvNew - prevNv), 0.5 * nvNew);
    duExtra = std::max(nuNew + 0.4 * (nuNew - prevNu), 0.5 * nuNew);
  }
  prevNv = nvNew;
  prevNu = nuNew;
  if (jv == 0) firstDu = nuNew;
  // The width stays du so that the next cell's bottom edge is this one's top edge, whose samples
  // SampleCell reuses.
  double duNext = du;
  double vNext = vLo + dv;
  if (vNext >= vKe - 0.9 * nvNew) {
    g_.Continuation = 0;
    vNext = vKe - 0.9 * nvNew;
    if (vNext <= vLo) vNext = vLo + 0.5 * (vKe - vLo);
  }
  // A column keeps the smallest step of its cells, and a row the smallest over the columns that
  // visit it.
  if (jv == 0 || nuNew < UStep[ju]) UStep[ju] = nuNew;
  if (ju == 0 || nvNew < VStep[jv]) VStep[jv] = nvNew;
  SpreadRowSteps(nvNew);
  FinishRow(nvNew, duExtra, &vNext, &duNext);
  if (vHi == vKe) {
    const int r = FinishInterval(&vNext, &duNext, &dvNext, finished);
    if (r != 0 || *finished) return r;
  }
  relaxed = false;
  g_.TryCount = 0;
  su.Reset();
  sv.Reset();
  vLo = vNext;
  vHi = vNext + dvNext;
  uHi = uLo + duNext;
  return uHi <= uLo ? 3 : 0;
}

// Returns 0 when the range is covered, 1 without memory, 3 for a collapsed cell and -1 when
// interrupted. Each direction starts with a probe of one hundredth of its first knot interval.
int GridWalk::Run() {
  if (Allocate() != 0) return 1;
  const DoubleArray& KU = g_.KnotsU;
  const DoubleArray& KV = g_.KnotsV;
  uEnd = KU[g_.KnotIntervalsU];
  vEnd = KV[g_.KnotIntervalsV];
  SetInterval(KU, 0, &uKs, &uKe);
  SetInterval(KV, 0, &vKs, &vKe);
  UPos[0] = uLo = uKs;
  VPos[0] = vLo = vKs;
  uHi = uLo + 0.01 * (uKe - uKs);
  vHi = vLo + 0.01 * (vKe - vKs);
  g_.TryCount = 0;
  g_.Continuation = 0;
  g_.WalkStart = 1.0;
  for (;;) {
    if (vHi <= vLo) return 3;
    // Clamping gives the exact knot value, on which the equality tests in Accepted and Accept
    // depend.
    uHi = std::min(uHi, uKe);
    vHi = std::min(vHi, vKe);
    g_.CellU0 = uLo, g_.CellU1 = uHi, g_.CellV0 = vLo, g_.CellV1 = vHi;
    g_.CellDu = uHi - uLo;
    g_.CellDv = vHi - vLo;
    SampleCell(g_.TryCount == 0);
    Measure();
    if (!Accepted()) {
      if (Retry() != 0) return 3;
      continue;
    }
    bool finished = false;
    const int r = Accept(&finished);
    if (r != 0) return r;
    if (finished) return 0;
  }
}

// The lines of one direction from the walk's samples, and each knot's line.
int LayLines(int K, const DoubleArray& knots, int M, const DoubleArray& pos, const DoubleArray& step,
             int* lineCount, double** lines, IntArray& knotLine) {
  DoubleArray out;
  int n = 0;
  if (DistributeLines(K, knots, M, pos, step, &n, out) != 0) return 1;
  // The new block is filled before the old one is released, so a failed allocation leaves the
  // earlier lines in place.
  double* block = static_cast<double*>(MeshAlloc(sizeof(double) * static_cast<std::size_t>(n)));
  if (!block) return 1;
  std::copy(out.data, out.data + n, block);
  std::free(*lines);
  *lines = block;
  *lineCount = n;
  if (IntArrayResize(knotLine, K + 1) != 0) return 1;
  knotLine[0] = 0;
  int i = 0;
  for (int k = 1; k < K; ++k) {
    while (i < n - 1 && block[i] < knots[k]) ++i;
    knotLine[k] = i;
  }
  knotLine[K] = n - 1;
  return 0;
}

}  // namespace

// Returns 0 both for a finished grid and for a surface with nothing to grid, which the zero line
// counts tell apart. Otherwise it passes on 1 for memory, or the walk's 3 or -1.
int SurfaceParamGrid::BuildParamGrid(Obj3D* entity, double a, double b, double c) {
  Entity = entity;
  Surface = SurfaceOf(entity);
  InMergeAccuracy = a;
  InChordAccuracy = b;
  InMaxEdgeLength = c;
  LineCountU = LineCountV = 0;
  if (!Surface) return 0;
  BoxMin = MeshPoint{entity->ext_min[0], entity->ext_min[1], entity->ext_min[2]};
  BoxMax = MeshPoint{entity->ext_max[0], entity->ext_max[1], entity->ext_max[2]};
  // The range: the whole domain, or the box of the outer trimming loop.
  int loopCount = 0;
  if (const Point3d* loop = FirstTrimLoop(Surface, &loopCount)) {
    UvMin = UvMax = Point2{loop[0].x, loop[0].y};
    for (int i = 1; i < loopCount; ++i) {
      UvMin.u = std::min(UvMin.u, loop[i].x), UvMin.v = std::min(UvMin.v, loop[i].y);
      UvMax.u = std::max(UvMax.u, loop[i].x), UvMax.v = std::max(UvMax.v, loop[i].y);
    }
  } else {
    UvMin = Point2{0.0, 0.0};
    UvMax = Point2{Surface->u_range, Surface->v_range};
  }
  const double wu = UvMax.u - UvMin.u, wv = UvMax.v - UvMin.v;
  if (wu < ParamTol || wv < ParamTol) return 0;
  double dx = BoxMax.x - BoxMin.x, dy = BoxMax.y - BoxMin.y, dz = BoxMax.z - BoxMin.z;
  // An extent without size is replaced by a box round 25 surface points, five in each direction
  // over the range.
  if (dx < ZeroTol && dy < ZeroTol && dz < ZeroTol) {
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j) {
        const MeshPoint p = SurfacePoint(Surface, UvMin.u + i * wu / 4, UvMin.v + j * wv / 4);
        if (i == 0 && j == 0) BoxMin = BoxMax = p;
        BoxMin = MeshPoint{std::min(BoxMin.x, p.x), std::min(BoxMin.y, p.y), std::min(BoxMin.z, p.z)};
        BoxMax = MeshPoint{std::max(BoxMax.x, p.x), std::max(BoxMax.y, p.y), std::max(BoxMax.z, p.z)};
      }
    dx = BoxMax.x - BoxMin.x, dy = BoxMax.y - BoxMin.y, dz = BoxMax.z - BoxMin.z;
  }
  // The defaults serve the tolerances only. The walk measures against the values as passed in, so
  // a zero there still switches a criterion off.
  const double a1 = a > 0.0 ? a : 0.001, b1 = b > 0.0 ? b : 0.001;
  MergeAccuracy = a1;
  ChordTol = ChordAccuracy = b1;
  ChordTol10 = 0.1 * b1;
  ChordTol20 = 0.05 * b1;
  UvMergeTol = 1e30;
  // A surface that is a single point has no length to measure by.
  const double extent = dx + dy + dz;
  UvStep = extent > 0.0 ? b1 * std::min(wu, wv) / extent : b1 * std::min(wu, wv);
  ParamEps = ParamTol * std::max(UvMax.u, UvMax.v);
  ParamAreaEps = std::max(wu, wv) * ParamEps;
  CoordEps = ParamTol * std::max({std::fabs(BoxMin.x), std::fabs(BoxMin.y), std::fabs(BoxMin.z), std::fabs(BoxMax.x),
                                  std::fabs(BoxMax.y), std::fabs(BoxMax.z)});
  LengthEps = std::max({dx, dy, dz}) * CoordEps;
  if (DoubleArrayResize(KnotsU, 100) || DoubleArrayResize(KnotsV, 100)) return 1;
  if (FindKnotLines() != 0) return 1;
  GridWalk walk(*this);
  const int r = walk.Run();
  if (r != 0) return r;
  const int nu = walk.nu, nv = walk.nv;
  // The last line starts no cell of its own, so it takes the step of the one before.
  walk.VStep[nv] = walk.VStep[nv - 1];
  walk.UStep[nu] = walk.UStep[nu - 1];
  // Must come before the next line, which scales UvStep by the chord accuracy.
  UvMergeTol = a1 * UvStep;
  UvStep = b1 * UvStep;
  UvNearTol = 0.1 * UvStep;
  UvSnapTol = 0.05 * UvStep;
  UvInset = 0.01 * UvStep;
  if (LayLines(KnotIntervalsU, KnotsU, nu, walk.UPos, walk.UStep, &LineCountU, &LinesU, KnotLineU) != 0) {
    // LayLines may fail after storing the count, so it is cleared again.
    LineCountU = 0;
    return 1;
  }
  if (LayLines(KnotIntervalsV, KnotsV, nv, walk.VPos, walk.VStep, &LineCountV, &LinesV, KnotLineV) != 0) {
    LineCountV = 0;
    return 1;
  }
  return 0;
}

}  // namespace zor::mesh

// The knots that become grid lines (only those across which the surface
// creases) and the spreading of the lines between them.
#include <algorithm>
#include <cmath>

#include "mesh/param_grid.h"
#include "model/surface_eval.h"
#include "modelling/nextdisc.h"
#include "modelling/surface_isolines.h"

namespace zor::mesh {

// The signs of Da and Db, the projections of A - P and B - P on the segment, tell whether P lies
// before A, past B or between. With A (0,0,0), B (4,0,0) and P (1,3,0), Da = -4 and Db = 12, so t
// = 4/16 = 0.25 and the squared distance is 144/16 = 9. When A equals B both are 0 and A is taken,
// without a division.
void PointSegmentDistance2(int* interior, const MeshPoint& A, const MeshPoint& B, const MeshPoint& P, double* t,
                           double* distance2) {
  const MeshPoint D = MeshPointSub(B, A), a = MeshPointSub(A, P), b = MeshPointSub(B, P);
  const double Da = D.x * a.x + D.y * a.y + D.z * a.z;
  const double Db = D.x * b.x + D.y * b.y + D.z * b.z;
  *interior = 0;
  if (Da >= 0.0 && Db >= 0.0) {
    *t = 0.0;
    *distance2 = MeshPointLength2(a);
  } else if (Da <= 0.0 && Db <= 0.0) {
    *t = 1.0;
    *distance2 = MeshPointLength2(b);
  } else {
    // Da and Db differ in sign, so |D|^2 = Db - Da > 0.
    const double D2 = MeshPointLength2(D);
    *interior = 1;
    *distance2 = MeshPointLength2(Vec3Cross(D, a)) / D2;
    *t = -Da / D2;
  }
}

double MeshPointLength2(const MeshPoint& p) { return p.x * p.x + p.y * p.y + p.z * p.z; }
MeshPoint MeshPointSub(const MeshPoint& a, const MeshPoint& b) { return MeshPoint{a.x - b.x, a.y - b.y, a.z - b.z}; }
double VectorLength(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }
double PointDistance(double x1, double y1, double z1, double x2, double y2, double z2) {
  return VectorLength(x1 - x2, y1 - y2, z1 - z2);
}

MeshPoint SurfacePoint(const SurfaceData* s, double u, double v) {
  double p[3] = {0.0, 0.0, 0.0};
  GeomQuery(s, u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
  return MeshPoint{p[0], p[1], p[2]};
}

MeshPoint UnitSurfaceNormal(const SurfaceData* s, double u, double v) {
  double n[3] = {0.0, 0.0, 0.0};
  SurfaceNormal(s, u, v, n);
  MeshPoint m{n[0], n[1], n[2]};
  Vec3NormalizeInPlace(m);
  return m;
}

const Point3d* FirstTrimLoop(const SurfaceData* s, int* count) {
  *count = 0;
  if (!s || !s->curves) return nullptr;
  const CurveRecord* c = CurveOf(s->curves->entity);
  if (!c || c->count < 1 || !c->points) return nullptr;
  *count = c->count;
  return c->points;
}

// ---- Lines between the knots

int DistributeLines(int K, const DoubleArray& knots, int M, const DoubleArray& pos, const DoubleArray& step,
                    int* lineCount, DoubleArray& lines) {
  *lineCount = 0;
  if (lines.count < 1000 && DoubleArrayGrow(lines, 1000) != 0) return 1;
  lines[0] = knots[0];
  int n = 0, j = 0;
  for (int k = 0; k < K; ++k) {
    const double t = knots[k + 1];
    while (lines[n] < t) {
      const double p = lines[n];
      while (j < M && pos[j + 1] <= p) ++j;
      ++n;
      if (n >= lines.count && DoubleArrayGrow(lines, lines.count + 1000) != 0) return 1;
      double h = step[j];
      // Between two positions the step is interpolated, but only if the next knot lies past the
      // second one; otherwise step[j] holds. With positions 0 and 10, steps 1 and 3 and a knot at
      // 20, the step at 5 is 2. As j can reach M, both tables need an entry at index M.
      if (j < M - 1 && t > pos[j + 1] && pos[j + 1] > pos[j])
        h = step[j] + (step[j + 1] - step[j]) * (p - pos[j]) / (pos[j + 1] - pos[j]);
      lines[n] = p + h;
      // A step that does not move on would never reach the knot.
      if (!(lines[n] > p)) lines[n] = t;
    }
    // An overshooting line is pulled back onto the knot: knots 0 and 10 with a constant step 4
    // give 0, 4, 8, 10.
    lines[n] = t;
  }
  *lineCount = n + 1;
  return 0;
}

// ---- Knots

namespace {

void DropKnot(DoubleArray& knots, int k, int* last) {
  for (int i = k; i < *last; ++i) knots[i] = knots[i + 1];
  --*last;
}

// The knots of one direction from 0 to the surface's maximum.
int CollectKnots(const SurfaceData* s, bool in_u, double step, DoubleArray& knots, int* last) {
  const double top = in_u ? s->u_range : s->v_range;
  const auto next = [&](double x) { return in_u ? NextDiscontinuityU(s, x) : NextDiscontinuityV(s, x); };
  if (knots.count < 2 && DoubleArrayGrow(knots, 100) != 0) return 1;
  knots[0] = 0.0;
  int i = 1;
  for (;; ++i) {
    if (i >= knots.count - 2 && DoubleArrayGrow(knots, knots.count + 1000) != 0) return 1;
    const double prev = knots[i - 1];
    double k = next(prev);
    if (!(k > prev)) {
      // When the query does not get past prev, the search resumes one step further on. The step
      // must be positive, or this loop could stall.
      const double q = prev + step;
      k = q >= top ? top : next(q);
      // A surface that reports no progress at all is stepped through.
      if (!(k > prev)) k = std::min(q, top);
    }
    knots[i] = k;
    if (k >= top) break;
  }
  knots[i] = top;
  *last = i;
  return 0;
}

// Drops the knots outside [lo, hi] and puts the range ends in their place.
void ClipKnots(DoubleArray& knots, int* last, double lo, double hi, double tol) {
  int i = 0;
  while (i < *last && !(knots[i] - tol > lo)) ++i;
  if (i > 0) {
    // The lower end becomes the last knot not clearly above lo, or lo itself if that is larger; a
    // knot within tol above lo thus stays as the end. Knots 0, 1, 2, 3 clipped to [1.5, 2.5]
    // become 1.5, 2, 3 here and 1.5, 2, 2.5 after the upper end is done.
    knots[0] = knots[i - 1] > lo ? knots[i - 1] : lo;
    for (int k = i; k <= *last; ++k) knots[k - i + 1] = knots[k];
    *last = *last - i + 1;
  }
  i = 0;
  while (i < *last && !(knots[i] + tol > hi)) ++i;
  if (knots[i] > hi) knots[i] = hi;
  *last = i;
}

}  // namespace

int SurfaceParamGrid::FindKnotLines() {
  if (CollectKnots(Surface, true, UvStep, KnotsU, &KnotIntervalsU) != 0) return 1;
  KeepCreaseKnots(0, KnotsU, &KnotIntervalsU);
  if (CollectKnots(Surface, false, UvStep, KnotsV, &KnotIntervalsV) != 0) return 1;
  KeepCreaseKnots(1, KnotsV, &KnotIntervalsV);
  ClipKnots(KnotsU, &KnotIntervalsU, UvMin.u, UvMax.u, ParamTol);
  ClipKnots(KnotsV, &KnotIntervalsV, UvMin.v, UvMax.v, ParamTol);
  // The range takes over the clipped ends. This has to come last, since KeepCreaseKnots and
  // ClipKnots still read the former range.
  UvMin = Point2{KnotsU[0], KnotsV[0]};
  UvMax = Point2{KnotsU[KnotIntervalsU], KnotsV[KnotIntervalsV]};
  return 0;
}

int SurfaceParamGrid::KeepCreaseKnots(int direction, DoubleArray& knots, int* last) {
  const double minGap = 10.0 * UvStep;
  // The end of the range outranks an inner knot too near it: with a gap of 0.1, knots 0, 0.5,
  // 0.95, 1 become 0, 0.5, 1.
  while (*last > 1 && knots[*last] - knots[*last - 1] < minGap) {
    knots[*last - 1] = knots[*last];
    --*last;
  }
  if (*last < 2) return 0;
  // Probed across the middle of the range in the other direction: a
  // trimmed range need not contain the middle of the whole domain.
  const double across = direction == 0 ? 0.5 * (UvMin.v + UvMax.v) : 0.5 * (UvMin.u + UvMax.u);
  const auto normal = [&](double x) {
    return direction == 0 ? UnitSurfaceNormal(Surface, x, across) : UnitSurfaceNormal(Surface, across, x);
  };
  // Stands in for the jump at knot 0, so that no crease close to the start can displace the start
  // itself.
  double prevJump = 1e30;
  int k = 1;
  while (k < *last) {
    const MeshPoint a = normal(knots[k] - 1e-15), b = normal(knots[k] + 1e-15);
    const double jump = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
    if (jump < 0.01) {
      DropKnot(knots, k, last);
    } else if (knots[k] - knots[k - 1] >= minGap) {
      prevJump = jump;
      ++k;
    } else if (jump >= prevJump) {
      // Of two creases too close together the stronger stays, the later one on a tie. Dropping k -
      // 1 moves the current knot into its place, so k already names the next one to test.
      DropKnot(knots, k - 1, last);
      prevJump = jump;
    } else {
      DropKnot(knots, k, last);
    }
  }
  return 0;
}

}  // namespace zor::mesh

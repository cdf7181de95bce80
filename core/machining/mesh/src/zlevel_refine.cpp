// Refinement of a traced section against the exact cutter height: the
// crossing on a grid line, the crossing on a line across a cell, the
// subdivision of the traced polygon into the line's points and the line
// made of them.
#include <cmath>

#include "mesh/zlevel.h"

namespace zor::mesh {

// The drop also leaves its contact in DropQuery(), which CrossSearch reads after calling this.
double Zlevel::HeightAt(double x, double y) {
  double p[3] = {x, y, 0.0};
  int kind = 0;
  Drop(&kind, p);
  return p[2];
}

// Finds where the height reaches *level between a low end (a0, b0, za) and a high end (a1, b1,
// zb), along a when *flag is 1, else along b. On entry (x, y) is a trial point, which replaces one
// end before the halving, so the caller's ends are changed. With heights 0 at 0 and 4 at 8, level
// 1 and trial 4 of height 2, the high end moves to 4 and the first middle, 2, is the answer.
int Zlevel::EdgeBisect(int* flag, double* a0, double* b0, double* za, double* a1, double* b1, double* zb, double* x,
                       double* y, double* z, double* level) {
  if (*za > *zb) return -2;
  const double H = *level;
  *z = HeightAt(*x, *y);
  if (std::fabs(*z - H) < ZEps) return 0;
  if (std::fabs(*a1 - *a0) < XYEps && std::fabs(*b1 - *b0) < XYEps) return 0;
  if (*z < H) {
    *a0 = *x;
    *b0 = *y;
    *za = *z;
  } else {
    *a1 = *x;
    *b1 = *y;
    *zb = *z;
  }
  const double diff = *flag == 1 ? *a1 - *a0 : *b1 - *b0;
  const double u = diff <= 0.0 ? -1.0 : 1.0;
  double lo = 0.0, hi = std::fabs(diff);
  *x = *a0;
  *y = *b0;
  if (!(H >= *za && H - *za >= ZEps)) {
    *z = *za;
    return 0;
  }
  *z = *za;
  for (int it = 0; it < 1000; ++it) {
    const double mid = (lo + hi) / 2;
    const double px = *flag == 1 ? *a0 + mid * u : *a0, py = *flag == 1 ? *b0 : *b0 + mid * u;
    const double h = HeightAt(px, py);
    if (std::fabs(h - H) < ZEps) {
      *x = px;
      *y = py;
      *z = h;
      return 0;
    }
    if (h > H) {
      hi = mid;
    } else {
      // The result follows the low end only. Where the height jumps past the level, the search
      // therefore ends on the low side of the jump.
      lo = mid;
      *x = px;
      *y = py;
      *z = h;
    }
    if (std::fabs(hi - lo) < XYEps) break;
  }
  return 0;
}

namespace {

// The parameters where M + t d leaves the rectangle, behind (<= 0) and
// ahead (>= 0).
void ClipToCell(double x0, double y0, double x1, double y1, double mx, double my, double dx, double dy, double* tNeg,
                double* tPos) {
  *tNeg = 0.0;
  *tPos = 0.0;
  bool neg = false, pos = false;
  // Keeps the farthest hit on each side. In a cell 0..10 by 0..10, M = (3, 5) with d = (1, 0)
  // gives -3 behind and 7 ahead.
  auto take = [&](double t) {
    if (t <= 0 && (!neg || t < *tNeg)) *tNeg = t, neg = true;
    if (t >= 0 && (!pos || t > *tPos)) *tPos = t, pos = true;
  };
  if (std::fabs(dx) > 1e-6) {
    for (double X : {x0, x1}) {
      const double t = (X - mx) / dx, y = my + t * dy;
      if (y >= y0 && y <= y1) take(t);
    }
  }
  if (std::fabs(dy) > 1e-6) {
    for (double Y : {y0, y1}) {
      const double t = (Y - my) / dy, x = mx + t * dx;
      if (x >= x0 && x <= x1) take(t);
    }
  }
}

}  // namespace

// Looks along M + t d, within the cell, for a height inside the band. On entry *t is the offset of
// the previous search, which sets the first step; on return it is the offset found, 0 meaning that
// M stays.
int Zlevel::CrossSearch(double* x0, double* y0, double* x1, double* y1, double* mx, double* my, double* dx,
                        double* dy, double* fx, double* fy, double* fz, double* t) {
  const double z = HeightAt(*mx, *my);
  if (z >= BandBottom && z <= BandTop) {
    *fx = *mx;
    *fy = *my;
    *fz = z;
    *t = 0.0;
    return 0;
  }
  double tNeg = 0, tPos = 0;
  ClipToCell(*x0, *y0, *x1, *y1, *mx, *my, *dx, *dy, &tNeg, &tPos);
  auto probe = [&](double s) { return HeightAt(*mx + s * *dx, *my + s * *dy); };
  double target, low, high, first;
  bool bracket = false;
  if (z < BandBottom) {
    // Aiming ZEps inside the band lets the match below, which accepts an error under ZEps, stay
    // within it.
    target = BandBottom + ZEps;
    low = 0.0;
    high = tPos;
    first = 0.1 * tPos;
    bracket = tPos > 0.0;
  } else {
    target = BandTop - ZEps;
    double step = 0.1 * std::fabs(*t);
    if (step > 0.2 * (tPos - tNeg)) step = 0.2 * (tPos - tNeg);
    if (step <= Tol) step = Tol;
    double s = 0.0;
    int dir = 0;
    for (int n = 0; n < 999; ++n) {
      // This contact belongs to the latest drop, the one at s, so no other drop may come between.
      // The walk moves away from the contact to let the cutter down, and halves its step at each
      // reversal.
      const MeshPoint c = DropQuery().ContactPoint;
      const double along = (c.x - (*mx + s * *dx)) * *dx + (c.y - (*my + s * *dy)) * *dy;
      const int want = along < 0 ? 1 : -1;
      if (dir != 0 && want != dir) step *= 0.5;
      dir = want;
      if (step < Tol) break;
      const double bound = dir > 0 ? tPos : tNeg;
      if (s == bound) break;
      s += dir * step;
      if ((dir > 0 && s > tPos) || (dir < 0 && s < tNeg)) s = bound;
      if (probe(s) <= target) {
        bracket = true;
        break;
      }
    }
    low = s;
    high = dir > 0 ? tPos : 0.0;
    first = dir > 0 ? low + 0.1 * (tPos - low) : low / 2;
  }
  if (!bracket) {
    *fx = *mx;
    *fy = *my;
    *fz = SectionZ;
    *t = 0.0;
    return 0;
  }
  double s = first;
  for (int n = 0; n < 1000; ++n) {
    const double h = probe(s);
    if (std::fabs(h - target) < ZEps) {
      *fx = *mx + s * *dx;
      *fy = *my + s * *dy;
      *fz = h;
      *t = s;
      return 0;
    }
    if (h > target)
      high = s;
    else
      low = s;
    if (std::fabs(high - low) < XYEps) break;
    s = (low + high) / 2;
  }
  *t = std::fabs(low) < std::fabs(high) ? low : high;
  *fx = *mx + *t * *dx;
  *fy = *my + *t * *dy;
  *fz = SectionZ;
  return 0;
}

int Zlevel::AppendPoint(double x, double y) {
  if (PointCount >= Points.count && Point2ArrayGrow(Points, Points.count + 400)) return 1;
  Points[PointCount++] = Point2{x, y};
  return 0;
}

// Splits traced step k until the crossing beside each chord's middle lies within Tol of it, using
// Pending as a stack of ends still to reach. If S to E bends at F, E is pushed and S to F
// examined; once that is straight, F is appended and F to E follows. E itself is not appended,
// because RefinePolygon adds it as the start of the next step.
int Zlevel::RefineStep(int k, double* t) {
  double sx = TraceX[k], sy = TraceY[k], ex = TraceX[k + 1], ey = TraceY[k + 1];
  const int keep = PointCount;
  int depth = 0;
  double x0 = XNodes[TraceI[k]], x1 = XNodes[TraceI[k] + 1], y0 = YNodes[TraceJ[k]], y1 = YNodes[TraceJ[k] + 1];
  for (int it = 0; it < 100; ++it) {
    const double cx = ex - sx, cy = ey - sy, len = std::hypot(cx, cy);
    // The unit normal points to the right of travel: a chord along +x gives (0, -1). A chord of no
    // length gives a zero direction, for which the search returns offset 0.
    double dx = len > 0 ? cy / len : 0.0, dy = len > 0 ? -cx / len : 0.0;
    double mx = (sx + ex) / 2, my = (sy + ey) / 2, fx = mx, fy = my, fz = 0.0;
    CrossSearch(&x0, &y0, &x1, &y1, &mx, &my, &dx, &dy, &fx, &fy, &fz, t);
    double off = *t;
    if (std::fabs(off) > Tol) off = (fx - sx) * dx + (fy - sy) * dy;
    if (std::fabs(cx) + std::fabs(cy) > Tol && std::fabs(off) > Tol) {
      if (depth >= Pending.count && Point2ArrayGrow(Pending, depth + 10)) return 1;
      Pending[depth++] = Point2{ex, ey};
      ex = fx;
      ey = fy;
      continue;
    }
    if (std::fabs(off) >= Tol && AppendPoint(fx, fy)) return 1;
    if (depth == 0) return 0;
    if (AppendPoint(ex, ey)) return 1;
    sx = ex;
    sy = ey;
    --depth;
    ex = Pending[depth].u;
    ey = Pending[depth].v;
  }
  PointCount = keep;  // the step would not settle: keep it straight
  return 0;
}

// Expects a closed trace: the last traced point is not copied, and the first is repeated in its
// place so that the ends match exactly.
int Zlevel::RefinePolygon() {
  PointCount = 0;
  double t = 0.0;
  auto sinOf = [](double ax, double ay, double bx, double by) {
    const double l = std::hypot(ax, ay) * std::hypot(bx, by);
    return l > 0 ? std::fabs(ax * by - ay * bx) / l : 0.0;
  };
  for (int k = 0; k + 1 < TraceCount; ++k) {
    if (AppendPoint(TraceX[k], TraceY[k])) return 1;
    const double cx = TraceX[k + 1] - TraceX[k], cy = TraceY[k + 1] - TraceY[k];
    if (std::hypot(cx, cy) < Tol) continue;
    // An inner step is left straight when it turns by a sine of at most 0.1, about 5.7 degrees,
    // against both neighbours. With 5 traced points, only steps 1 and 2 have both.
    if (k >= 1 && k <= TraceCount - 3) {
      const double px = TraceX[k] - TraceX[k - 1], py = TraceY[k] - TraceY[k - 1];
      const double nx = TraceX[k + 2] - TraceX[k + 1], ny = TraceY[k + 2] - TraceY[k + 1];
      if (std::hypot(px, py) >= Tol && std::hypot(nx, ny) >= Tol && sinOf(px, py, cx, cy) <= 0.1 &&
          sinOf(cx, cy, nx, ny) <= 0.1)
        continue;
    }
    if (int rc = RefineStep(k, &t)) return rc;
  }
  if (PointCount >= Points.count && Point2ArrayGrow(Points, Points.count + 1)) return 1;
  Points[PointCount] = Points[0];
  ++PointCount;
  return 0;
}

// A return of 0 can also mean that no line was made, so CurrentLine must be checked. The pointer
// is overwritten, so an earlier line must have been taken over or deleted first. Arcs are fitted
// to the full Accuracy, while the points were refined to the finer Tol: an accuracy of 0.09 gives
// a Tol of 0.02.
int Zlevel::BuildSectionLine() {
  if (PointCount < 3) return 0;
  ZLevelSegments segs;
  if ((Mode == 1 || Mode == 3) && PointCount >= 4) {
    if (ArcFit(&segs, &Points, PointCount, Accuracy)) return 1;
  } else {
    if (std::fabs(Points[0].u - Points[1].u) + std::fabs(Points[0].v - Points[1].v) < LineTol) return 0;
    if (StraightSegments(&segs, &Points, PointCount)) return 1;
  }
  CurrentLine = MeshNew<ZLevelLine>();
  if (!CurrentLine) return 1;
  return SegmentsToLine(CurrentLine, &segs);
}

}  // namespace zor::mesh

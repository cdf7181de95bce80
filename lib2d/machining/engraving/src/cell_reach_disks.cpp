// The capsules that bound where an obstacle can still lower the current
// cell, and the box and segment tests against them.
#include "cell_reach_disks.h"

#include <algorithm>
#include <cmath>

#include "lib2d/machining/engraving_cells.h"
#include "lib2d/settings2d.h"

namespace zor2d {

namespace {

constexpr double kEps = 1.1920929e-7;
// The longest stretch of a corner's boundary one capsule covers (radians):
// its chord keeps within 0.8 % of the radius from the arc it stands for.
constexpr double kCornerStep = 0.25;
constexpr int kMaxSteps = 64;
// Tests between remakes of the capsules while the cell keeps changing.
constexpr int kRemakeAfter = 32;

// Two convex sets apart are nearest at a corner of one of them.
bool CapsuleMeetsBox(const CellReachDisks::Capsule& c, double xmin, double xmax, double ymin, double ymax) {
  const double r2 = c.r * c.r;
  if (PointBoxDistance2(c.ax, c.ay, xmin, xmax, ymin, ymax) < r2) return true;
  if (PointBoxDistance2(c.bx, c.by, xmin, xmax, ymin, ymax) < r2) return true;
  auto near = [&c, r2](double x, double y) { return PointSegmentDistance2(x, y, c.ax, c.ay, c.bx, c.by) < r2; };
  if (near(xmin, ymin) || near(xmax, ymin) || near(xmax, ymax) || near(xmin, ymax)) return true;
  return SegmentCrossesBox(c.ax, c.ay, c.bx, c.by, xmin, xmax, ymin, ymax);
}

// The capsules of the current cell; `bounded` stays false while the cell
// leaves part of its domain open or holds a value that bounds nothing.
void MakeCapsules(CellReachDisks& d) {
  const CellSite& s = cell_state();
  d.capsules.clear();
  d.boxes.clear();
  d.bounded = false;
  if ((s.kind != 0 && s.kind != 1) || !s.head) return;
  if (s.head->t0 > s.dom0 + kEps || s.tail->t1 < s.dom1 - kEps) return;
  const double margin = 0.05 * get_Zor_epsilon_2d() + 1e-9 * (std::fabs(s.x0) + std::fabs(s.y0) + s.scale);
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const CellPiece* n = s.head; n; n = n->next) {
    if (n->next && n->next->t0 > n->t1 + kEps) return;  // a gap: the cell is open there
    const double len = n->t1 - n->t0;
    int steps = 1;
    if (s.kind == 1) {
      steps = std::clamp(static_cast<int>(std::ceil(len / kCornerStep)), 1, kMaxSteps);
    } else {
      const double lo = std::fmin(n->v0, n->v1), hi = std::fmax(n->v0, n->v1);
      if (hi > 0 && hi > 1.5 * lo) steps = std::clamp(static_cast<int>(std::ceil(hi / std::fmax(lo, hi / 8))), 1, 8);
    }
    double a = n->t0, va = n->v0;
    // A corner's directions turn by one step at a time.
    double ca = 0, sa = 0, cs = 1, ss = 0;
    if (s.kind == 1) {
      ca = std::cos(a + s.ths), sa = std::sin(a + s.ths);
      cs = std::cos(len / steps), ss = std::sin(len / steps);
    }
    for (int i = 1; i <= steps; ++i) {
      const double b = i == steps ? n->t1 : n->t0 + len * i / steps;
      const double vb = i == steps ? n->v1 : CellPieceValue(n, b);
      // Every piece is convex over its stretch: its largest value is at an end.
      const double h = std::fmax(0.0, std::fmax(va, vb));
      if (!std::isfinite(h)) return;
      CellReachDisks::Capsule c{};
      if (s.kind == 0) {
        c.ax = s.x0 + a * s.dx - h * s.dy, c.ay = s.y0 + a * s.dy + h * s.dx;
        c.bx = s.x0 + b * s.dx - h * s.dy, c.by = s.y0 + b * s.dy + h * s.dx;
        c.r = h * s.scale + margin;
      } else {
        const double cb = ca * cs - sa * ss, sb = sa * cs + ca * ss;
        c.ax = s.x0 + h * ca, c.ay = s.y0 + h * sa;
        c.bx = s.x0 + h * cb, c.by = s.y0 + h * sb;
        // The chord's sagitta, and a little for the turned directions' rounding.
        c.r = h * (2.0 - cs + 1e-9 * (i + 1)) + margin;
        ca = cb, sa = sb;
      }
      d.capsules.push_back(c);
      d.boxes.insert(d.boxes.end(), {std::fmin(c.ax, c.bx) - c.r, std::fmax(c.ax, c.bx) + c.r,
                                     std::fmin(c.ay, c.by) - c.r, std::fmax(c.ay, c.by) + c.r});
      x0 = std::fmin(x0, std::fmin(c.ax, c.bx) - c.r), x1 = std::fmax(x1, std::fmax(c.ax, c.bx) + c.r);
      y0 = std::fmin(y0, std::fmin(c.ay, c.by) - c.r), y1 = std::fmax(y1, std::fmax(c.ay, c.by) + c.r);
      a = b, va = vb;
    }
  }
  if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) return;
  d.xmin = x0, d.xmax = x1, d.ymin = y0, d.ymax = y1;
  d.bounded = true;
}

bool Ready(CellReachDisks& d) {
  const CellSite& s = cell_state();
  if (!s.diskBound) return false;
  const bool otherSite = !d.made || d.site != s.siteVersion;
  if (!otherSite && d.pinned) return d.bounded;
  d.pinned = false;
  if (otherSite || (d.version != s.cellVersion && (!d.bounded || ++d.testsSinceMade >= kRemakeAfter))) {
    MakeCapsules(d);
    d.version = s.cellVersion;
    d.site = s.siteVersion;
    d.testsSinceMade = 0;
    d.made = true;
  }
  return d.bounded;
}

}  // namespace

void MakeCellDisks(CellReachDisks& d) {
  const CellSite& s = cell_state();
  MakeCapsules(d);
  d.version = s.cellVersion;
  d.site = s.siteVersion;
  d.testsSinceMade = 0;
  d.made = true;
  d.pinned = false;
}

void PinCellDisks(CellReachDisks& d) {
  d.site = cell_state().siteVersion;
  d.pinned = true;
}

int CellDisksMeetBox(CellReachDisks& d, double xmin, double xmax, double ymin, double ymax) {
  if (!Ready(d)) return 1;
  if (!(xmin <= xmax && ymin <= ymax)) return 1;
  if (xmin >= d.xmax || xmax <= d.xmin || ymin >= d.ymax || ymax <= d.ymin) return 0;
  const double* box = d.boxes.data();
  for (const CellReachDisks::Capsule& c : d.capsules) {
    const double* b = box;
    box += 4;
    if (xmin >= b[1] || xmax <= b[0] || ymin >= b[3] || ymax <= b[2]) continue;
    if (CapsuleMeetsBox(c, xmin, xmax, ymin, ymax)) return 1;
  }
  return 0;
}

int CellDisksMeetCapsule(CellReachDisks& d, const CellReachDisks::Capsule& c) {
  if (!Ready(d)) return 1;
  if (!(std::isfinite(c.ax) && std::isfinite(c.ay) && std::isfinite(c.bx) && std::isfinite(c.by) &&
        std::isfinite(c.r)))
    return 1;
  if (std::fmax(c.ax, c.bx) + c.r <= d.xmin || std::fmin(c.ax, c.bx) - c.r >= d.xmax ||
      std::fmax(c.ay, c.by) + c.r <= d.ymin || std::fmin(c.ay, c.by) - c.r >= d.ymax)
    return 0;
  const double x0 = std::fmin(c.ax, c.bx) - c.r, x1 = std::fmax(c.ax, c.bx) + c.r;
  const double y0 = std::fmin(c.ay, c.by) - c.r, y1 = std::fmax(c.ay, c.by) + c.r;
  const double* box = d.boxes.data();
  for (const CellReachDisks::Capsule& k : d.capsules) {
    const double* b = box;
    box += 4;
    if (x0 >= b[1] || x1 <= b[0] || y0 >= b[3] || y1 <= b[2]) continue;
    const double r = k.r + c.r;
    if (SegmentSegmentDistance2(c.ax, c.ay, c.bx, c.by, k.ax, k.ay, k.bx, k.by) < r * r) return 1;
  }
  return 0;
}

// The segment between the two farthest of the four ends; every point of a
// capsule lies within its radius plus its farther end's distance of that
// segment (the distance to a segment is convex along a segment).
CellReachDisks::Capsule BoundingCapsule(const CellReachDisks::Capsule& a, const CellReachDisks::Capsule& b) {
  const double px[4] = {a.ax, a.bx, b.ax, b.bx}, py[4] = {a.ay, a.by, b.ay, b.by};
  int i0 = 0, i1 = 1;
  double best = -1;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      const double dx = px[j] - px[i], dy = py[j] - py[i], d2 = dx * dx + dy * dy;
      if (d2 > best) best = d2, i0 = i, i1 = j;
    }
  CellReachDisks::Capsule c{px[i0], py[i0], px[i1], py[i1], 0};
  auto to = [&c](double x, double y) { return PointSegmentDistance2(x, y, c.ax, c.ay, c.bx, c.by); };
  const double ra = std::fmax(to(a.ax, a.ay), to(a.bx, a.by));
  const double rb = std::fmax(to(b.ax, b.ay), to(b.bx, b.by));
  // A little over, so that rounding never leaves a point outside.
  c.r = std::fmax(a.r + std::sqrt(ra), b.r + std::sqrt(rb)) * (1 + 1e-12) + 1e-12;
  return c;
}

double PointBoxDistance2(double px, double py, double xmin, double xmax, double ymin, double ymax) {
  const double dx = std::fmax(0.0, std::fmax(xmin - px, px - xmax));
  const double dy = std::fmax(0.0, std::fmax(ymin - py, py - ymax));
  return dx * dx + dy * dy;
}

double PointSegmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
  const double ex = bx - ax, ey = by - ay, l2 = ex * ex + ey * ey;
  double t = l2 > 0 ? ((px - ax) * ex + (py - ay) * ey) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double dx = px - ax - t * ex, dy = py - ay - t * ey;
  return dx * dx + dy * dy;
}

// Liang-Barsky clipping.
bool SegmentCrossesBox(double ax, double ay, double bx, double by, double xmin, double xmax, double ymin, double ymax) {
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - xmin, xmax - ax, ay - ymin, ymax - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::fmax(t0, r);
    else
      t1 = std::fmin(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

// Apart, a segment and a box are nearest at an end of the segment or at a
// corner of the box.
double SegmentBoxDistance2(double ax, double ay, double bx, double by, double xmin, double xmax, double ymin,
                           double ymax) {
  if (SegmentCrossesBox(ax, ay, bx, by, xmin, xmax, ymin, ymax)) return 0;
  double d = std::fmin(PointBoxDistance2(ax, ay, xmin, xmax, ymin, ymax),
                       PointBoxDistance2(bx, by, xmin, xmax, ymin, ymax));
  d = std::fmin(d, PointSegmentDistance2(xmin, ymin, ax, ay, bx, by));
  d = std::fmin(d, PointSegmentDistance2(xmax, ymin, ax, ay, bx, by));
  d = std::fmin(d, PointSegmentDistance2(xmax, ymax, ax, ay, bx, by));
  return std::fmin(d, PointSegmentDistance2(xmin, ymax, ax, ay, bx, by));
}

double SegmentSegmentDistance2(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const double ex = bx - ax, ey = by - ay, fx = dx - cx, fy = dy - cy;
  const double d1 = ex * (cy - ay) - ey * (cx - ax), d2 = ex * (dy - ay) - ey * (dx - ax);
  const double d3 = fx * (ay - cy) - fy * (ax - cx), d4 = fx * (by - cy) - fy * (bx - cx);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
  auto toCd = [&](double x, double y) { return PointSegmentDistance2(x, y, cx, cy, dx, dy); };
  auto toAb = [&](double x, double y) { return PointSegmentDistance2(x, y, ax, ay, bx, by); };
  return std::fmin(std::fmin(toCd(ax, ay), toCd(bx, by)), std::fmin(toAb(cx, cy), toAb(dx, dy)));
}

}  // namespace zor2d

// Closed point lists made into line elements: nearly collinear vertices
// removed within a tolerance, one straight element per step, or runs of
// points replaced by circular arcs within a tolerance.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "mesh/zlevel.h"

namespace zor::mesh {

namespace {

double Octagonal(double dx, double dy) {
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  return (ax + ay + 0.41421356 * std::fabs(ax - ay)) * 0.70710678;
}

// Distance of p from the line through a and b (from a when they meet).
double LineDistance(const Point2& p, const Point2& a, const Point2& b) {
  const double dx = b.u - a.u, dy = b.v - a.v;
  const double l = std::hypot(dx, dy);
  if (l == 0.0) return std::hypot(p.u - a.u, p.v - a.v);
  return std::fabs(dx * (p.v - a.v) - dy * (p.u - a.u)) / l;
}

}  // namespace

// Removes vertices greedily, the flattest first, while each lies within tol of the line through
// its current neighbours. The points must form a closed list whose last point repeats the first;
// fewer than 4 points are left as they are. Returns 1 only when the measure table cannot be sized.
int VertexReduce(double tol, int* n, Point2Array* pts) {
  const int count = *n;
  if (count < 4) return 0;
  const int m0 = count - 1;  // vertices of the cycle; the last point repeats vertex 0
  DoubleArray measure;
  if (DoubleArrayResize(measure, m0)) return 1;
  std::vector<int> prev(static_cast<std::size_t>(m0)), next(static_cast<std::size_t>(m0));
  for (int k = 0; k < m0; ++k) {
    prev[static_cast<std::size_t>(k)] = (k + m0 - 1) % m0;
    next[static_cast<std::size_t>(k)] = (k + 1) % m0;
  }
  Point2* P = pts->data;
  auto measureOf = [&](int k) {
    const Point2& a = P[prev[static_cast<std::size_t>(k)]];
    const Point2& b = P[next[static_cast<std::size_t>(k)]];
    const double ax = P[k].u - a.u, ay = P[k].v - a.v, bx = b.u - P[k].u, by = b.v - P[k].v;
    // A turn of 90 degrees or more, or a side of zero length, gets 2.0, which keeps the vertex out
    // of the queue. Otherwise the measure approximates the sine of the turn.
    if (ax * bx + ay * by <= 0.0) return 2.0;
    const double den = Octagonal(ax, ay) * Octagonal(bx, by);
    return den > 0.0 ? std::fabs(ax * by - ay * bx) / den : 2.0;
  };
  // Ordered by measure, then by position: the first vertex wins ties.
  std::set<std::pair<double, int>> queue;
  for (int k = 0; k < m0; ++k) {
    measure[k] = measureOf(k);
    if (measure[k] < 1.0) queue.insert({measure[k], k});
  }
  std::vector<char> gone(static_cast<std::size_t>(m0), 0);
  int left = m0;
  auto update = [&](int k) {
    // The old measure is part of the queue key, so the entry must go before the measure is
    // recomputed. A vertex set aside for exceeding tol gets another chance here once a neighbour
    // has been removed.
    queue.erase({measure[k], k});
    measure[k] = measureOf(k);
    if (measure[k] < 1.0) queue.insert({measure[k], k});
  };
  while (!queue.empty() && left + 1 > 3) {
    const int k = queue.begin()->second;
    queue.erase(queue.begin());
    const int a = prev[static_cast<std::size_t>(k)], b = next[static_cast<std::size_t>(k)];
    if (LineDistance(P[k], P[a], P[b]) > tol) {
      measure[k] = 2.0;
      continue;
    }
    gone[static_cast<std::size_t>(k)] = 1;
    next[static_cast<std::size_t>(a)] = b;
    prev[static_cast<std::size_t>(b)] = a;
    --left;
    if (left + 1 <= 3) break;
    update(a);
    update(b);
  }
  int w = 0;
  for (int k = 0; k < m0; ++k)
    if (!gone[static_cast<std::size_t>(k)]) P[w++] = P[k];
  // Closes the list again with the first surviving vertex, which need not be the former vertex 0.
  P[w] = P[0];
  *n = w + 1;
  return 0;
}

// Turns n points into n - 1 elements. R = 0 marks an element as straight, with its start in A, B
// and its end in C, D. Fewer than two points leave segs untouched.
int StraightSegments(ZLevelSegments* segs, Point2Array* pts, int n) {
  if (n < 2) return 0;
  if (ZLevelSegmentsResize(segs, n - 1)) return 1;
  for (int k = 0; k + 1 < n; ++k) {
    segs->R[k] = 0.0;
    segs->A[k] = pts->data[k].u;
    segs->B[k] = pts->data[k].v;
    segs->C[k] = pts->data[k + 1].u;
    segs->D[k] = pts->data[k + 1].v;
  }
  return 0;
}

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaxArcRadius = 1000.0;

// The circle through a vertex and its two neighbours with the bounds a
// run's other circles must keep to.
struct VertexCircle {
  double r = 0.0;  // signed: positive when the centre lies right of the travel
  double cx = 1e100, cy = 1e100;
  // Half-widths of the box in which another centre may lie: b1 along the chord joining the
  // neighbours, b2 along its normal, whose direction is angle. For r = 10, half chord 1 and tol
  // 0.01 they are 0.11 and about 1.68. While r is 0 the vertex has no usable circle.
  double b1 = 0.0, b2 = 0.0, angle = 0.0;
};

// Walks the points once, replacing the longest acceptable run at each position by an arc, or one
// step by a straight element when no arc fits. Each element uses up at least one step, so n slots
// are enough until Run trims them.
class ArcFitter {
 public:
  ArcFitter(ZLevelSegments* segs, const Point2* p, int n, double tol) : segs_(segs), P(p), n_(n), tol_(tol) {}

  int Run() {
    if (ZLevelSegmentsResize(segs_, n_)) return 1;
    circles_.assign(static_cast<std::size_t>(n_), VertexCircle{});
    for (int k = 0; k < n_ - 1; ++k) circles_[static_cast<std::size_t>(k)] = CircleAt(k);
    int pos = 0;
    while (pos < n_ - 1) {
      const int end = TryRun(pos);
      if (end > pos) {
        pos = end;
        continue;
      }
      Straight(pos, pos + 1);
      ++pos;
    }
    const int made = made_;
    segs_->count = n_;  // trim keeps the first `made` elements
    return ZLevelSegmentsGrow(segs_, made);
  }

 private:
  VertexCircle CircleAt(int k) const {
    VertexCircle c;
    // Vertex 0 takes point n - 2 as its predecessor, because the last point repeats the first.
    const int a = k == 0 ? n_ - 2 : k - 1, b = k + 1;
    const double d0x = P[k].u - P[a].u, d0y = P[k].v - P[a].v;
    const double d1x = P[b].u - P[k].u, d1y = P[b].v - P[k].v;
    const double l0 = std::hypot(d0x, d0y), l1 = std::hypot(d1x, d1y);
    if (l0 == 0.0 || l1 == 0.0) return c;
    const double n0x = d0y / l0, n0y = -d0x / l0, n1x = d1y / l1, n1y = -d1x / l1;
    // Nearly collinear points have no usable centre, and a turn of more than about 73 degrees
    // counts as a corner, not as part of an arc.
    if (std::fabs(n1x * n0y - n1y * n0x) < 1e-30 || n1x * n0x + n1y * n0y < 0.293) return c;
    const double m0x = (P[a].u + P[k].u) / 2, m0y = (P[a].v + P[k].v) / 2;
    const double m1x = (P[k].u + P[b].u) / 2, m1y = (P[k].v + P[b].v) / 2;
    const double den = n1x * d0x + n1y * d0y;
    if (den == 0.0) return c;
    // The centre lies on the second side's bisector, s along its right-hand normal from the
    // midpoint, where it also meets the first side's bisector. The sign of s therefore tells the
    // side of the centre.
    const double s = ((m0x - m1x) * d0x + (m0y - m1y) * d0y) / den;
    const double cx = m1x + s * n1x, cy = m1y + s * n1y;
    const double r = std::hypot(cx - P[k].u, cy - P[k].v);
    const double chord = l0 > l1 ? l0 : l1;
    if (r == 0.0 || chord * chord / (8 * r) >= 2 * tol_) return c;
    const double h = std::hypot(P[b].u - P[a].u, P[b].v - P[a].v) / 2;
    if (h == 0.0) return c;
    c.r = s >= 0 ? r : -r;
    c.cx = cx;
    c.cy = cy;
    c.b1 = r * tol_ / h + tol_;
    c.b2 = r / (h * h / (2 * r * tol_) + 1) + tol_;
    c.angle = std::atan2(P[b].u - P[a].u, -(P[b].v - P[a].v));
    return c;
  }

  // Tests a segment with middle (pu, pw), half extents hu, hw and direction (su, sw) against the
  // box of k. If the extents overlap and the segment does not stay between the two edges at b1,
  // its line must cross one of them within b2.
  bool BoxCounts(const VertexCircle& k, double pu, double pw, double hu, double hw, double su, double sw) const {
    const bool overlaps = pu + hu > -k.b1 && pu - hu < k.b1 && pw + hw > -k.b2 && pw - hw < k.b2;
    if (!overlaps) return false;
    if (pu - hu > -k.b1 && pu + hu < k.b1) return true;
    if (std::fabs(su) < 1e-300) return false;
    for (double edge : {-k.b1, k.b1}) {
      const double w = pw + (edge - pu) / su * sw;
      if (std::fabs(w) < k.b2) return true;
    }
    return false;
  }

  // Moves j's centre into k's frame, u along k's chord and w along its normal. Then the two sides
  // of j's box that run along j's own normal are tested against k's box.
  bool Compatible(const VertexCircle& k, const VertexCircle& j) const {
    const double dx = j.cx - k.cx, dy = j.cy - k.cy;
    const double sa = std::sin(k.angle), ca = std::cos(k.angle);
    const double u = dx * sa - dy * ca, w = dx * ca + dy * sa;
    double d = std::fmod(k.angle - j.angle, kTwoPi);
    if (d < 0) d += kTwoPi;
    const double sd = std::sin(d), cd = std::cos(d);
    const double hu = std::fabs(j.b2 * sd), hw = std::fabs(j.b2 * cd);
    return BoxCounts(k, u - j.b1 * cd, w + j.b1 * sd, hu, hw, sd, cd) ||
           BoxCounts(k, u + j.b1 * cd, w - j.b1 * sd, hu, hw, sd, cd);
  }

  // The last point of the longest run of compatible circles from vertex
  // pos + 1, or -1 when no run starts there.
  int RunEnd(int pos) const {
    const int k = pos + 1;
    if (k > n_ - 2) return -1;
    const VertexCircle& ck = circles_[static_cast<std::size_t>(k)];
    if (ck.r == 0.0 || std::fabs(ck.r) > kMaxArcRadius) return -1;
    int j = k + 1;
    while (j <= n_ - 2) {
      const VertexCircle& cj = circles_[static_cast<std::size_t>(j)];
      // Each circle is compared with the first of the run, not with its predecessor, so small
      // shifts cannot add up along the run.
      if (cj.r == 0.0 || (cj.r > 0) != (ck.r > 0) || !Compatible(ck, cj)) break;
      ++j;
    }
    return j;  // the point after the last vertex of the run
  }

  struct Fit {
    double cx, cy, r;
    double dev;      // largest radial deviation
    double chord;    // longest chord
    int devAt, chordAt;  // the last points that raised them
  };

  // Puts the centre on the bisector of a and b, so both ends lie on the circle, and finds the
  // offset t by least squares over the inner points. For each of these, equal distance to it and
  // to point a gives the linear equation g * t = h.
  Fit FitRun(int a, int b) const {
    const double mx = (P[a].u + P[b].u) / 2, my = (P[a].v + P[b].v) / 2;
    double nx = -(P[b].v - P[a].v), ny = P[b].u - P[a].u;
    const double l = std::hypot(nx, ny);
    Fit f{};
    // The radius stays 0 here, which TryRun refuses as an arc.
    if (l < 1e-12) return f;  // a run that closes on itself has no bisector
    nx /= l;
    ny /= l;
    double sgh = 0, sgg = 0;
    const double A2 = P[a].u * P[a].u + P[a].v * P[a].v;
    for (int i = a + 1; i < b; ++i) {
      const double gx = 2 * (P[a].u - P[i].u), gy = 2 * (P[a].v - P[i].v);
      const double g = gx * nx + gy * ny;
      const double h = A2 - (P[i].u * P[i].u + P[i].v * P[i].v) - (gx * mx + gy * my);
      sgh += g * h;
      sgg += g * g;
    }
    const double t = sgg > 0 ? sgh / sgg : 0.0;
    f.cx = mx + t * nx;
    f.cy = my + t * ny;
    f.r = std::hypot(P[a].u - f.cx, P[a].v - f.cy);
    f.devAt = f.chordAt = b;
    for (int i = a; i < b; ++i) {
      const double dev = std::fabs(std::hypot(P[i].u - f.cx, P[i].v - f.cy) - f.r);
      if (dev > f.dev) f.dev = dev, f.devAt = i;
      const double c = std::hypot(P[i + 1].u - P[i].u, P[i + 1].v - P[i].v);
      if (c > f.chord) f.chord = c, f.chordAt = i + 1;
    }
    return f;
  }

  double Sagitta(const Fit& f, int a, int b) const {
    // Height of the arc over its longest chord: chord 2 and radius 10 give 0.05. It counts half in
    // longer runs whose ends both curve steadily, and double for two steps whose lengths differ by
    // more than 4 to 1.
    double s = f.chord * f.chord / (8 * f.r);
    const int m = b - a;
    auto sameSign = [&](int v, int w) {
      const double rv = circles_[static_cast<std::size_t>(v)].r, rw = circles_[static_cast<std::size_t>(w)].r;
      return rv != 0 && rw != 0 && (rv > 0) == (rw > 0);
    };
    if (m > 3 && sameSign(a + 1, a + 2) && sameSign(b - 1, b - 2)) s *= 0.5;
    if (m == 2) {
      const double c0 = std::fabs(P[a + 1].u - P[a].u) + std::fabs(P[a + 1].v - P[a].v);
      const double c1 = std::fabs(P[b].u - P[a + 1].u) + std::fabs(P[b].v - P[a + 1].v);
      const double ratio = c1 > 0 ? c0 / c1 : 1e30;
      if (ratio < 0.25 || ratio > 4) s *= 2;
    }
    return s;
  }

  // An arc from pos over the longest run that fits; the end point, or pos
  // when no arc is made.
  int TryRun(int pos) {
    int b = RunEnd(pos);
    const int a = pos;
    while (b - a >= 2) {
      const Fit f = FitRun(a, b);
      // Each chord may span at most about 23 degrees of the circle.
      const bool small = f.r > 0 && f.chord / (2 * f.r) <= 0.2;
      if (f.r > 0 && f.r <= kMaxArcRadius && small && f.dev <= tol_ && Sagitta(f, a, b) <= tol_) {
        Arc(a, b, f);
        return b;
      }
      int nb;
      if (!small) {
        nb = (f.devAt > f.chordAt ? f.devAt : f.chordAt) - 1;
      } else {
        const int m = b - a;
        const double e = f.dev > tol_ ? f.dev : tol_;
        // The worse the deviation, the more points are given up: with 10 steps and a deviation of
        // twice tol, floor(0.3 * 10 * 0.5) = 1, so b drops by 2. If only the sagitta or the radius
        // failed, b drops by 1.
        nb = b - (1 + static_cast<int>(std::floor(0.3 * m * (e - tol_) / e)));
      }
      if (nb >= b) nb = b - 1;
      if (nb - a < 2) break;
      b = nb;
    }
    return pos;
  }

  void Straight(int a, int b) {
    const int e = made_++;
    segs_->R[e] = 0.0;
    segs_->A[e] = P[a].u;
    segs_->B[e] = P[a].v;
    segs_->C[e] = P[b].u;
    segs_->D[e] = P[b].v;
  }

  void Arc(int a, int b, const Fit& f) {
    // The run's circles all have their centre on one side: right of the
    // travel, the arc turns clockwise.
    const bool right = circles_[static_cast<std::size_t>(a + 1)].r > 0;
    double start = std::atan2(P[a].v - f.cy, P[a].u - f.cx);
    double end = std::atan2(P[b].v - f.cy, P[b].u - f.cx);
    // Makes the angles run monotonically from start to end, falling for clockwise and rising
    // otherwise. A counterclockwise arc from 3 to -3 radians thus ends at about 3.28.
    if (right && end > start) start += kTwoPi;
    if (!right && end < start) end += kTwoPi;
    const int e = made_++;
    segs_->R[e] = right ? f.r : -f.r;
    segs_->A[e] = f.cx;
    segs_->B[e] = f.cy;
    segs_->C[e] = start;
    segs_->D[e] = end;
  }

  ZLevelSegments* segs_;
  const Point2* P;
  int n_;
  double tol_;
  int made_ = 0;
  std::vector<VertexCircle> circles_;
};

}  // namespace

int ArcFit(ZLevelSegments* segs, Point2Array* pts, int n, double tol) {
  if (n < 2) return ZLevelSegmentsResize(segs, 0);
  DoubleArray scratch;  // the per-vertex tables are sized up front: out of memory shows here
  if (DoubleArrayResize(scratch, 8 * n)) return 1;
  ArcFitter fitter(segs, pts->data, n, tol);
  return fitter.Run();
}

}  // namespace zor::mesh

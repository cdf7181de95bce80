// Segment against polyline matching for the common edges of two surfaces.
#include "modelling/segment_overlap.h"

#include <algorithm>
#include <cmath>

#include "model/vec3.h"

namespace {

constexpr double kEps = 1.1920928955078125e-07;

double dist(Point3d a, Point3d b) { return vec3_len(a.x - b.x, a.y - b.y, a.z - b.z); }

// The foot of P on the line of L0-L1 (parameter -1 for a degenerate line).
Point3d foot(Point3d P, Point3d L0, Point3d L1, double* t) {
  const Point3d d = vec3_sub(L1, L0);
  // The limit applies to the squared length, so a line shorter than about 0.00035 counts as
  // degenerate.
  const double len2 = vec3_dot(d, d);
  *t = len2 < kEps ? -1.0 : vec3_dot(d, vec3_sub(P, L0)) / len2;
  return vec3_add(L0, vec3_scale(d, *t));
}

double farthest_ends(Point3d A0, Point3d A1, Point3d B0, Point3d B1) {
  return std::max({dist(B0, A0), dist(B0, A1), dist(B1, A0), dist(B1, A1)});
}

// The run being built: the covered interval on A and the segments of B.
struct Run {
  Point3d A0, A1;
  const Point3d* B;
  double tol;
  // Starts inverted, so the first segment within tolerance sets both ends through min and max.
  double lo = 1.0, hi = 0.0;
  double smallest = HUGE_VAL;

  // Measures B[from]-B[to] against A; a segment within widens the interval.
  bool within(int from, int to) {
    double s = 0.0, t = 0.0;
    const double d = SegmentOverlapDistance(A0, A1, B[from], B[to], &s, &t);
    smallest = std::min(smallest, d);
    // Strictly less: a segment exactly tol away does not match.
    if (!(d < tol)) return false;
    lo = std::min(lo, s);
    hi = std::max(hi, t);
    return true;
  }
  // Segment k lies wholly beyond one side of A's box grown by 5 tol.
  bool outside_box(int k) const {
    const double g = 5.0 * tol;
    const double a0[3] = {A0.x, A0.y, A0.z}, a1[3] = {A1.x, A1.y, A1.z};
    const double b0[3] = {B[k].x, B[k].y, B[k].z}, b1[3] = {B[k + 1].x, B[k + 1].y, B[k + 1].z};
    for (int j = 0; j < 3; ++j) {
      const double lo_box = std::min(a0[j], a1[j]) - g, hi_box = std::max(a0[j], a1[j]) + g;
      if ((b0[j] < lo_box && b1[j] < lo_box) || (b0[j] > hi_box && b1[j] > hi_box)) return true;
    }
    return false;
  }
  // An overlap parameter may lie beyond A's ends, so the interval is clamped to A. If nothing
  // matched it is still inverted, and p1 is A1, p2 is A0.
  void write(Point3d* p1, Point3d* p2) const {
    const Point3d d = vec3_sub(A1, A0);
    const double l = std::max(lo, 0.0), h = std::min(hi, 1.0);
    *p1 = vec3_add(A0, vec3_scale(d, l));
    *p2 = vec3_add(A0, vec3_scale(d, h));
  }
};

}  // namespace

extern "C" {

// For A from (0,0,0) to (10,0,0) and B from (2,1,0) to (6,1,0), the feet give s = 0.2 and t = 0.6,
// and the distance is 1.
double SegmentOverlapDistance(Point3d A0, Point3d A1, Point3d B0, Point3d B1, double* s, double* t) {
  double s0 = 0.0, s1 = 0.0;
  const double d0 = dist(B0, foot(B0, A0, A1, &s0));
  const double d1 = dist(B1, foot(B1, A0, A1, &s1));
  const double a = std::min(s0, s1), b = std::max(s0, s1);
  double q = 0.0;
  if (a < 0 && b < 0) {
    *s = *t = 0.0;
    // B lies wholly before A0, or A is degenerate (both parameters -1). The farthest pair of ends
    // is returned, not the gap, so a segment that merely follows on in line matches only if all
    // the ends are within tolerance.
    return farthest_ends(A0, A1, B0, B1);
  }
  if (a > 1 && b > 1) {
    *s = *t = 1.0;
    return farthest_ends(A0, A1, B0, B1);
  }
  if (a < 0) {
    *s = 0.0;
    *t = b;
    return std::max(dist(A0, foot(A0, B0, B1, &q)), d1);
  }
  if (b <= 1) {
    *s = a;
    *t = b;
    return std::max(d0, d1);
  }
  *s = a;
  *t = 1.0;
  return std::max(dist(A1, foot(A1, B0, B1, &q)), d0);
}

int MatchSegmentToPolyline(Point3d A0, Point3d A1, Obj3D* B, double tol, int mode, Point3d* p1, Point3d* p2,
                           int* lower, int* upper, double* distance) {
  const CurveRecord* c = CurveOf(B);
  const int n = c ? c->count : 0;
  Run run{A0, A1, c ? c->points : nullptr, tol};
  if (n < 2) {
    *distance = run.smallest;
    return 0;
  }
  if (mode == 1) {
    int first = -1;
    // Segment 0 skips the box test, so a failed search still has a measured distance to report;
    // segments dropped by the box do not count in it.
    if (run.within(0, 1)) first = 0;
    for (int k = 1; first < 0 && k <= n - 2; ++k)
      if (!run.outside_box(k) && run.within(k, k + 1)) first = k;
    if (first < 0) {
      *distance = run.smallest;
      run.write(p1, p2);
      return 0;
    }
    int last = first;
    while (last + 1 <= n - 2 && run.within(last + 1, last + 2)) ++last;
    run.write(p1, p2);
    *lower = first + 1;
    *upper = last;
    *distance = 0.1 * tol;
    return 1;
  }
  bool joined = false;
  // lower - 1 is the lowest segment matched so far. It is tried again, because the new A may still
  // run along it, and then the one below it; from the first that matches the walk goes on down to
  // segment 0 or a miss.
  int k = *lower;
  if (k >= 1) {
    int seg = k - 1;
    bool in = run.within(seg + 1, seg);
    if (!in && k > 1) {
      seg = k - 2;
      in = run.within(k - 1, seg);
    }
    int lowest = -1;
    while (in) {
      lowest = seg;
      if (seg == 0) break;
      --seg;
      in = run.within(seg + 1, seg);
    }
    if (lowest >= 0) *lower = std::max(lowest + 1, 1), joined = true;
  }
  // The same walk upwards from the highest matched segment. Either direction alone is enough for
  // success, and an index whose walk finds nothing keeps its value.
  int j = *upper;
  if (j < n - 1) {
    int seg = j;
    bool in = run.within(seg, seg + 1);
    if (!in && j <= n - 3) {
      seg = j + 1;
      in = run.within(seg, seg + 1);
    }
    int highest = -1;
    while (in) {
      highest = seg;
      if (seg >= n - 2) break;
      ++seg;
      in = run.within(seg, seg + 1);
    }
    if (highest >= 0) *upper = highest, joined = true;
  }
  run.write(p1, p2);
  *distance = 0.1 * tol;
  return joined ? 1 : 0;
}

// For a degenerate line the foot falls close to L0, so the result is practically the distance to
// that point.
double DistanceToLine3D(Point3d P, Point3d L0, Point3d L1, double* t) { return dist(P, foot(P, L0, L1, t)); }

}  // extern "C"

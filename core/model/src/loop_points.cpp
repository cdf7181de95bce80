// The characteristic points of a trimmed surface's trimming loops: for a
// picked point, the corner or the crossing with another loop that lies
// nearest on the loop nearest to it.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "model/opengl_display.h"

namespace {

struct V3 {
  double x, y, z;
};
V3 at(const double* p) { return V3{p[0], p[1], p[2]}; }
V3 sub(V3 a, V3 b) { return V3{a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 add(V3 a, V3 b) { return V3{a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 mul(V3 a, double s) { return V3{a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(V3 a) { return std::sqrt(dot(a, a)); }
V3 cross(V3 a, V3 b) { return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Compares each axis on its own, so the tolerance is a half-width of a cube and not a distance.
bool near(V3 a, V3 b, double tol) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

struct Box {
  V3 lo, hi;
  // Boxes that merely touch count as overlapping.
  bool overlaps(const Box& o) const {
    return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z && o.lo.z <= hi.z;
  }
};
// Both ends are point indexes and included; each point takes three doubles. At least the point at
// from must exist.
Box box_of(const double* pts, int from, int to) {
  Box b{at(pts + 3 * from), at(pts + 3 * from)};
  for (int i = from + 1; i <= to; ++i) {
    const V3 p = at(pts + 3 * i);
    b.lo = V3{std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
    b.hi = V3{std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
  }
  return b;
}

}  // namespace

extern "C" {

// Projects p on the line and sets t to the place of the nearest point, 0 at a and 1 at b. For a
// (0,0,0), b (10,0,0) and p (3,4,0), t is 30/100 = 0.3 and the distance 4. For p (13,4,0) the
// projection gives 1.3, so the nearer end b is taken: t is 1, the distance 5.
double PointSegmentDistance(const double a[3], const double b[3], const double p[3], double* t) {
  const V3 A = at(a), B = at(b), P = at(p), d = sub(B, A);
  // A segment this short counts as the point a, which keeps the division below away from zero.
  if (std::fabs(d.x) < 0.001 && std::fabs(d.y) < 0.001 && std::fabs(d.z) < 0.001) {
    *t = 0;
    return len(sub(P, A));
  }
  *t = dot(d, sub(P, A)) / dot(d, d);
  if (*t >= 0 && *t <= 1) return len(sub(sub(P, A), mul(d, *t)));
  const double da = len(sub(P, A)), db = len(sub(P, B));
  *t = db < da ? 1 : 0;
  return std::min(da, db);
}

// Sets s on a-b and t on c-d to the nearest places. Segments of almost no length are treated as
// points first, then the common perpendicular is tried, and last the ends.
double SegmentSegmentDistance(const double a[3], const double b[3], const double c[3], const double d[3], double* s,
                              double* t) {
  const V3 A = at(a), C = at(c), u = sub(at(b), A), v = sub(at(d), C), w = sub(C, A);
  const double uu = dot(u, u), vv = dot(v, v);
  if (uu < 1e-6 && vv < 1e-6) {
    *s = *t = 0;
    return len(w);
  }
  if (uu < 1e-6) {
    *s = 0;
    return PointSegmentDistance(c, d, a, t);
  }
  if (vv < 1e-6) {
    *t = 0;
    return PointSegmentDistance(a, b, c, s);
  }
  const V3 n = cross(u, v);
  const double uv = dot(u, v), den = uu * vv - uv * uv;
  // Nearly parallel segments have no stable common perpendicular, and den would be close to zero;
  // they go to the end-point search.
  if ((std::fabs(n.x) >= 0.001 || std::fabs(n.y) >= 0.001 || std::fabs(n.z) >= 0.001) && std::fabs(den) >= 1e-6) {
    // Solves for the feet of the common perpendicular. Segment (0,0,0)-(10,0,0) against
    // (5,-5,1)-(5,5,1) gives den 10000 and ss = tt = 0.5, so the distance is 1. A foot outside
    // 0..1 makes the result unusable here.
    const double ss = (dot(w, u) * vv - dot(w, v) * uv) / den, tt = (dot(w, u) * uv - dot(w, v) * uu) / den;
    if (ss >= 0 && ss <= 1 && tt >= 0 && tt <= 1) {
      *s = ss, *t = tt;
      return len(sub(add(A, mul(u, ss)), add(C, mul(v, tt))));
    }
  }
  // The nearest of the end-point pairs and the feet inside the segments.
  double best = 1e300;
  const auto take = [&](double dist, double ss, double tt) {
    if (dist < best) best = dist, *s = ss, *t = tt;
  };
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) take(len(sub(add(A, mul(u, i)), add(C, mul(v, j)))), i, j);
  double f = 0;
  for (int j = 0; j < 2; ++j) {
    const double q[3] = {C.x + j * v.x, C.y + j * v.y, C.z + j * v.z};
    const double dist = PointSegmentDistance(a, b, q, &f);
    // Feet at 0 or 1 are end points, already covered by the pairs above.
    if (f > 0 && f < 1) take(dist, f, j);
  }
  for (int i = 0; i < 2; ++i) {
    const double q[3] = {A.x + i * u.x, A.y + i * u.y, A.z + i * u.z};
    const double dist = PointSegmentDistance(c, d, q, &f);
    if (f > 0 && f < 1) take(dist, i, f);
  }
  return best;
}

// Loop l owns the points starts[l] to starts[l + 1] - 1, so starts needs loops + 1 entries.
// Returns 0 if the memory for the boxes cannot be reserved, else 1, also when no characteristic
// point was found.
int NearestLoopPoint(const double* points, int loops, const int* starts, const double point[3], double result[3]) {
  const V3 Q = at(point);
  // Set before anything can return, so the picked point itself is the answer whenever nothing
  // better turns up.
  result[0] = Q.x, result[1] = Q.y, result[2] = Q.z;
  if (loops < 1) return 1;
  std::vector<Box> boxes;
  try {
    boxes.reserve(static_cast<std::size_t>(loops));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int l = 0; l < loops; ++l) boxes.push_back(box_of(points, starts[l], std::max(starts[l], starts[l + 1] - 1)));
  // The nearest point P on any segment and its loop.
  double best = 1e10, t = 0;
  int nearest = -1;
  V3 P = Q;
  for (int l = 0; l < loops; ++l)
    for (int i = starts[l]; i + 1 < starts[l + 1]; ++i) {
      const double d = PointSegmentDistance(points + 3 * i, points + 3 * i + 3, point, &t);
      if (d < best) {
        best = d, nearest = l;
        // P is the foot on the loop, not the picked point; corners and crossings are ranked by
        // their distance from P.
        P = add(at(points + 3 * i), mul(sub(at(points + 3 * i + 3), at(points + 3 * i)), t));
      }
    }
  if (nearest < 0) return 1;
  double found = 1e10;
  // Only a strictly nearer point replaces the last one, so on a tie a corner, offered first, wins
  // over a crossing.
  const auto offer = [&](V3 X) {
    const double d = len(sub(X, P));
    if (d < found) found = d, result[0] = X.x, result[1] = X.y, result[2] = X.z;
  };
  // Corners: distinct vertices where the direction turns by more than 45
  // degrees (the closing vertex too on a closed loop).
  const int first = starts[nearest], last = starts[nearest + 1] - 1;
  std::vector<int> distinct;
  // Repeated points are dropped, as they would give a direction of no length and hide the corner
  // there.
  for (int i = first; i <= last; ++i)
    if (distinct.empty() || !near(at(points + 3 * i), at(points + 3 * distinct.back()), 0.001)) distinct.push_back(i);
  const bool closed = last > first && near(at(points + 3 * first), at(points + 3 * last), 0.001);
  // The closing vertex repeats the first. A square stored as 5 points keeps 4, and the corner at
  // index 0 then uses neighbours 3 and 1.
  if (closed && distinct.size() > 1 && near(at(points + 3 * distinct.back()), at(points + 3 * first), 0.001))
    distinct.pop_back();
  const int m = static_cast<int>(distinct.size());
  // A smaller cosine is a sharper turn: a right angle gives 0 and counts as a corner, a turn of 30
  // degrees gives 0.866 and does not.
  const double limit = std::cos(0.785398163375);
  // An open loop skips its two ends, which have only one neighbour; a closed one wraps round.
  for (int k = closed ? 0 : 1; k < (closed ? m : m - 1); ++k) {
    const V3 U = at(points + 3 * distinct[static_cast<std::size_t>((k + m - 1) % m)]);
    const V3 V = at(points + 3 * distinct[static_cast<std::size_t>(k)]);
    const V3 W = at(points + 3 * distinct[static_cast<std::size_t>((k + 1) % m)]);
    const V3 a = sub(V, U), b = sub(W, V);
    const double la = len(a), lb = len(b);
    if (la > 0 && lb > 0 && dot(a, b) / (la * lb) < limit) offer(V);
  }
  // Crossings with the other loops, at most one per loop and segment.
  for (int i = first; i < last; ++i) {
    Box sb = box_of(points, i, i + 1);
    // The margin is a little over the 0.1 accepted below, so the box tests cannot drop a pair
    // within that distance.
    sb.lo = sub(sb.lo, V3{0.12, 0.12, 0.12});
    sb.hi = add(sb.hi, V3{0.12, 0.12, 0.12});
    for (int l = 0; l < loops; ++l) {
      if (l == nearest || !boxes[static_cast<std::size_t>(l)].overlaps(sb)) continue;
      for (int j = starts[l]; j + 1 < starts[l + 1]; ++j) {
        if (!box_of(points, j, j + 1).overlaps(sb)) continue;
        double s = 0, tt = 0;
        if (SegmentSegmentDistance(points + 3 * i, points + 3 * i + 3, points + 3 * j, points + 3 * j + 3, &s, &tt) <=
            0.1) {
          // Uses s, so the offered point lies on the nearest loop, not on the one it meets.
          offer(add(at(points + 3 * i), mul(sub(at(points + 3 * i + 3), at(points + 3 * i)), s)));
          break;
        }
      }
    }
  }
  return 1;
}

int SnapToLoopPoint(Obj3D* e, const double point[3], double result[3]) {
  const SurfaceData* s = SurfaceOf(e);
  // A surface without trimming loops or display points leaves the pick where it is.
  if (!s || s->trim_count < 1 || !s->trim_starts || !s->display) {
    result[0] = point[0], result[1] = point[1], result[2] = point[2];
    return 1;
  }
  // Reads the display points as consecutive x, y, z doubles. Its return value is not needed: even
  // on failure result already holds the picked point.
  NearestLoopPoint(&s->display[0].x, s->trim_count, s->trim_starts, point, result);
  return 1;
}

}  // extern "C"

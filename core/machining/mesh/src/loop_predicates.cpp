// Planar predicates on (u, v) points: the orientation of a closed loop, two
// segment-intersection tests and the crossing-number point-in-loop test.
#include <cmath>

#include "mesh/surface_mesh.h"

namespace zor::mesh {

namespace {

// How the shared orientation rules see a point list: the vertices 1 .. last
// are visited, neighbours wrap over `cycle` vertices, and the area runs over
// `cycle` edges.
struct OrientationRules {
  int last;
  int cycle;
  double duplicate_tol;
  bool box_eps;     // eps from the box (loops) or fixed (polygons)
  double fixed_eps;
};

// Each index names the first vertex that reached its bound. They start at 0 because the box is
// seeded from p[0].
struct Extremes {
  LoopBox box;
  int iUMin = 0, iVMin = 0, iUMax = 0, iVMax = 0;
  bool tie = false;
};

// Walks the vertices once, keeping the box, the index of each extreme and whether a later kept
// vertex has exactly the same extreme value. A new strict extreme clears the tie of its bound,
// since equality with the old value no longer matters.
Extremes FindExtremes(const Point2* p, const OrientationRules& r) {
  Extremes e;
  e.box = LoopBox{p[0].u, p[0].v, p[0].u, p[0].v};
  bool tie[4] = {false, false, false, false};
  Point2 last = p[0];
  for (int k = 1; k <= r.last; ++k) {
    // The comparison is with the last vertex kept, not the direct predecessor, so a run of tiny
    // steps is skipped only until it has drifted duplicate_tol away in u or v.
    if (std::fabs(p[k].u - last.u) < r.duplicate_tol && std::fabs(p[k].v - last.v) < r.duplicate_tol) continue;
    last = p[k];
    const double u = p[k].u, v = p[k].v;
    if (u < e.box.UMin) e.box.UMin = u, e.iUMin = k, tie[0] = false;
    else if (u == e.box.UMin) tie[0] = true;
    if (v < e.box.VMin) e.box.VMin = v, e.iVMin = k, tie[1] = false;
    else if (v == e.box.VMin) tie[1] = true;
    if (u > e.box.UMax) e.box.UMax = u, e.iUMax = k, tie[2] = false;
    else if (u == e.box.UMax) tie[2] = true;
    if (v > e.box.VMax) e.box.VMax = v, e.iVMax = k, tie[3] = false;
    else if (v == e.box.VMax) tie[3] = true;
  }
  e.tie = tie[0] || tie[1] || tie[2] || tie[3];
  return e;
}

// Returns 1 for clockwise, 0 for counterclockwise and -1 when undecided. Three tests run from
// cheap to costly: the index order of the extremes, the turn at an extreme vertex, then the signed
// area. The diamond (1,0), (0,1), (-1,0), (0,-1) has iUMax 0, iVMax 1, iUMin 2 and iVMin 3, so c2
// is 3 and the result is 0.
int Orientation(const Point2* p, const OrientationRules& r, LoopBox* box_out) {
  const Extremes e = FindExtremes(p, r);
  if (box_out) *box_out = e.box;
  // The order in which the extremes are met tells the direction when no
  // extreme is shared by two points.
  const int pairs[4][2] = {{e.iVMax, e.iUMin}, {e.iUMax, e.iVMax}, {e.iVMin, e.iUMax}, {e.iUMin, e.iVMin}};
  int c1 = 0, c2 = 0;
  // Going round a loop, three pairs agree and the one spanning the start index disagrees, hence
  // the threshold of 2 below. A vertex holding two extremes gives an equal pair that counts for
  // neither side.
  for (const auto& pr : pairs) {
    if (pr[0] > pr[1]) ++c1;
    if (pr[0] < pr[1]) ++c2;
  }
  if (c1 >= 2 && !e.tie) return 1;
  if (c2 >= 2 && !e.tie) return 0;
  // All pairs equal means one vertex holds all four extremes. That can only be vertex 0 with a box
  // of no size, so there is no direction to find.
  if (c1 == 0 && c2 == 0) return -1;
  // For loops the threshold scales with the box: 10 by 20 gives 2e-8. The same eps serves the turn
  // and the area, as both are products of two lengths.
  const double eps =
      r.box_eps ? (e.box.UMax - e.box.UMin) * (e.box.VMax - e.box.VMin) * 1e-10 : r.fixed_eps;
  // The turn at an extreme vertex.
  for (int k : {e.iVMax, e.iUMin, e.iVMin, e.iUMax}) {
    // Neighbours wrap over cycle, so a closing point that repeats vertex 0 is never taken as a
    // neighbour, which would make an edge of no length.
    const int prev = k == 0 ? r.cycle - 1 : k - 1;
    const int next = k == r.cycle - 1 ? 0 : k + 1;
    // Cross product of the incoming and outgoing edges, positive for a left turn. A simple loop is
    // convex at an extreme vertex, so its turn there is the direction of the whole loop. A turn
    // within eps, as on a straight run, passes the question to the next extreme.
    const double turn = (p[k].u - p[prev].u) * (p[next].v - p[k].v) - (p[k].v - p[prev].v) * (p[next].u - p[k].u);
    if (turn < -eps) return 1;
    if (turn > eps) return 0;
  }
  // Twice the clockwise area.
  double A = 0.0;
  // The modulo closes the loop: at k == cycle the edge runs from the last vertex back to vertex 0.
  for (int k = 1; k <= r.cycle; ++k) {
    const Point2& a = p[k % r.cycle];
    const Point2& b = p[k - 1];
    A += (a.v + b.v) * (a.u - b.u);
  }
  if (A > eps) return 1;
  if (A < -eps) return 0;
  return -1;
}

}  // namespace

// Returns the box and leaves the direction in the member Orientation, which stays -1 for fewer
// than 3 points. The last stored point is taken as a repeat of the first, so a square held as 5
// points gives last 3 and cycle 4.
LoopBox SampledCurve::LoopOrientation() {
  Orientation = -1;
  const int n = std::min(PointCount, Params.count);
  if (n < 1) return LoopBox{0.0, 0.0, 0.0, 0.0};
  if (n < 3) return LoopBox{Params.data[0].u, Params.data[0].v, Params.data[0].u, Params.data[0].v};
  LoopBox box;
  // The qualified name is needed because the member Orientation hides the function inside this
  // class.
  Orientation = zor::mesh::Orientation(Params.data, OrientationRules{n - 2, n - 1, 1e-10, true, 0.0}, &box);
  return box;
}

// Here the points have no closing repeat: a square is 4 points, giving last 3 and cycle 4.
int SurfaceMesh::PolygonOrientation(int count, const Point2Array& pts) const {
  count = std::min(count, pts.count);
  if (count < 3) return -1;
  return Orientation(pts.data, OrientationRules{count - 1, count, UvNearTol, false, ParamAreaEps}, nullptr);
}

// ---- Segment tests

namespace {

// Quick rejection with margin e. A false result only means that the boxes come near each other,
// not that the segments do.
bool BoxesApart(const Point2& A, const Point2& B, const Point2& C, const Point2& D, double e) {
  if (std::max(A.u, B.u) < std::min(C.u, D.u) - e || std::min(A.u, B.u) > std::max(C.u, D.u) + e) return true;
  if (std::max(A.v, B.v) < std::min(C.v, D.v) - e || std::min(A.v, B.v) > std::max(C.v, D.v) + e) return true;
  return false;
}

// Parameters of P and Q along the segment from O by d, in d's larger
// coordinate.
void AlongSegment(const Point2& O, const Point2& d, const Point2& P, const Point2& Q, double* tp, double* tq) {
  // Dividing by the larger component avoids a zero divisor on axis-parallel segments. The caller
  // must pass a d that is not zero.
  if (std::fabs(d.u) > std::fabs(d.v)) {
    *tp = (P.u - O.u) / d.u;
    *tq = (Q.u - O.u) / d.u;
  } else {
    *tp = (P.v - O.v) / d.v;
    *tq = (Q.v - O.v) / d.v;
  }
}

// Fails only when both parameters lie before the start or both lie past the end, so their order is
// free: -0.5 and 1.5 overlap because they enclose the segment.
bool Overlaps(double t1, double t2, double e) { return (t1 >= -e || t2 >= -e) && (t1 <= 1.0 + e || t2 <= 1.0 + e); }

double Project(const Point2& X, const Point2& O, const Point2& d) {
  return ((X.u - O.u) * d.u + (X.v - O.v) * d.v) / (d.u * d.u + d.v * d.v);
}

Point2 At(const Point2& O, const Point2& d, double s) { return Point2{O.u + s * d.u, O.v + s * d.v}; }

// Moves the crossing to the nearer end of the first segment (parameter p
// clamped) and takes the other parameter q as its projection on the second.
void SnapToEnd(double& p, double& q, Point2& X, const Point2& S0, const Point2& S1, const Point2& T0,
               const Point2& T1) {
  p = p < 0.0 ? 0.0 : 1.0;
  X = p == 0.0 ? S0 : S1;
  q = Project(X, T0, Vec2Sub(T1, T0));
}

// Parallel segments on one line that overlap: status 2 with the marker
// point (marker, marker), which is not a point of either segment, and the
// parameters of P1 and P2 along the segment from O by d (both along the
// same segment).
SegmentHit CollinearOverlap(const Point2& A, const Point2& C, const Point2& O, const Point2& d, const Point2& P1,
                            const Point2& P2, double Q, double e, double marker) {
  SegmentHit hit;
  // Cross product of d with the offset between the lines, so it is compared with Q as an area, not
  // as a distance.
  const double c = (A.v - C.v) * d.u + (C.u - A.u) * d.v;
  if (std::fabs(c) >= Q) return hit;
  double t1, t2;
  AlongSegment(O, d, P1, P2, &t1, &t2);
  if (!Overlaps(t1, t2, e)) return hit;
  hit.status = 2;
  hit.X = Point2{marker, marker};
  hit.t = t1;
  hit.s = t2;
  return hit;
}

}  // namespace

// Status 0 exits aside, status 1 is a proper crossing with t along AB and s along CD, and status 2
// covers parallel or point-like input. For A(0,0), B(2,0), C(1,-1), D(1,1), den is 4, s and t are
// 0.5, X is (1,0) and side is 0, as CD passes to the left of AB.
SegmentHit SurfaceMesh::SegmentIntersect2D(const Point2& A, const Point2& B, const Point2& C, const Point2& D) const {
  const double e = UvNearTol, P = ParamEps, Q = ParamAreaEps;
  SegmentHit hit;
  if (BoxesApart(A, B, C, D, e)) return hit;
  const Point2 d1 = Vec2Sub(B, A), d2 = Vec2Sub(D, C);
  const double den = d2.v * d1.u - d2.u * d1.v;
  if (std::fabs(den) > Q) {
    // The parameter slack shrinks as den grows. Accepted values are not clamped, so s and t may
    // lie up to r outside 0..1.
    const double r = Q / std::fabs(den);
    const double s = ((A.v - C.v) * d1.u + (C.u - A.u) * d1.v) / den;
    if (s < -r || s > 1.0 + r) return hit;
    const double t = ((A.v - C.v) * d2.u + (C.u - A.u) * d2.v) / den;
    if (t < -r || t > 1.0 + r) return hit;
    hit.status = 1;
    hit.X = At(C, d2, s);
    hit.side = den <= 0.0 ? 1 : 0;
    hit.t = t;
    hit.s = s;
    return hit;
  }
  // A point-like CD has no usable direction, so the overlap must then be measured along AB, and if
  // AB is a point too, only closeness is left to test.
  const bool cd_point = std::fabs(d2.u) <= P && std::fabs(d2.v) <= P;
  if (cd_point) {
    const bool ab_point = std::fabs(d1.u) <= P && std::fabs(d1.v) <= P;
    if (ab_point) {
      if (std::fabs(C.u - A.u) <= P && std::fabs(C.v - A.v) <= P) {
        hit.status = 2;
        // Here X is a real point, unlike the marker of the overlap cases, and t and s are not
        // assigned.
        hit.X = A;
      }
      return hit;
    }
    return CollinearOverlap(A, C, A, d1, C, D, Q, e, 2.0);
  }
  // CD is longer than P in some coordinate here, so it can carry the parameters even if AB is a
  // point.
  return CollinearOverlap(A, C, C, d2, A, B, Q, e, 1.0);
}

// Misses only when the boxes are apart or the directions nearly parallel; otherwise it reports
// status 1 even if the lines cross beyond an end. For A(0,0), B(4,4), C(3,0), D(3,1), s is 3, so X
// snaps to D and t becomes 16/32 = 0.5.
SegmentHit SurfaceMesh::SegmentCrossing(const Point2& A, const Point2& B, const Point2& C, const Point2& D) const {
  SegmentHit hit;
  if (BoxesApart(A, B, C, D, UvNearTol)) return hit;
  const Point2 d1 = Vec2Sub(B, A), d2 = Vec2Sub(D, C);
  const double den = d2.v * d1.u - d2.u * d1.v;
  if (std::fabs(den) <= ParamAreaEps) return hit;
  double s = ((A.v - C.v) * d1.u + (C.u - A.u) * d1.v) / den;
  double t = ((A.v - C.v) * d2.u + (C.u - A.u) * d2.v) / den;
  const auto outside = [](double x) { return x < 0.0 || x > 1.0; };
  Point2 X = At(C, d2, s);
  if (outside(s)) {
    SnapToEnd(s, t, X, C, D, A, B);
    if (outside(t)) SnapToEnd(t, s, X, A, B, C, D);
  } else if (outside(t)) {
    SnapToEnd(t, s, X, A, B, C, D);
    if (outside(s)) SnapToEnd(s, t, X, C, D, A, B);
  }
  hit.status = 1;
  hit.side = den <= 0.0 ? 1 : 0;
  hit.X = X;
  hit.t = t;
  hit.s = s;
  return hit;
}

// ---- Point in loop: crossings of the ray from (u, v) towards smaller u

namespace {

// Returns 1 inside, 0 outside and -1 on the border within T. The m vertices exclude any closing
// repeat, since the edge from p[m-1] to p[0] is added here. For the square (0,0), (4,0), (4,4),
// (0,4) and the point (1,1), only the edge at u = 0 counts, giving 1.
int CrossingTest(double u, double v, const Point2* p, int m, double T) {
  if (m < 1) return 0;
  const auto du = [&](int k) { return p[k].u - u; };
  const auto dv = [&](int k) { return p[k].v - v; };
  const auto on_line = [&](int k) { return std::fabs(dv(k)) < T; };
  const auto side_of = [&](int k) { return dv(k) < 0.0 ? -1 : 1; };
  // The side the path came from before the first edge (q -> p0).
  int side_before = 0;
  // The search starts at m - 2 because p[m-1] is the start of the first edge, and the side needed
  // is the one held before reaching it.
  for (int k = m - 2; k >= 0 && side_before == 0; --k)
    if (!on_line(k)) side_before = side_of(k);
  if (side_before == 0 && !on_line(m - 1)) side_before = side_of(m - 1);
  if (side_before == 0) return 0;
  int crossings = 0;
  for (int k = 0; k < m; ++k) {
    const int j = k == 0 ? m - 1 : k - 1;
    if (std::fabs(du(k)) < T && std::fabs(dv(k)) < T) return -1;
    const bool j_on = on_line(j), k_on = on_line(k);
    if (!j_on && !k_on) {
      if (side_of(j) != side_of(k)) {
        // Both ends lie clearly on the ray's side, so the edge must cross it and no division is
        // needed.
        if (du(j) < -T && du(k) < -T) {
          ++crossings;
        } else if (!(du(j) > T && du(k) > T)) {
          const double ddu = du(k) - du(j), ddv = dv(k) - dv(j);
          // ddv cannot be zero here: the ends lie on opposite sides, each at least T from the
          // line.
          const double cross_du = du(j) - dv(j) * ddu / ddv;
          // Nearness is measured across the edge's longer extent. On a flat edge of slope 0.1, a
          // vertical gap of 0.001 shows as 0.01 along u and would miss a tolerance it should meet.
          if (std::fabs(ddv) >= std::fabs(ddu)) {
            if (std::fabs(cross_du) < T) return -1;
          } else {
            const double dv_at_u = dv(j) - du(j) * ddv / ddu;
            if (std::fabs(dv_at_u) < T) return -1;
          }
          if (cross_du < 0.0) ++crossings;
        }
      }
    } else if (j_on && !k_on) {
      // An edge arriving on the line counts nothing; the edge leaving it decides. Only a path that
      // ends up on the other side crosses, so a corner that merely touches the line is not
      // counted.
      if (side_of(k) != side_before && du(j) < 0.0) ++crossings;
    } else if (j_on && k_on) {
      // The edge runs along the line, and the point lies between its ends.
      if ((du(j) <= 0.0 && du(k) >= 0.0) || (du(j) >= 0.0 && du(k) <= 0.0)) return -1;
    }
    // Vertices on the line leave the side unchanged, so a whole run of them is compared with the
    // last vertex off it.
    if (!j_on) side_before = side_of(j);
  }
  return crossings % 2;
}

// Each half-axis belongs to exactly one quadrant, so a vertex straight above the point is always
// in 1. The zero vector would fall into 3, but WindingTest returns before that can happen.
int Quadrant(double du, double dv) {
  if (du > 0.0 && dv >= 0.0) return 0;
  if (du <= 0.0 && dv > 0.0) return 1;
  if (du < 0.0 && dv <= 0.0) return 2;
  return 3;
}

bool EdgeNear(const Point2& a, const Point2& b, double u, double v, double T) {
  const Point2 d = Vec2Sub(b, a);
  const double len2 = d.u * d.u + d.v * d.v;
  // An edge of no length takes t = 0, which makes the distance that to its first end.
  double t = len2 > 0.0 ? ((u - a.u) * d.u + (v - a.v) * d.v) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.u + t * d.u - u, a.v + t * d.v - v) <= T;
}

// Sums the quadrant steps of the edges as seen from the point. A loop wound twice round it sums to
// 8 and is still inside, whereas CrossingTest finds an even count and returns 0.
int WindingTest(double u, double v, const Point2* p, int m, double T) {
  if (m < 1) return 0;
  for (int k = 0; k < m; ++k) {
    const double du = p[k].u - u, dv = p[k].v - v;
    if ((std::fabs(du) < T && std::fabs(dv) < T) || std::hypot(du, dv) <= T) return -1;
  }
  int sum = 0;
  for (int k = 0; k < m; ++k) {
    const Point2& a = p[k == 0 ? m - 1 : k - 1];
    const Point2& b = p[k];
    if (EdgeNear(a, b, u, v, T)) return -1;
    const double au = a.u - u, av = a.v - v, bu = b.u - u, bv = b.v - v;
    // Adding 4 keeps the remainder in 0..3: from quadrant 3 to 0 gives 1, one step
    // counterclockwise.
    const int delta = (Quadrant(bu, bv) - Quadrant(au, av) + 4) % 4;
    if (delta == 1) {
      ++sum;
    } else if (delta == 3) {
      --sum;
    } else if (delta == 2) {
      // A jump of two quadrants may go either way round the point; the sign of the cross product
      // tells which.
      const double cross = au * bv - av * bu;
      if (std::fabs(cross) <= 1e-10) return 1;
      sum += cross > 0.0 ? 2 : -2;
    }
  }
  return sum / 4 != 0 ? 1 : 0;
}

}  // namespace

// Passing n - 1 drops the closing point; the polygon version below passes all its points.
int SampledCurve::PointInLoopWinding(double u, double v, double tol) const {
  const int n = std::min(PointCount, Params.count);
  return WindingTest(u, v, Params.data, n - 1, tol);
}

int PointInPolygonWinding(double u, double v, int count, const Point2Array& points, double tol) {
  return WindingTest(u, v, points.data, std::min(count, points.count), tol);
}

int SampledCurve::PointInClosedLoop(double u, double v, double tol) const {
  const int n = std::min(PointCount, Params.count);
  return CrossingTest(u, v, Params.data, n - 1, tol);
}

int PointInPolygon(double u, double v, int count, const Point2Array& points, double tol) {
  return CrossingTest(u, v, points.data, std::min(count, points.count), tol);
}

}  // namespace zor::mesh

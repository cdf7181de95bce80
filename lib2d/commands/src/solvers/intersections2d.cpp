// The basic measures of the solvers and the intersections of segments,
// arcs and circles with their classification of where each point lies.
#include <algorithm>
#include <cmath>
#include <utility>

#include "lib2d/drafting_solvers.h"
#include "solver_math2d.h"

namespace zor2d {

using namespace solver;

// The two components have opposite senses: cx runs from b to a, cy from a to b. With a = (3, 0)
// and b = (0, 4) the length is 5, cx 0.6 and cy 0.8. Below the tolerance the flag is -2 and no
// direction is computed.
LineDir2D line_direction(double ax, double bx, double ay, double by) {
  LineDir2D d{};
  d.length = std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
  if (d.length >= kTol3) {
    d.flag = 0;
    d.cx = (ax - bx) / d.length;
    d.cy = (by - ay) / d.length;
  } else {
    d.flag = -2;
  }
  return d;
}

ArcOrient2D arc_orientation(const Point2D& p1, const Point2D& p2, const Point2D& p3, double r, const Point2D& c) {
  ArcOrient2D o{};
  if (near_both(p2, p1, kTol3) || near_both(p3, p1, kTol3) || near_both(p3, p2, kTol3)) {
    o.dir = -2;
    return o;
  }
  // The sign of this cross product gives the turning sense. For (1, 0), (0, 1), (-1, 0) it is -2,
  // so dir becomes 1, counter-clockwise with y upwards.
  const double h = (p3.x - p1.x) * (p2.y - p1.y) - (p2.x - p1.x) * (p3.y - p1.y);
  // Points almost in line, or a tiny radius, count as the straight segment from p1 to p3 with dir
  // 0. This also keeps r from being a zero divisor below.
  if (std::fabs(2 * h) < kTol3 || r < kTol3) {
    o.line = line_direction(p1.x, p3.x, p1.y, p3.y);
    o.dir = o.line.flag == 0 ? 0 : -2;
    return o;
  }
  o.dir = 2 * h > 0 ? -1 : 1;
  o.t1y = (p1.y - c.y) * o.dir / r;
  o.t1x = (p1.x - c.x) * o.dir / r;
  o.t3y = (p3.y - c.y) * o.dir / r;
  o.t3x = (p3.x - c.x) * o.dir / r;
  return o;
}

int arc_direction(const ArcGeom2D& a) { return arc_orientation(a.s, a.m, a.e, a.r, a.c).dir; }

// Takes t to lie on the circle already and tests only whether it is on the same side of the chord
// as p2. Points near either end count as on the arc, even when the chord is too short to have a
// direction.
int point_on_arc_span(const Point2D& p1, const Point2D& p2, const Point2D& p3, const Point2D& t) {
  if (near_both(t, p1, kTol4) || near_both(t, p3, kTol4)) return 1;
  const Point2D chord = sub(p3, p1);
  const double d = len(chord);
  if (d < kTol5) return 0;
  const Point2D u = mul(chord, 1 / d);
  const double g = cross(u, sub(p2, p1));
  const double tt = cross(u, sub(t, p1));
  return (tt > -kTol6 && g > 0) || (tt < kTol6 && g < 0) ? 1 : 0;
}

Point2D arc_mid_from_chord(const Point2D& p1, const Point2D& p2, int dir, double r, const Point2D& c) {
  const double a = dist(p1, p2);
  if (a < kTol3) return p1;
  const Point2D u = mul(sub(p2, p1), 1 / a);
  // This is the centre's signed distance from the chord less dir * r, which is the height of the
  // arc's middle over the chord.
  const double f = cross(u, sub(c, p1)) - dir * r;
  Point2D m = along(along(p1, u, a / 2), perp(u), f);
  const Point2D n = mul(add(p1, p2), 0.5);
  const double nc = dist(n, c);
  // Away from the centre, the middle is found again by scaling the chord's midpoint out to the
  // radius. With r 5 and the chord 4 from the centre, |f| is 1 for the short arc and 9 for the
  // long one, whose middle lies on the far side, hence -r. Near a half circle that direction
  // vanishes and the first result stays.
  if (nc >= r / 2 && nc > 0) {
    const double k = r < std::fabs(f) ? -r : r;
    m = along(c, sub(n, c), k / nc);
  }
  return m;
}

namespace {

// Segments whose directions are parallel: they meet only where B lies on
// A's line and reaches A's span.
SegmentHit2D parallel_segments(const Point2D& a1, const Point2D& a2, const Point2D& b1, const Point2D& b2, double la,
                               double s1, double s2, double n1, double n2) {
  SegmentHit2D h;
  const double e = kTol5b;
  // Here s is a distance along A and n one across it. B must not lie wholly to one side of A's
  // line or wholly beyond either end.
  if (!((n1 <= e || n2 <= e) && (n1 >= -e || n2 >= -e) && (s1 >= -e || s2 >= -e) && (s1 <= la + e || s2 <= la + e)))
    return h;
  h.count = 1, h.code = 6, h.p = b2;
  if (std::fabs(s2 - s1) < kTol3) return h;
  h.code = 3;
  if (s1 < kTol3 && s2 < kTol3) {
    h.p = a1;
  } else if (s1 > la - kTol3 && s2 > la - kTol3) {
    h.p = a2;
  } else {
    h.count = 3;
    // The shared stretch runs from p to q in A's direction. With A from 0 to 10 and B from 4 to
    // 15, p is b1 and q is a2.
    if (s1 <= s2) {
      h.p = s1 >= 0 ? b1 : a1;
      h.q = s2 <= la ? b2 : a2;
    } else {
      h.p = s2 >= 0 ? b2 : a1;
      h.q = s1 <= la ? b1 : a2;
    }
  }
  return h;
}

}  // namespace

// Count 1 alone does not mean that the segments meet, since the crossing of the extended lines is
// returned too. Code bit 1 says it is within A, bit 2 within B, so 3 means both.
SegmentHit2D segment_intersection(const Point2D& a1, const Point2D& a2, const Point2D& b1, const Point2D& b2) {
  const double e = kTol5b;
  const double la = dist(a1, a2), lb = dist(b1, b2);
  SegmentHit2D h;
  if (la > e) {
    const Point2D u = mul(sub(a2, a1), 1 / la);
    const double s1 = dot(u, sub(b1, a1)), n1 = cross(u, sub(b1, a1));
    const double s2 = dot(u, sub(b2, a1)), n2 = cross(u, sub(b2, a1));
    if (std::fabs(n2 - n1) <= kTol3) return parallel_segments(a1, a2, b1, b2, la, s1, s2, n1, n2);
    h.count = 1;
    // Interpolates to where the distance across A is zero: s1 = 2, n1 = 3, s2 = 6, n2 = -1 give s
    // = 5. The parallel test above keeps the divisor from zero.
    const double s = s1 - (s1 - s2) * n1 / (n1 - n2);
    h.p = along(a1, u, s);
    if (-e < s && s < la + e) h.code += 1;
    const double lo = std::min(n1, n2), hi = std::max(n1, n2);
    if ((lo < e && hi > 0) || (hi > -e && lo < 0)) h.code += 2;
    return h;
  }
  if (lb <= e) {
    if (near_both(a1, b1, kTol3)) h.count = 1, h.code = 4, h.p = a1;
    return h;
  }
  const Point2D v = mul(sub(b2, b1), 1 / lb);
  const double across = cross(v, sub(a1, b1)), at = dot(v, sub(a1, b1));
  if (std::fabs(across) <= e && -e <= at && at <= lb + e) h.count = 1, h.code = 5, h.p = a1;
  return h;
}

ArcHit2D line_arc_intersection(const Point2D& l1, const Point2D& l2, const ArcGeom2D& arc) {
  ArcHit2D h;
  // An arc with coinciding ends or a huge radius is replaced by its chord. The chord goes in
  // first, so bit 1 of code1 then stands for the arc and bit 2 for the line, the reverse of the
  // codes below.
  if (near_both(arc.s, arc.e, kTol5) || std::fabs(arc.r) > 1000000) {
    const SegmentHit2D s = segment_intersection(arc.s, arc.e, l1, l2);
    h.count = s.count, h.code1 = s.code, h.p = s.p, h.q = s.q;
    return h;
  }
  const double l = dist(l1, l2);
  const double r = arc.r;
  if (l > kTol5) {
    const Point2D u = mul(sub(l2, l1), 1 / l);
    const double d = cross(u, sub(arc.c, l1)), t = dot(u, sub(arc.c, l1));
    if (std::fabs(d) > r + kTol3) return h;
    auto code_of = [&](double at, const Point2D& p, double widen) {
      int code = (at > -widen && at < l + widen) ? 1 : 0;
      if (point_on_arc_span(arc.s, arc.m, arc.e, p)) code += 2;
      return code;
    };
    h.count = 2;
    if (r - std::fabs(d) > kTol3) {
      // With r 5, the centre 3 off the line and t 10, b is 4 and the hits lie at 6 and 14 along
      // the line.
      const double b = std::sqrt(r * r - d * d);
      h.p = along(l1, u, t - b), h.q = along(l1, u, t + b);
      h.code1 = code_of(t - b, h.p, kTol5), h.code2 = code_of(t + b, h.q, kTol5);
    } else {
      h.p = h.q = along(l1, u, t);
      h.code1 = h.code2 = code_of(t, h.p, kTol3);
    }
    return h;
  }
  if (std::fabs(dist(l1, arc.c) - r) < kTol3) {
    h.count = 1, h.p = l1;
    if (point_on_arc_span(arc.s, arc.m, arc.e, l1)) h.code1 = 6;
  }
  return h;
}

namespace {

// Two arcs of one circle: where their spans overlap.
ArcHit2D concentric_arcs(const ArcGeom2D& a, int dir1, const ArcGeom2D& b, int dir2) {
  ArcHit2D h;
  Point2D q1 = b.s, q2 = b.e;
  if (dir1 != dir2) std::swap(q1, q2);
  const Point2D chord = sub(a.e, a.s);
  const double cl = len(chord);
  const Point2D u = cl > 0 ? mul(chord, 1 / cl) : Point2D{1, 0};
  // Negative on the side where arc a itself lies, whichever way it turns; the tests below rely on
  // this sign.
  auto side = [&](const Point2D& z) { return dir1 * cross(u, sub(z, a.s)); };
  auto at_chord = [&](const Point2D& z) { return std::fabs(cross(u, sub(z, a.s))) < kTol3; };
  const double aq1 = side(q1), am = side(b.m), aq2 = side(q2);
  if (aq1 >= kTol3 && am >= kTol3 && aq2 >= kTol3) return h;
  // Count 4 means that the arcs complete the circle and touch at both ends; count 5 on the next
  // line means that they cover the same span.
  if (at_chord(q1) && at_chord(q2) && am >= kTol3) return h.count = 4, h.p = a.s, h.q = a.e, h;
  if (at_chord(q1) && at_chord(q2) && am <= -kTol3) return h.count = 5, h.p = a.s, h.q = a.e, h;
  if (at_chord(q1) && am >= kTol3 && aq2 >= kTol3) return h.count = 1, h.p = q1, h;
  if (at_chord(q2) && am >= kTol3 && aq1 >= kTol3) return h.count = 1, h.p = q2, h;
  h.count = 3;
  h.p = aq1 >= -kTol3 ? a.s : q1;
  h.q = (aq2 <= 0 && dot(u, sub(q1, a.s)) <= dot(u, sub(q2, a.s))) ? q2 : a.e;
  return h;
}

}  // namespace

ArcHit2D arc_arc_intersection(const ArcGeom2D& a, const ArcGeom2D& b) {
  ArcHit2D h;
  const int dir1 = arc_direction(a), dir2 = arc_direction(b);
  if ((dir1 != 1 && dir1 != -1) || (dir2 != 1 && dir2 != -1)) return h;
  const double r1 = a.r, r2 = b.r;
  const double d = dist(a.c, b.c);
  if (d <= kTol3) {
    if (std::fabs(r1 - r2) > kTol3) return h;
    return concentric_arcs(a, dir1, b, dir2);
  }
  const double e = 9.9999999e-6;
  if (d > r1 + r2 + e || d < std::fabs(r1 - r2) - e) return h;
  const Point2D n = mul(sub(b.c, a.c), 1 / d);
  // Distance from a's centre to the common chord: radii 5 and 5 with centres 8 apart give 4, and a
  // half chord of 3.
  const double along_n = (d * d - r2 * r2 + r1 * r1) / (2 * d);
  const Point2D base = along(a.c, n, along_n);
  auto code_of = [&](const Point2D& p) {
    return (point_on_arc_span(b.s, b.m, b.e, p) ? 2 : 0) + (point_on_arc_span(a.s, a.m, a.e, p) ? 1 : 0);
  };
  h.count = 2;
  if (std::fabs(d - r1 - r2) > kTol3 && std::fabs(d - std::fabs(r1 - r2)) > kTol3) {
    const double hh = std::sqrt(std::max(0.0, r1 * r1 - along_n * along_n));
    h.p = along(base, perp(n), hh), h.q = along(base, perp(n), -hh);
    h.code1 = code_of(h.p), h.code2 = code_of(h.q);
    // The order of the two hits depends on a's start and direction, so the codes must be swapped
    // along with the points.
    if (cross(n, sub(a.s, a.c)) * dir1 <= 0) std::swap(h.p, h.q), std::swap(h.code1, h.code2);
  } else {
    h.p = h.q = base;
    h.code1 = h.code2 = code_of(base);
  }
  return h;
}

// A full circle has coinciding ends and so no orientation for arc_arc_intersection; each circle is
// therefore tried as a right and a left half. Two equal circles yield counts 5 and 4 from the
// halves and end with 0.
ArcHit2D circle_circle_intersection(const Point2D& c1, double r1, const Point2D& c2, double r2) {
  auto half = [](const Point2D& c, double r, bool right) {
    ArcGeom2D a;
    a.s = {c.x, c.y - r}, a.e = {c.x, c.y + r}, a.m = {right ? c.x + r : c.x - r, c.y}, a.r = r, a.c = c;
    return a;
  };
  ArcHit2D out;
  const bool sides[4][2] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& s : sides) {
    const ArcHit2D h = arc_arc_intersection(half(c1, r1, s[0]), half(c2, r2, s[1]));
    if (h.count == 2) {
      out.count = 2, out.p = h.p, out.q = h.q;
      return out;
    }
    if (h.count == 1 && out.count < 2) {
      (out.count == 0 ? out.p : out.q) = h.p;
      ++out.count;
    }
  }
  return out;
}

}  // namespace zor2d

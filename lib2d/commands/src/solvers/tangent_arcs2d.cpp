// Arcs of a given radius: by their centre, through two points, through a
// point tangent to a line or an arc, between two lines (fillet), tangent to
// a line and an arc, and tangent to two arcs.
#include <cmath>

#include "lib2d/drafting_solvers.h"
#include "lib2d/geometry2d.h"
#include "solver_math2d.h"

namespace zor2d {

using namespace solver;

// Works in the frame of the chord S to E: g runs along it to the foot of the centre, f is the
// centre's signed height over it. Side 1 puts M on the short arc, across the chord from C, and
// side -1 on the long one: with radius 5 and f = 3, fp is -2 or 8.
int arc_mid_point_by_centre(const Point2D& c, const Point2D& s, const Point2D& e, int side, Point2D* m) {
  int err = 0;
  if (dist(s, c) < kEps) err = kArcStartAtCentre;
  if (dist(e, c) < kEps) err = kArcEndAtCentre;
  if (dist(s, e) < kEps) err = kArcPointsCoincide;
  // A later check overrides the code of an earlier one. Radii up to 0.01 apart pass, and the
  // distance to E then serves as the radius.
  if (std::fabs(dist(s, c) - dist(e, c)) > 0.01) err = kArcRadiiDiffer;
  if (err) return err;
  const Point2D u = mul(sub(e, s), 1 / dist(s, e));
  const double g = dot(u, sub(c, s)), f = cross(u, sub(c, s)), rho = dist(e, c);
  const double fp = f - rho * (f > 0 ? 1 : -1) * side;
  *m = along(along(s, u, g), perp(u), fp);
  return 0;
}

// The centre sits k off the middle of the chord, to its left when r * side is positive, and M
// falls on the short arc. For a chord of 6, r = 5 and side 1, k is 4 and M lies at 4 - 5 = -1.
int arc_through_two_points(const Point2D& p1, const Point2D& p2, double r, int side, Point2D* c, Point2D* m) {
  const double a = dist(p1, p2);
  if (a < kEps) return kArcPointsCoincide;
  if (a > 2 * std::fabs(r) + kEps) return kArcPointsTooFar;
  const Point2D u = mul(sub(p2, p1), 1 / a), n = mul(add(p1, p2), 0.5);
  double k = 0;
  if (a <= 2 * std::fabs(r) - kEps) {
    k = std::sqrt(r * r - a * a / 4);
    if (r * side < 0) k = -k;
  }
  *c = along(n, perp(u), k);
  *m = along(n, perp(u), k - side * r);
  return 0;
}

int arc_point_line_tangent(const Point2D& p, const Point2D& l1, const Point2D& l2, double r, Point2D* c, Point2D* m,
                           Point2D* t) {
  const double l = dist(l1, l2);
  if (l < kEps) return kArcSegmentEmpty;
  const Point2D u = mul(sub(l2, l1), 1 / l);
  const double along_p = dot(u, sub(p, l1)), q = cross(u, sub(p, l1));
  if (std::fabs(q) < kEps) return kArcPointOnLine;
  if (std::fabs(q) > 2 * std::fabs(r) - kEps) return kArcPointsTooFar;
  const double w = q > 0 ? std::fabs(r) : -std::fabs(r);
  // Of the two touch points that fit, this is the one nearer L1; the other is not tried. With
  // along_p = 10, q = 2 and r = 5, the root is sqrt(25 - 9) = 4 and v is 6.
  const double v = along_p - std::sqrt(std::fmax(0.0, r * r - (w - q) * (w - q)));
  if (v < 0 || v > l) return kArcOutsideSegment;
  *t = along(l1, u, v);
  *c = along(*t, perp(u), w);
  return arc_mid_point_by_centre(*c, p, *t, 1, m);
}

namespace {

// Crossing of the two infinite lines, a vertical line taken by its x;
// false for parallel lines.
bool line_crossing(const Point2D& a1, const Point2D& a2, const Point2D& b1, const Point2D& b2, Point2D* x) {
  const bool va = std::fabs(a2.x - a1.x) < kEps, vb = std::fabs(b2.x - b1.x) < kEps;
  if (va && vb) return false;
  if (va || vb) {
    const Point2D& p1 = va ? b1 : a1;
    const Point2D& p2 = va ? b2 : a2;
    const double xv = va ? a1.x : b1.x;
    const double k = (p2.y - p1.y) / (p2.x - p1.x);
    *x = {xv, p1.y + k * (xv - p1.x)};
    return true;
  }
  const double ka = (a2.y - a1.y) / (a2.x - a1.x), kb = (b2.y - b1.y) / (b2.x - b1.x);
  if (std::fabs(ka - kb) < kEps) return false;
  const double xx = (b1.y - a1.y + ka * a1.x - kb * b1.x) / (ka - kb);
  *x = {xx, a1.y + ka * (xx - a1.x)};
  return true;
}

}  // namespace

int fillet_line_line(const Point2D& a1, const Point2D& a2, const Point2D& b1, const Point2D& b2, double r,
                     Fillet2D* out) {
  if (dist(a1, a2) < kEps) {
    out->t1 = a1;
    return arc_point_line_tangent(a1, b1, b2, r, &out->c, &out->m, &out->t2);
  }
  if (dist(b1, b2) < kEps) {
    out->t2 = b1;
    return arc_point_line_tangent(b1, a1, a2, r, &out->c, &out->m, &out->t1);
  }
  Point2D x;
  if (!line_crossing(a1, a2, b1, b2, &x)) return kArcLinesParallel;
  auto unit_to = [&](const Point2D& p) {
    const double l = dist(p, x);
    return l < kTol3 ? Point2D{0, 0} : mul(sub(p, x), 1 / l);
  };
  const Point2D u1 = unit_to(a1), u2 = unit_to(b1);
  const double k = dot(u1, u2);
  if (k + 1 < kEps) return kArcOutsideSegment;
  // k is the cosine of the corner angle, so t is the tangent of its half, and r / t is how far
  // both touch points lie from the crossing. At 60 degrees k = 0.5, and r = 5 gives h = 8.66.
  const double t = 1 - k < kEps ? 0 : std::sqrt((1 - k) / (1 + k));
  if (t < kEps) return kArcOutsideSegment;
  const double h = std::fabs(r / t);
  // Each touch point has to fall between the far end, A1 or B1, and the second end. A second end
  // beyond the crossing gives a negative dot and sets no limit.
  if (h > dist(a1, x) || h > dist(b1, x) || h < dot(u1, sub(a2, x)) || h < dot(u2, sub(b2, x)))
    return kArcOutsideSegment;
  out->t1 = along(x, u1, h), out->t2 = along(x, u2, h);
  // A negative radius sends the centre to the right of the chord T1 to T2, which is away from the
  // corner when B's leg lies counterclockwise from A's.
  const double radius = cross(u1, u2) > 0 ? -std::fabs(r) : std::fabs(r);
  return arc_through_two_points(out->t1, out->t2, radius, 1, &out->c, &out->m);
}

int arc_point_arc_tangent(const Point2D& p, ArcGeom2D* arc, double radius, int mode, Point2D* nc, Point2D* nm) {
  const int dir = arc_direction(*arc);
  int err = (dir == 1 || dir == -1) ? 0 : kArcNoDirection;
  const double r = arc->r;
  const double l = dist(arc->c, p), big_r = std::fabs(radius);
  const int s = mode < 0 ? -1 : 1;
  const bool odd = std::abs(mode) % 2 == 1;
  // Odd modes touch the circle from outside (k = 1), even ones enclose it (k = 2). With P inside
  // the circle, parity has no effect and the new circle lies within it (k = 3).
  const int k = l >= r ? (odd ? 1 : 2) : 3;
  const double v = k == 1 ? big_r + r : big_r - r;
  if ((k < 3 && v + big_r < l) || big_r < kEps) err = kArcNoTangentArc;
  if ((k == 3 && l < std::fabs(v + big_r)) || l < kEps || std::fabs(v) < kEps) err = kArcDegenerate;
  if (err) return err;
  const Point2D u = mul(sub(arc->c, p), 1 / l);
  // Law of cosines in the triangle of P and the two centres, whose sides are l, big_r and |v|.
  // With l = 10, big_r = 6, r = 2 and k = 1, v is 8, a is 3.6 and the root for b is 4.8.
  const double a = (l * l + big_r * big_r - v * v) / (2 * l);
  if (std::fabs(a) > big_r) return kArcCirclesMiss;
  const int target = k == 2 ? 1 : -1;
  const double b = (dir == target ? -1 : 1) * s * std::sqrt(big_r * big_r - a * a);
  const Point2D n = along(along(p, u, a), perp(u), b);
  const double d = k == 1 ? -1 : 1;
  const Point2D t = along(arc->c, sub(arc->c, n), d * r / v);
  if (!point_on_arc_span(arc->s, arc->m, arc->e, t) && std::abs(mode) < 3) return kArcNotOnGivenArc;
  arc->m = arc_mid_from_chord(arc->s, t, dir, r, arc->c);
  arc->e = t;
  *nc = n;
  return arc_mid_point_by_centre(n, p, t, s, nm);
}

int arc_line_arc_tangent(const Point2D& l1, Point2D* l2, ArcGeom2D* arc, double radius, int mode, Point2D* nc,
                         Point2D* nm) {
  const int dir = arc_direction(*arc);
  if (dir != 1 && dir != -1) return kArcNoDirection;
  const double l = dist(l1, *l2);
  if (l < kEps) return arc_point_arc_tangent(l1, arc, radius, mode, nc, nm);
  const int p = std::abs(mode) % 2 == 1 ? 1 : -1, s = mode < 0 ? -1 : 1;
  const Point2D u = mul(sub(*l2, l1), 1 / l);
  const double r = arc->r;
  // e is the distance between the two centres and f its part across the line. With r = radius = 5,
  // d = 11, dir = 1 and p = 1, e is 10 and f is 6, so the touch point lies 8 along the line from
  // the foot of the arc's centre.
  const double d = cross(u, sub(arc->c, l1)), e = p * radius + r, f = d - p * dir * radius;
  if (!(std::fabs(f) <= std::fabs(e) && (p == 1 || (std::fabs(d) - r) * e <= 0))) return kArcNoTangentArc;
  double sigma = s * p;
  if (p < 0 && r < std::fabs(d)) sigma = -sigma;
  const double t = dot(u, sub(arc->c, l1)) - sigma * std::sqrt(std::fmax(0.0, e * e - f * f));
  if (t < 0 || (std::abs(mode) < 3 && t > l)) return kArcOutsideSegment;
  const Point2D q = along(l1, u, t);
  // The touch point on the line now plays the part of P, and *l2 moves to it only on success.
  const int err = arc_point_arc_tangent(q, arc, radius, mode, nc, nm);
  if (err == 0) *l2 = q;
  return err;
}

Point2D unit_vector(const Point2D& p, const Point2D& q) {
  const double l = Hypot2D(q.x - p.x, q.y - p.y);
  if (l == 0) return {0, 0};
  return {(q.x - p.x) / l, (q.y - p.y) / l};
}

namespace {

struct TwoArcSlot {
  double ra, rb;  // radii of the circles about C1 and C2 whose crossings are centres
  bool inside_a, inside_b;
};

// Writes rows first and first + 1 even when a touch misses its arc; only the mask bit tells
// whether a row is a solution.
void fill_slots(const ArcGeom2D& a, const ArcGeom2D& b, const TwoArcSlot& slot, int first,
                double solutions[10][6], int* mask) {
  if (slot.ra <= 0 || slot.rb <= 0) return;
  const ArcHit2D h = circle_circle_intersection(a.c, slot.ra, b.c, slot.rb);
  if (h.count != 2) return;
  const Point2D centres[2] = {h.p, h.q};
  for (int i = 0; i < 2; ++i) {
    const Point2D& n = centres[i];
    auto touch = [&](const ArcGeom2D& g, bool inside) {
      const double l = Hypot2D(n.x - g.c.x, n.y - g.c.y);
      if (l == 0) return g.c;
      return along(g.c, sub(n, g.c), (inside ? -g.r : g.r) / l);
    };
    const Point2D t1 = touch(a, slot.inside_a), t2 = touch(b, slot.inside_b);
    double* out = solutions[first + i];
    out[0] = t1.x, out[1] = t2.x, out[2] = t1.y, out[3] = t2.y, out[4] = n.x, out[5] = n.y;
    if (dist(t1, t2) > kEps && point_on_arc_span(a.s, a.m, a.e, t1) && point_on_arc_span(b.s, b.m, b.e, t2))
      *mask |= 1 << (first + i);
  }
}

}  // namespace

int arcs_tangent_to_two_arcs(const ArcGeom2D& a0, const ArcGeom2D& b0, double radius, double solutions[10][6]) {
  // From here a is the larger arc, so the first touch in each row belongs to it even when it was
  // passed second.
  const bool swap = a0.r < b0.r;
  const ArcGeom2D& a = swap ? b0 : a0;
  const ArcGeom2D& b = swap ? a0 : b0;
  const double r1 = a.r, r2 = b.r, big_r = radius;
  const double d = Hypot2D(a.c.x - b.c.x, a.c.y - b.c.y);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 6; ++j) solutions[i][j] = 0;
  int mask = 0;
  // The new circle lies about a given one (radius R - r) where a table
  // radius names it so: the touch is then on the far side.
  if (d < r1 - r2 && r1 + r2 - d < 2 * big_r && 2 * big_r < r1 + r2 + d)
    fill_slots(a, b, {r1 - big_r, big_r - r2, false, true}, 0, solutions, &mask);
  else if (d + r1 + r2 <= 2 * big_r)
    fill_slots(a, b, {big_r - r1, big_r - r2, true, true}, 0, solutions, &mask);
  fill_slots(a, b, {r1 + big_r, r2 + big_r, false, false}, 2, solutions, &mask);
  // If the circles lie apart, the new one encloses a and touches b from outside; otherwise it lies
  // inside a. For r1 = 5, r2 = 2, d = 10 and radius 8, the table radii are 3 and 10.
  if (r1 + r2 <= d)
    fill_slots(a, b, {big_r - r1, r2 + big_r, true, false}, 4, solutions, &mask);
  else
    fill_slots(a, b, {r1 - big_r, r2 + big_r, false, false}, 4, solutions, &mask);
  if (2 * big_r <= r1 + r2 - d) fill_slots(a, b, {r1 - big_r, r2 - big_r, false, false}, 6, solutions, &mask);
  if (r1 + r2 <= d)
    fill_slots(a, b, {r1 + big_r, big_r - r2, false, true}, 8, solutions, &mask);
  else
    fill_slots(a, b, {r1 + big_r, r2 - big_r, false, false}, 8, solutions, &mask);
  return mask;
}

}  // namespace zor2d

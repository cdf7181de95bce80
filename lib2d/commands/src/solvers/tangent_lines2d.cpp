// Tangent points of the lines from a point to an arc and of the common
// tangents of two arcs.
#include <cmath>

#include "lib2d/drafting_solvers.h"
#include "solver_math2d.h"

namespace zor2d {

using namespace solver;

namespace {

bool is_point_arc(const ArcGeom2D& a, double tol) { return near_both(a.s, a.m, tol) && near_both(a.s, a.e, tol); }

// The point where the tangent from H touches the circle (c, rho), on the
// side `sign` of the direction H -> c.
Point2D touch_from(const Point2D& h, const Point2D& c, double rho, double sign) {
  // gp is how far the foot of the touch point lies from H, so H must not be the centre itself.
  // With g = 5 and rho = 3, gp is 5 - 1.8 = 3.2 and hh is 2.4.
  const double g = dist(c, h);
  const Point2D w = mul(sub(c, h), 1 / g);
  const double gp = g - rho * rho / g;
  const double hh = std::sqrt(std::fmax(0.0, rho * rho - (g - gp) * (g - gp)));
  return along(along(h, w, gp), perp(w), sign * hh);
}

// A centre of similitude, per coordinate only where the centres differ.
Point2D similitude(const Point2D& c1, double r1, const Point2D& c2, double r2, double k) {
  // k = -1 gives the outer centre and divides by r1 - r2, so the radii must differ; k = 1 gives
  // the inner one. For x of 0 and 10 with radii 3 and 2 these are 30 and 6.
  Point2D h = c1;
  if (std::fabs(c1.x - c2.x) > kTol3) h.x = (c2.x * r1 + k * c1.x * r2) / (r1 + k * r2);
  if (std::fabs(c1.y - c2.y) > kTol3) h.y = (c2.y * r1 + k * c1.y * r2) / (r1 + k * r2);
  return h;
}

int tangent_with_point(const ArcGeom2D& a, const ArcGeom2D& b, int variant, Point2D* t1, Point2D* t2) {
  const bool pa = is_point_arc(a, kTol3), pb = is_point_arc(b, kTol3);
  // A point has only two tangents to a circle, so variants other than 1 fall together here, yet
  // the caller gets back its own number.
  const int v = variant == 1 ? 1 : 2;
  if (pa && pb) {
    *t1 = a.s, *t2 = b.s;
    return variant;
  }
  if (pb) {
    *t2 = b.s;
    return tangent_point_arc(b.s, a, v, t1) ? variant : 0;
  }
  *t1 = a.s;
  return tangent_point_arc(a.s, b, v, t2) ? variant : 0;
}

}  // namespace

int tangent_point_arc(const Point2D& p, const ArcGeom2D& arc, int variant, Point2D* t) {
  if (near_both(arc.s, arc.m, kTol4) && near_both(arc.s, arc.e, kTol4)) {
    *t = arc.s;
    return variant;
  }
  ArcGeom2D a = arc;
  a.r = std::fabs(a.r);
  const int dir = arc_direction(a);
  if ((dir != 1 && dir != -1) || a.r < kTol4) return 0;
  const double r = a.r, g = dist(a.c, p);
  if (g < r + kTol4) return 0;
  const Point2D w = mul(sub(a.c, p), 1 / g);
  const double gp = g - r * r / g;
  double h = std::sqrt(std::fmax(0.0, r * r - (r * r / g) * (r * r / g)));
  if (variant == 1) h = -h;
  *t = along(along(p, w, gp), perp(w), h);
  // *t is already written when 0 comes back for a touch off the arc.
  return point_on_arc_span(a.s, a.m, a.e, *t) ? variant : 0;
}

int tangent_arc_arc(const ArcGeom2D& a0, const ArcGeom2D& b0, int variant, Point2D* t1, Point2D* t2) {
  if (is_point_arc(a0, kTol3) || is_point_arc(b0, kTol3)) return tangent_with_point(a0, b0, variant, t1, t2);
  ArcGeom2D a = a0, b = b0;
  a.r = std::fabs(a.r), b.r = std::fabs(b.r);
  const int d1 = arc_direction(a), d2 = arc_direction(b);
  if ((d1 != 1 && d1 != -1) || (d2 != 1 && d2 != -1) || a.r < kTol3 || b.r < kTol3) return 0;
  const double d = dist(a.c, b.c);
  if (d < kTol3) return 0;
  const double r1 = a.r, r2 = b.r;
  if (variant == 1 || variant == 2) {
    if (d < std::fabs(r1 - r2) + kTol3) return 0;
    const double sign = variant == 1 ? -1 : 1;
    // Equal radii put the outer centre at infinity, so the tangents are the centre line shifted by
    // the radius.
    if (std::fabs(r1 - r2) < kTol3) {
      const Point2D n = perp(mul(sub(b.c, a.c), 1 / d));
      *t1 = along(a.c, n, sign * r1), *t2 = along(b.c, n, sign * r2);
    } else {
      const Point2D h = similitude(a.c, r1, b.c, r2, -1);
      *t1 = touch_from(h, a.c, r1, sign), *t2 = touch_from(h, b.c, r2, sign);
    }
  } else if (variant == 3 || variant == 4) {
    if (d < r1 + r2 + kTol3) return 0;
    const double sign = variant == 3 ? -1 : 1;
    // H lies between the centres here, so one sign gives touches on opposite sides of the centre
    // line and the tangent crosses it.
    const Point2D h = similitude(a.c, r1, b.c, r2, 1);
    *t1 = touch_from(h, a.c, r1, sign), *t2 = touch_from(h, b.c, r2, sign);
  } else {
    return 0;
  }
  // Both touches must lie on their arcs; a tangent to the full circles alone gives 0, with *t1 and
  // *t2 already written.
  return point_on_arc_span(a.s, a.m, a.e, *t1) && point_on_arc_span(b.s, b.m, b.e, *t2) ? variant : 0;
}

}  // namespace zor2d

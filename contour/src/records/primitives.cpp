/*
 * Measures, samples, tests and repairs circular arcs held as contour elements. An element stores
 * its end point, centre, radius and arcDir (1 counterclockwise, -1 clockwise, 0 no turn), but not
 * its start, so callers pass the start in as (sx, sy). The point tests mostly come down to which
 * side of the chord a point lies on, and the heights and refits to the arc's midpoint. Degenerate
 * input is caught against tolerances read through T() and yields a fallback result rather than an
 * error. The Set and Refit functions change the element in place, so anything derived from its old
 * centre, radius or direction must be taken beforehand.
 */
#include "contour/primitives.h"

#include <cmath>

#include "geom_util.h"
#include "primitives_internal.h"

using namespace cgeom;

// The unit tangent is the radius direction turned a quarter turn: at (1, 0) about the origin,
// arcDir 1 gives (0, 1) and -1 gives (0, -1). An arcDir of 0 takes the clockwise branch, and a
// point at the centre gets (1, 0).
void ArcTangentAt(double px, double py, const BCntElement* e, double* tx, double* ty) {
  double d = Dist(e->cx, e->cy, px, py);
  if (d < T().tolTiny) {
    *tx = 1.0;
    *ty = 0.0;
    return;
  }
  double ux = (px - e->cx) / d, uy = (py - e->cy) / d;
  if (e->arcDir >= 1) {
    *tx = -uy;
    *ty = ux;
  } else {
    *tx = uy;
    *ty = -ux;
  }
}

namespace {

// Both ends are first moved radially onto the circle, so ends slightly off it still give a
// midpoint on it. Where an end sits at the centre, or the moved ends coincide, the plain average
// of the two points is returned.
void MidpointOnCircle(double sx, double sy, double ex, double ey, double cx, double cy,
                      double r, int m, double* mx, double* my) {
  double d1 = Dist(cx, cy, sx, sy);
  if (d1 < T().tolTiny) {
    *mx = (sx + ex) / 2;
    *my = (sy + ey) / 2;
    return;
  }
  double spx = cx + (sx - cx) * r / d1, spy = cy + (sy - cy) * r / d1;
  double d2 = Dist(cx, cy, ex, ey);
  if (d2 < T().tolTiny) {
    *mx = (spx + ex) / 2;
    *my = (spy + ey) / 2;
    return;
  }
  double epx = cx + (ex - cx) * r / d2, epy = cy + (ey - cy) * r / d2;
  double L = Dist(spx, spy, epx, epy);
  if (L < T().tolTiny) {
    *mx = (spx + epx) / 2;
    *my = (spy + epy) / 2;
    return;
  }
  double ux = (epx - spx) / L, uy = (epy - spy) / L;
  // h is the midpoint's offset to the left of the chord: the centre's own offset less m * r. For
  // (1, 0) to (0, 1) about the origin with r = 1 and m = 1 it is 0.7071 - 1 = -0.2929, which moves
  // (0.5, 0.5) out to (0.7071, 0.7071). With m = 0 the result is the centre itself.
  double h = Cross(ux, uy, cx - spx, cy - spy) - m * r;
  *mx = spx + ux * L * 0.5 - uy * h;
  *my = spy + uy * L * 0.5 + ux * h;
}

}  // namespace

void ArcMidpointBetween(double sx, double sy, double ex, double ey, const BCntElement* e,
                        double* mx, double* my) {
  MidpointOnCircle(sx, sy, ex, ey, e->cx, e->cy, e->radius, e->arcDir, mx, my);
}

void ArcMidpoint(double sx, double sy, const BCntElement* e, double* mx, double* my) {
  ArcMidpointBetween(sx, sy, e->x, e->y, e, mx, my);
}

double ArcHeightOverChord(double sx, double sy, const BCntElement* e, double* chord) {
  // The chord is stored before the early return, so callers get it even when the height is 0.
  const double L = *chord = Dist(sx, sy, e->x, e->y);
  if (L < T().tolNinth || e->radius < T().tolThird) return 0.0;
  double mx, my;
  ArcMidpointBetween(sx, sy, e->x, e->y, e, &mx, &my);
  return std::fabs(Cross(e->x - sx, e->y - sy, mx - sx, my - sy)) / L;
}

double ArcHeight(double sx, double sy, const BCntElement* e) {
  double chord;
  return ArcHeightOverChord(sx, sy, e, &chord);
}

double CircleArcLength(double x1, double y1, double x2, double y2, double cx, double cy,
                       double radius, int direction) {
  const double dx = x2 - x1, dy = y2 - y1;
  return CircleArcLengthOfChord(x1, y1, dx, dy, Len(dx, dy), cx, cy, radius, direction);
}

double ArcLengthBetween(double x1, double y1, double x2, double y2, const BCntElement* e) {
  return CircleArcLength(x1, y1, x2, y2, e->cx, e->cy, e->radius, e->arcDir);
}

bool ArcTurnsFrom(double px, double py, const BCntElement* e) { return TurnsFrom(px, py, e); }

bool PointAlongArcNoting(double px, double py, const BCntElement* e, double length, double* qx,
                         double* qy, double* angle) {
  if (!TurnsFrom(px, py, e)) {
    *qx = px;
    *qy = py;
    return false;
  }
  *angle = std::atan2(py - e->cy, px - e->cx);
  PointAlongArcFrom(*angle, e, length, qx, qy);
  return true;
}

void PointAlongArcFrom(double angle, const BCntElement* e, double length, double* qx,
                       double* qy) {
  const double r = e->radius;
  // An arc length divided by the radius is the angle turned, signed by arcDir: r = 2, length pi
  // and arcDir -1 turn a quarter clockwise. The radius is not tested here, so callers must have
  // ruled out a zero one, as PointAlongArcNoting does through TurnsFrom.
  const double phi = angle + e->arcDir * length / r;
  *qx = e->cx + r * std::cos(phi);
  *qy = e->cy + r * std::sin(phi);
}

void PointAlongArc(double px, double py, const BCntElement* e, double length, double* qx,
                   double* qy) {
  double angle;
  PointAlongArcNoting(px, py, e, length, qx, qy, &angle);
}

// Returns 1 when the point, moved radially onto the circle, falls on the stretch from start to
// end, tolNinth included at both ends. Coinciding ends give 0, so a full circle contains no point
// by this test.
int PointWithinCircleArc(double sx, double sy, double ex, double ey, int m, double r,
                         double cx, double cy, double px, double py) {
  const double tn = T().tolNinth;
  double L = Dist(sx, sy, ex, ey);
  if (L < tn || r < tn) return 0;
  double d = Dist(cx, cy, px, py);
  if (std::fabs(d - r) > tn) {
    if (d < tn) return 0;
    px = cx + (px - cx) * r / d;
    py = cy + (py - cy) * r / d;
  }
  double ux = (ex - sx) / L, uy = (ey - sy) / L;
  double c = Cross(ux, uy, px - sx, py - sy);
  double t = Dot(ux, uy, px - sx, py - sy);
  // A counterclockwise arc lies to the right of its chord, where c is negative, and a clockwise
  // one to the left, so opposite signs of m and c mean inside. For the quarter from (1, 0) to (0,
  // 1), its midpoint gives c = -0.2929 and the answer 1.
  if (std::fabs(c) >= tn) return m * c < 0 ? 1 : 0;
  // A point of the circle this close to the chord's line is near one of the ends, so its position
  // along the chord decides.
  if (t <= -tn) return 0;
  return t < L + tn ? 1 : 0;
}

int SegmentCircleTest(double sx, double sy, double ex, double ey, int direction, double radius,
                      double cx, double cy, double px, double py) {
  return PointWithinCircleArc(sx, sy, ex, ey, direction, radius, cx, cy, px, py);
}

int PointWithinArcBetween(double sx, double sy, double ex, double ey, const BCntElement* e,
                          double px, double py) {
  return PointWithinCircleArc(sx, sy, ex, ey, e->arcDir, e->radius, e->cx, e->cy, px, py);
}

int PointOnCircleWithinArcBetween(double sx, double sy, double ex, double ey,
                                  const BCntElement* e, double px, double py) {
  return ArcStretchTest(sx, sy, ex, ey, e).Within(px, py);
}

// On the circle the point is not moved to it, so the answer is the side of
// the chord's line it lies on once it lies more than tolNinth off that line:
// |cross| / chord > 2 tolNinth settles that far beyond any rounding.
ArcStretchTest::ArcStretchTest(double sx, double sy, double ex, double ey, const BCntElement* e)
    : ArcStretchTest(sx, sy, ex, ey, e, T().tolNinth) {}

int PointWithinArc(double sx, double sy, const BCntElement* e, double px, double py) {
  return PointWithinArcBetween(sx, sy, e->x, e->y, e, px, py);
}

int PointOnCircleArc(double sx, double sy, double ex, double ey, int direction, double radius,
                     double cx, double cy, double px, double py) {
  // The negated comparison also turns away a NaN distance.
  if (!(std::fabs(Dist(cx, cy, px, py) - radius) < T().tolNinth)) return 0;
  return PointWithinCircleArc(sx, sy, ex, ey, direction, radius, cx, cy, px, py);
}

int PointOnArcBetween(double sx, double sy, double ex, double ey, const BCntElement* e,
                      double px, double py) {
  return PointOnCircleArc(sx, sy, ex, ey, e->arcDir, e->radius, e->cx, e->cy, px, py);
}

int PointOnArc(double sx, double sy, const BCntElement* e, double px, double py) {
  return PointOnArcBetween(sx, sy, e->x, e->y, e, px, py);
}

// Returns 1 at the start, 3 at the end, 2 between them, and otherwise 0 on the start's side or 4
// on the end's side. The start is tested first and wins where both ends are within reach. The
// radius is not looked at: any point on the arc's side of the chord counts as 2.
int LocatePointOnElement(double sx, double sy, const BCntElement* e, double px, double py) {
  const double tn = T().tolNinth;
  if (Dist(sx, sy, px, py) < tn) return 1;
  if (Dist(e->x, e->y, px, py) < tn) return 3;
  double ex = e->x - sx, ey = e->y - sy;
  double L = Len(ex, ey);
  if (L < tn) return 0;
  double t = Dot(ex, ey, px - sx, py - sy) / L;
  double c = Cross(ex, ey, px - sx, py - sy) / L;
  if (std::fabs(c) < tn) {
    if (t <= -tn) return 0;
    return t < L + tn ? 2 : 4;
  }
  if (e->arcDir * c < 0) return 2;
  // Off the element, the chord's middle divides 0 from 4. On a straight element from (0, 0) to
  // (10, 0), the point (7, 3) gives 4 and (2, 3) gives 0.
  return t > L / 2 ? 4 : 0;
}

// The arc runs from a through b to c; (cx, cy) is its end here, not a centre. A point counts as
// inside when it lies on the same side of the chord a-c as b, without any test that it is on the
// circle.
void PointWithinArcThrough(double ax, double ay, double bx, double by, double cx, double cy,
                           double px, double py, int* inside) {
  const double tn = T().tolNinth;
  *inside = 0;
  if (std::fabs(ax - px) < tn && std::fabs(ay - py) < tn) *inside = 1;
  if (std::fabs(cx - px) < tn && std::fabs(cy - py) < tn) *inside = 1;
  double L = Dist(ax, ay, cx, cy);
  if (L >= tn && *inside == 0) {
    double ux = (cx - ax) / L, uy = (cy - ay) / L;
    double sB = Cross(ux, uy, bx - ax, by - ay);
    double sP = Cross(ux, uy, px - ax, py - ay);
    if ((sP > -tn && sB > -tn) || (sP < tn && sB < tn)) *inside = 1;
    // Close to the chord's line the side says little, so a point beyond either end of the chord is
    // taken out again.
    if (std::fabs(sP) < 5 * tn) {
      double tP = Dot(ux, uy, px - ax, py - ay);
      if (tP < -tn || tP > L + tn) *inside = 0;
    }
  }
}

// Returns 1 if going from point 1 to point 2 the shorter way round agrees with the circle's
// direction, -1 if not, and 0 where that is undecided: no circle, point 1 at the centre, or both
// points on one line through the centre.
int TurnMatchesDirection(double x1, double y1, double x2, double y2, const TurnCircle* circle) {
  if (!circle) return 0;
  double q = Dist(circle->x, circle->y, x1, y1);
  if (q < kEngineEps) return 0;
  double c = Cross(x1 - circle->x, y1 - circle->y, x2 - circle->x, y2 - circle->y) / q;
  if (std::fabs(c) < kEngineEps) return 0;
  if ((c > 0 && circle->direction > 0) || (c < 0 && circle->direction < 0)) return 1;
  return -1;
}

// The start fixes the radius and the end is moved radially onto that circle: start (2, 0), centre
// (0, 0) and end (0, 3) store the end (0, 2) and arcDir 1. The early returns leave arcDir at 0.
void SetArcFromCentre(double sx, double sy, double cx, double cy, double ex, double ey,
                      BCntElement* e) {
  e->cx = cx;
  e->cy = cy;
  double r = Dist(sx, sy, cx, cy);
  e->radius = r;
  e->arcDir = 0;
  if (r < T().tolThird) return;
  double d = Dist(ex, ey, cx, cy);
  if (d < T().tolNinth) return;
  double epx = cx + (ex - cx) * r / d, epy = cy + (ey - cy) * r / d;
  e->x = epx;
  e->y = epy;
  if (Dist(epx, epy, sx, sy) < T().tolNinth) return;
  // The centre's side of the chord picks the arc of at most a half turn; an exact half turn
  // becomes counterclockwise.
  e->arcDir = Cross(epx - sx, epy - sy, cx - sx, cy - sy) < 0 ? -1 : 1;
}

bool ArcCentreFits(double sx, double sy, const BCntElement* e) { return CentreFits(sx, sy, e); }

// Keeps both ends and, where the chord allows, the radius, and moves the centre to fit them.
void RefitArcCentre(double sx, double sy, BCntElement* e) {
  if (CentreFits(sx, sy, e)) return;
  const double r = e->radius;
  const double L = Dist(sx, sy, e->x, e->y);
  double h2 = r * r - L * L / 4;
  double h = h2 > 0 ? std::sqrt(h2) : 0.0;
  // The chord is about as long as the diameter or longer, so the circle on the chord as diameter
  // replaces the old one.
  if (h < T().tolNinth) {
    e->cx = (sx + e->x) / 2;
    e->cy = (sy + e->y) / 2;
    e->radius = L / 2;
    return;
  }
  double mrx, mry, mkx, mky;
  // The old arc's midpoints, in the reversed and the kept direction, must be taken before the
  // centre changes; they show below which way the arc bulged.
  MidpointOnCircle(sx, sy, e->x, e->y, e->cx, e->cy, r, -e->arcDir, &mrx, &mry);
  MidpointOnCircle(sx, sy, e->x, e->y, e->cx, e->cy, r, e->arcDir, &mkx, &mky);
  double gx = (sx + e->x) / 2, gy = (sy + e->y) / 2;
  double vx = (e->x - sx) / L, vy = (e->y - sy) / L;
  // Two centres fit, one each side of the chord: ends (0, 0) and (6, 0) with r = 5 give h = 4 and
  // centres (3, 4) and (3, -4). The one nearer the old centre is tried first.
  double c1x = gx - h * vy, c1y = gy + h * vx;
  double c2x = gx + h * vy, c2y = gy - h * vx;
  bool takeC2 = Dist(e->cx, e->cy, c2x, c2y) <= Dist(e->cx, e->cy, c1x, c1y);
  double ncx = takeC2 ? c2x : c1x, ncy = takeC2 ? c2y : c1y;
  double mx, my;
  MidpointOnCircle(sx, sy, e->x, e->y, ncx, ncy, r, e->arcDir, &mx, &my);
  if (Dist(mrx, mry, mx, my) < Dist(mkx, mky, mx, my)) {
    // Direction and centre change together, which mirrors the arc across its chord.
    e->arcDir = -e->arcDir;
    ncx = takeC2 ? c1x : c2x;
    ncy = takeC2 ? c1y : c2y;
  }
  e->cx = ncx;
  e->cy = ncy;
}

// Holds one end A (the element's end if keepEnd is set, else the start) and slides the centre
// along the line from A through the old centre until the other end B is on the circle too. The
// ends stay put.
void RefitArcRadius(int keepEnd, double sx, double sy, BCntElement* e) {
  // The sign must be moved into arcDir before the size test, which would otherwise take a negative
  // radius for a tiny one.
  if (e->radius < 0) {
    e->radius = -e->radius;
    e->arcDir = -e->arcDir;
  }
  double r = e->radius;
  if (r < T().tolNinth) {
    e->arcDir = 0;
    return;
  }
  double L = Dist(sx, sy, e->x, e->y);
  if ((std::fabs(Dist(sx, sy, e->cx, e->cy) - r) < T().tolTiny &&
       std::fabs(Dist(e->x, e->y, e->cx, e->cy) - r) < T().tolTiny) ||
      L < T().tolNinth)
    return;
  // Noted before the centre and radius change, to choose the direction at the end.
  double m0x, m0y;
  ArcMidpointBetween(sx, sy, e->x, e->y, e, &m0x, &m0y);
  double ax = keepEnd ? e->x : sx, ay = keepEnd ? e->y : sy;
  double bx = keepEnd ? sx : e->x, by = keepEnd ? sy : e->y;
  double k = Dist(ax, ay, e->cx, e->cy);
  if (k < T().tolTiny) {
    e->arcDir = 0;
    return;
  }
  double ux = (e->cx - ax) / k, uy = (e->cy - ay) / k;
  double wx = bx - ax, wy = by - ay;
  double p = Dot(wx, wy, ux, uy), q = Cross(ux, uy, wx, wy);
  // With p near 0 no finite radius reaches B; with q near 0, B lies on the line through A and the
  // centre. Either way arcDir becomes 0 and the centre and radius stay.
  if (std::fabs(p) < T().tolTiny || std::fabs(q) < T().tolTiny) {
    e->arcDir = 0;
    return;
  }
  // This is |w|^2 / (2 |p|): A = (0, 0), u = (1, 0) and B = (4, 4) give 32 / 8 = 4, hence the
  // centre (4, 0). A negative R puts the centre on the other side of A.
  double R = (L * 0.5 / std::fabs(p)) * L;
  if (p < 0) R = -R;
  // Correction passes: with exact arithmetic the closed form already puts B
  // on the circle; rounding is taken out by solving along u again.
  for (int pass = 0; pass < 10; ++pass) {
    double ccx = ax + R * ux, ccy = ay + R * uy;
    double diff = Dist(bx, by, ccx, ccy) - std::fabs(R);
    if (std::fabs(diff) <= T().tolTiny) break;
    // |B - (A + R u)|^2 = R^2  =>  R = |w|^2 / (2 p)
    R = Dot(wx, wy, wx, wy) / (2.0 * p);
  }
  e->cx = ax + R * ux;
  e->cy = ay + R * uy;
  e->radius = std::fabs(R);
  double mpx, mpy, mmx, mmy;
  MidpointOnCircle(sx, sy, e->x, e->y, e->cx, e->cy, e->radius, 1, &mpx, &mpy);
  MidpointOnCircle(sx, sy, e->x, e->y, e->cx, e->cy, e->radius, -1, &mmx, &mmy);
  // The direction whose midpoint lies nearer the old one is kept; a tie gives -1.
  e->arcDir = Dist(m0x, m0y, mmx, mmy) > Dist(m0x, m0y, mpx, mpy) ? 1 : -1;
}

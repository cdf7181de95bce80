/*
 * Measures distances between points, straight segments and arcs, cuts a circle with one chain
 * element, and finds the turn where two elements join. An element holds its end point, plus
 * centre, radius and direction for an arc, so the start point comes from the caller or from the
 * element before. The point routines are the base. The routines for a segment and an arc, or for
 * two arcs, ask for a crossing first and otherwise pass candidate points through the point
 * routines, keeping the smallest result. Positions are lengths from the start of the segment or
 * arc, and the tolerances come from T().
 */
#include "contour/element_distance.h"

#include <cmath>

#include "arc_distance_bound.h"
#include "contour/primitives.h"
#include "crossings.h"
#include "geom_util.h"
#include "primitives_internal.h"

using namespace cgeom;

// Projects p on the line through a and b and clamps the foot to the segment. With a = (0,0), b =
// (10,0), the point (3,4) gives along 3 and dist 4, while (13,4) lies past b and gives along 10
// and dist 5.
void PointLineNearest(double px, double py, double ax, double ay, double bx, double by,
                      double* along, double* dist) {
  double L = Dist(ax, ay, bx, by);
  // A segment this short has no usable direction and L could be zero, so it counts as the point a
  // before anything is divided by L.
  if (L <= T().tolNinth) {
    *along = 0.0;
    *dist = Dist(ax, ay, px, py);
    return;
  }
  // Dividing the dot product by L once makes t a length from a, not a fraction, so it compares
  // with L directly.
  double t = Dot(px - ax, py - ay, bx - ax, by - ay) / L;
  if (t < 0) {
    *along = 0.0;
    *dist = Dist(ax, ay, px, py);
  } else if (t > L) {
    *along = L;
    *dist = Dist(bx, by, px, py);
  } else {
    *along = t;
    *dist = std::fabs(((py - ay) * (bx - ax) - (px - ax) * (by - ay)) / L);
  }
}

void PointLineDistance(double px, double py, double ax, double ay, double bx, double by,
                       double* dist) {
  double along;
  PointLineNearest(px, py, ax, ay, bx, by, &along, dist);
}

// Same clamping as PointLineNearest, but it returns the foot's coordinates instead of its
// position.
void ProjectPointOnLine(double px, double py, double ax, double ay, double bx, double by,
                        double* x, double* y, double* dist) {
  double L = Dist(ax, ay, bx, by);
  // The -1 sends a segment too short to divide by into the branch that answers with a.
  double t = L <= T().tolNinth ? -1.0 : Dot(px - ax, py - ay, bx - ax, by - ay) / L;
  if (t < 0) {
    *x = ax;
    *y = ay;
    *dist = Dist(ax, ay, px, py);
  } else if (t > L) {
    *x = bx;
    *y = by;
    *dist = Dist(bx, by, px, py);
  } else {
    *x = ax + t * (bx - ax) / L;
    *y = ay + t * (by - ay) / L;
    *dist = std::fabs(((py - ay) * (bx - ax) - (px - ax) * (by - ay)) / L);
  }
}

namespace {

// Nearest point of an arc; returns the position along it as well.
void ArcNearest(double px, double py, double sx, double sy, const BCntElement* e, double* qx,
                double* qy, double* along, double* dist) {
  // Expects a real arc: arcDir is not tested here, so callers sort out straight elements first.
  // `along` may be null.
  const double r = e->radius;
  if (along) *along = 0.0;
  double d = Dist(px, py, e->cx, e->cy);
  *dist = std::fabs(d - r);
  // From the centre there is no direction in which to move the point onto the circle, and the
  // division by d below would fail. The arc's end stands in as the nearest point, with dist left
  // at the radius up to tolNinth.
  if (d < T().tolNinth) {
    *qx = e->x;
    *qy = e->y;
    return;
  }
  // Moves the point along its ray from the centre. With centre (0,0), r = 5 and the point (6,8), d
  // is 10, the moved point is (3,4) and dist is 5.
  double x = e->cx + (px - e->cx) * r / d, y = e->cy + (py - e->cy) * r / d;
  // The point moved onto the circle lies on it up to rounding: the root
  // only settles the rare doubt.
  const double tn = T().tolNinth;
  if ((SurelyOnCircleWithin(x, y, e->cx, e->cy, r, tn) ||
       std::fabs(Dist(x, y, e->cx, e->cy) - r) < tn) &&
      PointOnCircleWithinArcBetween(sx, sy, e->x, e->y, e, x, y)) {
    *qx = x;
    *qy = y;
    if (along) *along = ArcLengthBetween(sx, sy, x, y, e);
    return;
  }
  *qx = sx;
  *qy = sy;
  *dist = Dist(sx, sy, px, py);
  // The ray misses the arc's stretch, so the nearest point is one of the two ends. On a tie the
  // start stays, with its position 0.
  double de = Dist(e->x, e->y, px, py);
  if (de < *dist) {
    *dist = de;
    *qx = e->x;
    *qy = e->y;
    if (along) *along = ArcLengthBetween(sx, sy, e->x, e->y, e);
  }
}

}  // namespace

// ArcNearest measures |d - r| (d the point's distance from the centre)
// where d is at least tolNinth and the point moved onto the circle lies on
// it within tolNinth and within the arc's stretch. Each is told here
// without a root of the library's: the plain root lies within 1e-12 (d + r)
// of its distance (RoughOffCircle), and the point moved by it within 1e-12
// of the coordinates' size of the one ArcNearest moves; margins past those
// differences leave each answer as ArcNearest finds it. Where all hold,
// its distance is |d - r|, which surely lies below tol.
bool ArcDistanceSurelyAtMost(double x, double y, const BCntElement* p, const BCntElement* e,
                             double tol) {
  if (e->arcDir == 0) return false;
  const double r = e->radius, cx = e->cx, cy = e->cy, tn = T().tolNinth;
  const double d = RootOfSquares(cx - x, cy - y);
  const double slack = 1e-12 * (d + std::fabs(r));
  // Written as a negated "less than" so that a NaN in the input also ends in false.
  if (!(std::fabs(d - r) < tol - slack && d - slack > tn)) return false;
  const double k = r / d, qx = cx + (x - cx) * k, qy = cy + (y - cy) * k;
  const double moved = 1e-12 * (std::fabs(cx) + std::fabs(cy) + r);
  if (!SurelyOnCircleWithin(qx, qy, cx, cy, r, tn - 2 * moved)) return false;
  // The stretch test's side of the chord's line (ArcStretchTest), beyond
  // its band (2 tolNinth the chord's length, which |dx| + |dy| bounds) by
  // more than the point's move and the rounding can shift it.
  const double sx = p->x, sy = p->y, dx = e->x - sx, dy = e->y - sy;
  if (!ArcStretchTest::SidesSettle(dx * dx + dy * dy, r, tn)) return false;
  // Positive where q lies left of the chord from start to end. A counterclockwise arc (arcDir
  // above 0) bulges to the right of its chord, so the product with arcDir must be negative for q
  // to be on the arc's side.
  const double c = dx * (qy - sy) - dy * (qx - sx);
  const double run = std::fabs(dx) + std::fabs(dy);
  const double shift =
      run * (moved + 1e-12 * (std::fabs(qx) + std::fabs(qy) + std::fabs(sx) + std::fabs(sy)));
  return e->arcDir * c < 0 && std::fabs(c) > (2 * tn * run + shift) * (1 + 1e-9);
}

void PointArcDistance(double px, double py, double sx, double sy, const BCntElement* e,
                      double* along, double* dist) {
  double qx, qy;
  ArcNearest(px, py, sx, sy, e, &qx, &qy, along, dist);
}

void PointArcElementDistance(double px, double py, double sx, double sy, const BCntElement* e,
                             double* dist) {
  double along;
  PointArcDistance(px, py, sx, sy, e, &along, dist);
}

// Passes no `along`, which spares the arc length calculation in ArcNearest.
void ProjectPointOnArc(double px, double py, double sx, double sy, const BCntElement* e,
                       double* x, double* y, double* dist) {
  ArcNearest(px, py, sx, sy, e, x, y, nullptr, dist);
}

// Cuts the circle around p with the segment and returns the number of points. `radius` is input
// and output: a result of 0 overwrites it with the distance from p to the point put in x1, y1, so
// a caller must set it again before reusing the circle. A result of 1 or 2 leaves it alone.
int CircleSegmentCrossings(double px, double py, double ax, double ay, double bx, double by,
                           double* x1, double* y1, double* x2, double* y2, double* radius) {
  const double tn = T().tolNinth;
  double L = Dist(ax, ay, bx, by);
  if (L <= tn) {
    *x1 = ax;
    *y1 = ay;
    *radius = Dist(ax, ay, px, py);
    return 0;
  }
  double dx = (bx - ax) / L, dy = (by - ay) / L;
  // u is the position of the centre's foot along the line, v its signed offset from the line. For
  // p = (5,3), R = 5 and the segment (0,0) to (10,0), u = 5, v = 3 and h = 4, so the crossings lie
  // at 1 and 9.
  double u = Dot(px - ax, py - ay, dx, dy);
  double v = (py - ay) * dx - (px - ax) * dy;
  double R = *radius;
  // A line that only touches the circle within tolNinth counts as a miss too. This also keeps the
  // root below from a negative argument.
  if (std::fabs(v) > R - tn) {
    ProjectPointOnLine(px, py, ax, ay, bx, by, x1, y1, radius);
    return 0;
  }
  double h = std::sqrt(R * R - v * v);
  double t1 = u - h, t2 = u + h;
  bool in1 = t1 >= 0 && t1 <= L, in2 = t2 >= 0 && t2 <= L;
  if (!in1 && !in2) {
    // The line cuts the circle, but outside the segment. The end on the centre's side of the
    // segment's middle is reported, and b if the foot lies exactly in the middle.
    double ex = u >= L / 2 ? bx : ax, ey = u >= L / 2 ? by : ay;
    *x1 = ex;
    *y1 = ey;
    *radius = Dist(ex, ey, px, py);
    return 0;
  }
  int n = 0;
  if (in1) {
    *x1 = ax + t1 * dx;
    *y1 = ay + t1 * dy;
    n = 1;
  }
  if (in2) {
    double qx = ax + t2 * dx, qy = ay + t2 * dy;
    // A lone second crossing still goes into the first slot, so a caller with the result 1 reads
    // only x1, y1. Two crossings come in order from a to b.
    if (n == 0) {
      *x1 = qx;
      *y1 = qy;
    } else {
      *x2 = qx;
      *y2 = qy;
    }
    ++n;
  }
  return n;
}

// Works like CircleSegmentCrossings, including the overwritten radius on 0, with one more result:
// 3 when the centres coincide. An arc with a radius below tolAccuracy is treated as the straight
// segment between its ends.
int CircleElementCrossings(double px, double py, double sx, double sy, const BCntElement* e,
                           double* x1, double* y1, double* x2, double* y2, double* radius) {
  const double tn = T().tolNinth, ta = T().tolAccuracy;
  const double r = e->radius;
  if (e->arcDir == 0 || r < ta)
    return CircleSegmentCrossings(px, py, sx, sy, e->x, e->y, x1, y1, x2, y2, radius);
  const double cx = e->cx, cy = e->cy;
  double D = Dist(px, py, cx, cy);
  // With a common centre there is no line of centres to build on. The radius becomes that of the
  // arc, whatever came in, and no point is written.
  if (D < ta) {
    *radius = r;
    return 3;
  }
  double R = *radius;
  // The circle lies inside the arc's circle, at most touching it, so the point of the arc nearest
  // to p is reported. For example r = 10, D = 3 and R = 4 reach only to 7.
  if (r + tn > D + R) {
    ProjectPointOnArc(px, py, sx, sy, e, x1, y1, radius);
    return 0;
  }
  double ux = (px - cx) / D, uy = (py - cy) / D;
  // Distance from the arc's centre to the line through both crossings, still without its sign.
  double a = std::fabs(R * R - r * r - D * D) / (2 * D);
  if (a <= r - tn) {
    double h = std::sqrt(r * r - a * a);
    // Settles the sign by checking that the crossing is R away from p. With r = 3, R = 4 and D =
    // 2, a is 0.75 and the check gives about 3.16, so a becomes -0.75, which gives exactly 4.
    if (std::fabs(Len(a - D, h) - R) > ta) a = -a;
    double nx = -uy, ny = ux;
    double q1x = cx + a * ux + h * nx, q1y = cy + a * uy + h * ny;
    double q2x = cx + a * ux - h * nx, q2y = cy + a * uy - h * ny;
    // Both points lie on the arc's circle.
    bool k1 = PointOnCircleWithinArcBetween(sx, sy, e->x, e->y, e, q1x, q1y),
         k2 = PointOnCircleWithinArcBetween(sx, sy, e->x, e->y, e, q2x, q2y);
    if (k1 && k2) {
      // If q1 lies on the stretch from q2 to the arc's end, q2 comes first. The two points thus
      // leave in the order of travel along the arc.
      if (PointOnCircleWithinArcBetween(q2x, q2y, e->x, e->y, e, q1x, q1y)) {
        *x1 = q2x; *y1 = q2y; *x2 = q1x; *y2 = q1y;
      } else {
        *x1 = q1x; *y1 = q1y; *x2 = q2x; *y2 = q2y;
      }
      return 2;
    }
    if (k1 || k2) {
      *x1 = k1 ? q1x : q2x;
      *y1 = k1 ? q1y : q2y;
      return 1;
    }
  }
  // No crossing: the farthest candidate of the arc.
  double bx = sx, by = sy, bd = Dist(sx, sy, px, py);
  // Keeps the point farthest from p. The candidates are both ends and the two points where the
  // line of centres meets the arc's circle, the latter only if they lie on the arc.
  auto consider = [&](double qx, double qy) {
    double d = Dist(qx, qy, px, py);
    if (d > bd) {
      bd = d;
      bx = qx;
      by = qy;
    }
  };
  consider(e->x, e->y);
  if (PointOnCircleWithinArcBetween(sx, sy, e->x, e->y, e, cx + r * ux, cy + r * uy))
    consider(cx + r * ux, cy + r * uy);
  if (PointOnCircleWithinArcBetween(sx, sy, e->x, e->y, e, cx - r * ux, cy - r * uy))
    consider(cx - r * ux, cy - r * uy);
  *x1 = bx;
  *y1 = by;
  *radius = bd;
  return 0;
}

// Tells how the path o, a, b turns at a: 1 counterclockwise, -1 clockwise, 0 nearly straight, -2
// if two of the points are closer than tolAccuracy. For o = (0,0), a = (5,1), b = (10,0), w is 1
// and the result is -1.
int TurnSense(double ox, double oy, double ax, double ay, double bx, double by) {
  const double ta = T().tolAccuracy;
  double ob = Dist(ox, oy, bx, by);
  if (Dist(ox, oy, ax, ay) < ta || ob < ta || Dist(ax, ay, bx, by) < ta) return -2;
  // The band for "straight" grows with the distance from o to b, up to 0.01, but is not less than
  // tolAccuracy. A distance of 50 gives 0.005 if tolAccuracy is smaller than that.
  double eps = ob * 0.0001;
  if (eps > 0.01) eps = 0.01;
  if (eps < ta) eps = ta;
  double w = ((ay - oy) * (bx - ox) - (ax - ox) * (by - oy)) / ob;
  if (std::fabs(w) < eps) return 0;
  return w > 0 ? -1 : 1;
}

namespace {

// Backward direction at the end point of `b` along its own segment, which
// starts at `a`'s point. False when it does not exist.
bool BackwardDirection(const BCntElement* a, const BCntElement* b, double* dx, double* dy) {
  const double tn = T().tolNinth;
  if (b->arcDir == 0) {
    // Only a straight element needs `a` for its direction; an arc's tangent follows from its own
    // centre, so `a` may be null there.
    if (!a) return false;
    double L = Dist(a->x, a->y, b->x, b->y);
    if (L < tn) return false;
    *dx = (a->x - b->x) / L;
    *dy = (a->y - b->y) / L;
    return true;
  }
  if (b->radius < tn) return false;
  // Uses the measured distance to the centre, not the stored radius, so that the direction has
  // unit length even when the two differ slightly.
  double R = Dist(b->x, b->y, b->cx, b->cy);
  if (R < T().tolTiny) {
    *dx = -1.0;
    *dy = 0.0;
    return true;
  }
  double rx = (b->x - b->cx) / R, ry = (b->y - b->cy) / R;
  if (b->arcDir < 1) {
    *dx = -ry;
    *dy = rx;
  } else {
    *dx = ry;
    *dy = -rx;
  }
  return true;
}

}  // namespace

// Angle at b's point between the way back along the incoming element and the way on along c,
// measured clockwise. Straight on gives pi, a fold back 0. From (0,0) over (10,0) to (10,10), a
// left turn, it is pi/2; to (10,-10) it is -pi/2. A missing neighbour or one without a direction
// gives pi, but b must not be null.
double JunctionAngle(const BCntElement* a, const BCntElement* b, const BCntElement* c) {
  const double tn = T().tolNinth;
  const BCntElement* in = b;
  const BCntElement* before = a;
  // The walk needs a chain that ends in a null `next`; a ring of pointers would not stop it.
  if (!b->prev) {
    // The start point of a closed chain: the last element leads into it.
    const BCntElement* l = b;
    while (l->next) l = l->next;
    in = l;
    before = l->prev;
  }
  double dbx, dby;
  if (in->arcDir == 0) {
    if (!before) return kPi;
    // Measured to b's point, not to that of `in`: on a closed chain the two coincide, and b is the
    // junction in question.
    double L = Dist(before->x, before->y, b->x, b->y);
    if (L < tn) return kPi;
    dbx = (before->x - b->x) / L;
    dby = (before->y - b->y) / L;
  } else if (!BackwardDirection(before, in, &dbx, &dby)) {
    return kPi;
  }
  double dfx, dfy;
  if (!c) return kPi;
  if (c->arcDir == 0) {
    double L = Dist(c->x, c->y, b->x, b->y);
    if (L < tn) return kPi;
    dfx = (c->x - b->x) / L;
    dfy = (c->y - b->y) / L;
  } else {
    if (c->radius < tn) return kPi;
    double R = Dist(b->x, b->y, c->cx, c->cy);
    if (R < T().tolTiny) {
      dfx = 1.0;
      dfy = 0.0;
    } else {
      double rx = (b->x - c->cx) / R, ry = (b->y - c->cy) / R;
      // The signs are opposite to those in BackwardDirection, because c leaves this point while
      // the incoming arc arrives at it.
      if (c->arcDir < 1) {
        dfx = ry;
        dfy = -rx;
      } else {
        dfx = -ry;
        dfy = rx;
      }
    }
  }
  double dot = Dot(dbx, dby, dfx, dfy), cr = dbx * dfy - dby * dfx;
  // With absolute values the angle falls between 0 and pi/2; the signs of the dot and cross
  // products then place it in the right quadrant.
  double ang = std::atan2(std::fabs(cr), std::fabs(dot));
  if (dot < 0) ang = kPi - ang;
  if (cr > 0) ang = -ang;
  return ang;
}

// Turns the backward direction at b's point counterclockwise by `angle` and goes `distance` along
// it. With a at (0,0), b at (10,0) and distance 2, the angle pi/2 gives (10,-2) and pi gives
// (12,0). Both results stay kFar when no direction exists.
void PolarPointAtElementEnd(const BCntElement* a, const BCntElement* b, double distance,
                            double angle, double* x, double* y) {
  *x = kFar;
  *y = kFar;
  double dx, dy;
  if (!b || !BackwardDirection(a, b, &dx, &dy)) return;
  double th = std::atan2(dy, dx);
  *x = b->x + distance * std::cos(th + angle);
  *y = b->y + distance * std::sin(th + angle);
}

void CornerRayPoint(const BCntElement* a, const BCntElement* b, double distance, double angle,
                    double* x, double* y) {
  PolarPointAtElementEnd(a, b, distance, angle, x, y);
}

// ---- distances between two elements ----

void LinesDistanceEx(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                     double b2x, double b2y, double* posA, double* posB, double* dist) {
  const double tn = T().tolNinth;
  double LA = Dist(a1x, a1y, a2x, a2y), LB = Dist(b1x, b1y, b2x, b2y);
  if (LA < tn && LB < tn) {
    *dist = Dist(a1x, a1y, b1x, b1y);
    *posA = *posB = 0.0;
    return;
  }
  if (LA < tn) {
    *posA = 0.0;
    PointLineNearest(a1x, a1y, b1x, b1y, b2x, b2y, posB, dist);
    return;
  }
  if (LB < tn) {
    *posB = 0.0;
    PointLineNearest(b1x, b1y, a1x, a1y, a2x, a2y, posA, dist);
    return;
  }
  // From here on, B is described in A's frame: u runs along A from a1, v is the signed offset from
  // A's line.
  double dx = (a2x - a1x) / LA, dy = (a2y - a1y) / LA;
  double u1 = Dot(b1x - a1x, b1y - a1y, dx, dy), v1 = (b1y - a1y) * dx - (b1x - a1x) * dy;
  double u2 = Dot(b2x - a1x, b2y - a1y, dx, dy), v2 = (b2y - a1y) * dx - (b2x - a1x) * dy;
  // S is the end of B with the smaller u, L the other. posS and posL keep their positions as
  // measured from b1, so the swap does not show in the results.
  bool sIsB1 = u1 <= u2;
  double uS = sIsB1 ? u1 : u2, vS = sIsB1 ? v1 : v2, uL = sIsB1 ? u2 : u1, vL = sIsB1 ? v2 : v1;
  double Sx = sIsB1 ? b1x : b2x, Sy = sIsB1 ? b1y : b2y;
  double Lx = sIsB1 ? b2x : b1x, Ly = sIsB1 ? b2y : b1y;
  double posS = sIsB1 ? 0.0 : LB, posL = sIsB1 ? LB : 0.0;
  auto fromA1 = [&] {
    *posA = 0.0;
    PointLineNearest(a1x, a1y, b1x, b1y, b2x, b2y, posB, dist);
  };
  auto fromA2 = [&] {
    *posA = LA;
    PointLineNearest(a2x, a2y, b1x, b1y, b2x, b2y, posB, dist);
  };
  // B runs parallel to A. If it lies wholly before a1 or beyond a2, the gap runs between two ends;
  // otherwise it is the offset itself. This case must come first, as x0 below divides by vL - vS.
  if (std::fabs(vS - vL) < tn) {
    *dist = std::fabs(vS);
    if (uL < 0) {
      *dist = Len(uL, vL);
      *posA = 0.0;
      *posB = posL;
    } else if (uS > LA) {
      *posA = LA;
      *dist = Len(uS - LA, vS);
      *posB = posS;
    } else {
      *posA = uS;
      *posB = posS;
    }
    return;
  }
  // B stands at a right angle to A, so one u serves for all its points and only v decides what is
  // nearest.
  if (std::fabs(uS - uL) < tn) {
    if (uS < -tn) {
      fromA1();
    } else if (uS > LA + tn) {
      fromA2();
    } else {
      *posA = uS;
      if (vS * vL < 0) {
        *dist = 0.0;
        *posB = std::fabs(v1);
      } else if (std::fabs(vS) < std::fabs(vL)) {
        *dist = std::fabs(vS);
        *posB = posS;
      } else {
        *dist = std::fabs(vL);
        *posB = posL;
      }
    }
    return;
  }
  // Where B's line cuts A's line. With S at (0,2) and L at (4,-2), x0 = 0 - 4 * 2 / -4 = 2.
  double x0 = uS - (uL - uS) * vS / (vL - vS);
  if (vS * vL < 0) {
    if (-tn < x0 && x0 < LA + tn) {
      *dist = 0.0;
      *posA = x0;
      double fromS = Len(uS - x0, vS);
      *posB = sIsB1 ? fromS : LB - fromS;
    } else if (x0 <= LA) {
      fromA1();
    } else {
      fromA2();
    }
    return;
  }
  // B stays on one side of A's line, and L lies practically on that line.
  if (std::fabs(x0 - uL) < tn) {
    if (x0 < -tn) {
      fromA1();
    } else if (x0 > LA + tn) {
      fromA2();
    } else {
      *posA = x0;
      *dist = std::fabs(vL);
      *posB = posL;
    }
  } else if (uL > x0 + tn) {
    if (uS < -tn) {
      fromA1();
    } else {
      *posB = posS;
      PointLineNearest(Sx, Sy, a1x, a1y, a2x, a2y, posA, dist);
    }
  } else {
    if (uL > LA + tn) {
      fromA2();
    } else {
      *posB = posL;
      PointLineNearest(Lx, Ly, a1x, a1y, a2x, a2y, posA, dist);
    }
  }
}

void LinesDistance(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                   double b2x, double b2y, double* dist) {
  double pa, pb;
  LinesDistanceEx(a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y, &pa, &pb, dist);
}

namespace {

// The candidates come from the full circle; this keeps those that are on the arc's own stretch.
bool OnCircleWithinArc(double qx, double qy, double sx, double sy, const BCntElement* e) {
  return std::fabs(Dist(qx, qy, e->cx, e->cy) - e->radius) < T().tolNinth &&
         PointWithinArc(sx, sy, e, qx, qy);
}

}  // namespace

void LineArcDistanceEx(double a1x, double a1y, double a2x, double a2y, double sx, double sy,
                       const BCntElement* e, double* posLine, double* posArc, double* dist) {
  const double tn = T().tolNinth;
  double LA = Dist(a1x, a1y, a2x, a2y);
  if (LA < tn) {
    *posLine = 0.0;
    PointArcDistance(a1x, a1y, sx, sy, e, posArc, dist);
    return;
  }
  *dist = 0.0;
  double x1, y1, x2, y2;
  if (CrossLineArc(a1x, a1y, a2x, a2y, sx, sy, e, &x1, &y1, &x2, &y2) > 0) {
    *posLine = Dist(x1, y1, a1x, a1y);
    *posArc = ArcLengthBetween(sx, sy, x1, y1, e);
    return;
  }
  double arcLen = ArcLengthBetween(sx, sy, e->x, e->y, e);
  *posLine = LA;
  // Replaces the 0 set for the crossing case. This must happen before the first `take`, since no
  // candidate could be smaller than 0.
  PointArcDistance(a2x, a2y, sx, sy, e, posArc, dist);
  auto take = [&](double pl, double pa, double d) {
    if (d < *dist) {
      *dist = d;
      *posLine = pl;
      *posArc = pa;
    }
  };
  double p, d;
  PointArcDistance(a1x, a1y, sx, sy, e, &p, &d);
  take(0.0, p, d);
  PointLineNearest(sx, sy, a1x, a1y, a2x, a2y, &p, &d);
  take(p, 0.0, d);
  PointLineNearest(e->x, e->y, a1x, a1y, a2x, a2y, &p, &d);
  take(p, arcLen, d);
  auto circlePoint = [&](double qx, double qy) {
    if (!OnCircleWithinArc(qx, qy, sx, sy, e)) return;
    double pl, dd;
    PointLineNearest(qx, qy, a1x, a1y, a2x, a2y, &pl, &dd);
    // The arc length is worked out only for a candidate that improves the result.
    if (dd < *dist) take(pl, ArcLengthBetween(sx, sy, qx, qy, e), dd);
  };
  const double r = e->radius, cx = e->cx, cy = e->cy;
  // Unit normal of the segment. The circle's tangent is parallel to the segment at centre ± r
  // times this normal. For a segment on y = 0, centre (5,8) and r = 3, the points are (5,11) and
  // (5,5), and the latter gives 5.
  double nx = -(a2y - a1y) / LA, ny = (a2x - a1x) / LA;
  circlePoint(cx + r * nx, cy + r * ny);
  circlePoint(cx - r * nx, cy - r * ny);
  for (int k = 0; k < 2; ++k) {
    double ax = k == 0 ? a2x : a1x, ay = k == 0 ? a2y : a1y;
    double wx = cx - ax, wy = cy - ay, w = Len(wx, wy);
    if (w > tn) {
      // The two points where the line from this end through the centre meets the circle, at w - r
      // and w + r from the end. For w = 5 and r = 2 these are 3 and 7.
      circlePoint(ax + (w - r) * wx / w, ay + (w - r) * wy / w);
      circlePoint(ax + (w + r) * wx / w, ay + (w + r) * wy / w);
    }
  }
}

void LineArcDistance(double a1x, double a1y, double a2x, double a2y, double sx, double sy,
                     const BCntElement* e, double* dist) {
  double pl, pa;
  LineArcDistanceEx(a1x, a1y, a2x, a2y, sx, sy, e, &pl, &pa, dist);
}

void ArcsDistanceEx(double s1x, double s1y, const BCntElement* e1, double s2x, double s2y,
                    const BCntElement* e2, double* pos1, double* pos2, double* dist) {
  const double tn = T().tolNinth;
  *dist = 0.0;
  double x1, y1, x2, y2;
  if (CrossArcArc(s1x, s1y, e1, s2x, s2y, e2, &x1, &y1, &x2, &y2) > 0) {
    *pos1 = ArcLengthBetween(s1x, s1y, x1, y1, e1);
    *pos2 = ArcLengthBetween(s2x, s2y, x1, y1, e2);
    return;
  }
  double len1 = ArcLengthBetween(s1x, s1y, e1->x, e1->y, e1);
  double len2 = ArcLengthBetween(s2x, s2y, e2->x, e2->y, e2);
  *pos1 = 0.0;
  // The first candidate sets dist outright; later ones replace it only if strictly smaller, so
  // ties keep the earlier pair.
  PointArcDistance(s1x, s1y, s2x, s2y, e2, pos2, dist);
  auto take = [&](double p1, double p2, double d) {
    if (d < *dist) {
      *dist = d;
      *pos1 = p1;
      *pos2 = p2;
    }
  };
  double p, d;
  PointArcDistance(e1->x, e1->y, s2x, s2y, e2, &p, &d);
  take(len1, p, d);
  PointArcDistance(s2x, s2y, s1x, s1y, e1, &p, &d);
  take(p, 0.0, d);
  PointArcDistance(e2->x, e2->y, s1x, s1y, e1, &p, &d);
  take(p, len2, d);
  auto onCircle1 = [&](double qx, double qy) {
    if (!OnCircleWithinArc(qx, qy, s1x, s1y, e1)) return;
    double pp, dd;
    PointArcDistance(qx, qy, s2x, s2y, e2, &pp, &dd);
    if (dd < *dist) take(ArcLengthBetween(s1x, s1y, qx, qy, e1), pp, dd);
  };
  auto onCircle2 = [&](double qx, double qy) {
    if (!OnCircleWithinArc(qx, qy, s2x, s2y, e2)) return;
    double pp, dd;
    PointArcDistance(qx, qy, s1x, s1y, e1, &pp, &dd);
    if (dd < *dist) take(pp, ArcLengthBetween(s2x, s2y, qx, qy, e2), dd);
  };
  const double c1x = e1->cx, c1y = e1->cy, r1 = e1->radius;
  const double c2x = e2->cx, c2y = e2->cy, r2 = e2->radius;
  double D = Dist(c1x, c1y, c2x, c2y);
  // On the line of centres both circles run at right angles to it, so a gap between inner points
  // of the arcs shows up there. Centres (0,0) and (10,0) with radii 2 and 3 give (2,0) and (7,0),
  // 5 apart. Concentric circles have no such line and rely on the other candidates.
  if (D >= tn) {
    double ux = (c2x - c1x) / D, uy = (c2y - c1y) / D;
    onCircle1(c1x - r1 * ux, c1y - r1 * uy);
    onCircle1(c1x + r1 * ux, c1y + r1 * uy);
    onCircle2(c2x - r2 * ux, c2y - r2 * uy);
    onCircle2(c2x + r2 * ux, c2y + r2 * uy);
  }
  // Tests both points where the line through an arc's end and the other circle's centre meets that
  // circle. An end at the centre gives no direction and is skipped.
  auto radial = [&](double px, double py, double cx, double cy, double r, bool circle1) {
    double w = Dist(px, py, cx, cy);
    if (w <= tn) return;
    double ux = (px - cx) / w, uy = (py - cy) / w;
    if (circle1) {
      onCircle1(cx + r * ux, cy + r * uy);
      onCircle1(cx - r * ux, cy - r * uy);
    } else {
      onCircle2(cx + r * ux, cy + r * uy);
      onCircle2(cx - r * ux, cy - r * uy);
    }
  };
  radial(s2x, s2y, c1x, c1y, r1, true);
  radial(e2->x, e2->y, c1x, c1y, r1, true);
  radial(s1x, s1y, c2x, c2y, r2, false);
  radial(e1->x, e1->y, c2x, c2y, r2, false);
}

void ArcsDistance(double s1x, double s1y, const BCntElement* e1, double s2x, double s2y,
                  const BCntElement* e2, double* dist) {
  double p1, p2;
  ArcsDistanceEx(s1x, s1y, e1, s2x, s2y, e2, &p1, &p2, dist);
}

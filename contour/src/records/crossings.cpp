#include "crossings.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "arc_crossings.h"
#include "contour/primitives.h"
#include "geom_util.h"
#include "primitives_internal.h"

using namespace cgeom;

namespace {

// CrossLines with the first segment's length L1 = Dist(a, b) given.
__attribute__((always_inline)) inline int CrossLinesOfLength(double L1, double ax, double ay,
                                                             double bx, double by, double cx,
                                                             double cy, double dx, double dy,
                                                             double* x1, double* y1, double* x2,
                                                             double* y2) {
  const double tn = T().tolNinth;
  // The second length is read only where a segment is shorter than tn.
  const bool short2 = DistBelow(cx, cy, dx, dy, tn);
  if (L1 < tn && short2) {
    if (Dist(ax, ay, cx, cy) < tn) {
      *x1 = ax;
      *y1 = ay;
      return 1;
    }
    return 0;
  }
  if (L1 < tn || short2) {
    // The short segment counts as its start point Q on the other one.
    double qx = L1 < tn ? ax : cx, qy = L1 < tn ? ay : cy;
    double p0x = L1 < tn ? cx : ax, p0y = L1 < tn ? cy : ay;
    double px1 = L1 < tn ? dx : bx, py1 = L1 < tn ? dy : by;
    double L = L1 < tn ? Dist(cx, cy, dx, dy) : L1;
    double vx = (px1 - p0x) / L, vy = (py1 - p0y) / L;
    double c = Cross(vx, vy, qx - p0x, qy - p0y), t = Dot(vx, vy, qx - p0x, qy - p0y);
    if (std::fabs(c) <= tn && -tn <= t && t <= L + tn) {
      *x1 = qx;
      *y1 = qy;
      return 1;
    }
    return 0;
  }
  double ux = (bx - ax) / L1, uy = (by - ay) / L1;
  double tC = Dot(ux, uy, cx - ax, cy - ay), sC = Cross(ux, uy, cx - ax, cy - ay);
  double tD = Dot(ux, uy, dx - ax, dy - ay), sD = Cross(ux, uy, dx - ax, dy - ay);
  if (Min(sC, sD) > tn || Max(sC, sD) < -tn || Max(tC, tD) < -tn || Min(tC, tD) > L1 - tn)
    return 0;
  if (std::fabs(sC - sD) >= tn) {
    double t = tC - sC * (tC - tD) / (sC - sD);
    if (-tn < t && t < L1 + tn) {
      *x1 = ax + t * ux;
      *y1 = ay + t * uy;
      return 1;
    }
    return 0;
  }
  double lo = Min(tC, tD), hi = Max(tC, tD);
  if (hi - lo < tn) {
    *x1 = cx;
    *y1 = cy;
    return 1;
  }
  hi = Min(hi, L1);
  lo = Max(lo, 0.0);
  if (std::fabs(lo - hi) < tn) {
    *x1 = ax + lo * ux;
    *y1 = ay + lo * uy;
    return 1;
  }
  *x1 = ax + lo * ux;
  *y1 = ay + lo * uy;
  *x2 = ax + hi * ux;
  *y2 = ay + hi * uy;
  return 3;
}

}  // namespace

int CrossLines(double ax, double ay, double bx, double by, double cx, double cy, double dx,
               double dy, double* x1, double* y1, double* x2, double* y2) {
  return CrossLinesOfLength(Dist(ax, ay, bx, by), ax, ay, bx, by, cx, cy, dx, dy, x1, y1, x2,
                            y2);
}

int CrossLinesMeasured(double measured, double ax, double ay, double bx, double by, double cx,
                       double cy, double dx, double dy, double* x1, double* y1, double* x2,
                       double* y2) {
  return CrossLinesOfLength(measured, ax, ay, bx, by, cx, cy, dx, dy, x1, y1, x2, y2);
}

namespace {

bool OnSegment(double px, double py, double ax, double ay, double ux, double uy, double L,
               double band, double reach) {
  return std::fabs(Cross(ux, uy, px - ax, py - ay)) < band &&
         -reach < Dot(ux, uy, px - ax, py - ay) && Dot(ux, uy, px - ax, py - ay) < L + reach;
}

bool OnArc(double px, double py, double sx, double sy, const BCntElement* arc) {
  return PointWithinArc(sx, sy, arc, px, py) &&
         std::fabs(Dist(px, py, arc->cx, arc->cy) - arc->radius) < T().tolThird;
}

// The point where a line touching the circle meets it: the foot of the
// centre on the line, moved onto the circle when it lies within a fifth of
// the third of it.
void TouchingFoot(double ax, double ay, double ux, double uy, double t, const BCntElement* arc,
                  double* x, double* y) {
  const double tt = T().tolThird, ccx = arc->cx, ccy = arc->cy, r = arc->radius;
  double fx = ax + t * ux, fy = ay + t * uy;
  double dF = Dist(fx, fy, ccx, ccy);
  if (std::fabs(dF - r) < 0.2 * tt && r > 0) {
    fx = fx + (fx - ccx) * (r - dF) / r;
    fy = fy + (fy - ccy) * (r - dF) / r;
  }
  *x = fx;
  *y = fy;
}

void Both(double px, double py, double* x1, double* y1, double* x2, double* y2) {
  *x1 = *x2 = px;
  *y1 = *y2 = py;
}

}  // namespace

int CrossLineArc(double ax, double ay, double bx, double by, double sx, double sy,
                 const BCntElement* arc, double* x1, double* y1, double* x2, double* y2) {
  const double tn = T().tolNinth, tt = T().tolThird;
  const double ccx = arc->cx, ccy = arc->cy, r = arc->radius;
  double L = Dist(ax, ay, bx, by);
  if (L <= tn) {
    *x1 = ax;
    *y1 = ay;
    return std::fabs(Dist(ax, ay, ccx, ccy) - r) < tn && PointWithinArc(sx, sy, arc, ax, ay) ? 1
                                                                                           : 0;
  }
  double ux = (bx - ax) / L, uy = (by - ay) / L;
  double c = Cross(ux, uy, ccx - ax, ccy - ay), t = Dot(ux, uy, ccx - ax, ccy - ay);
  if (std::fabs(c) > r + tt) return 0;
  // The first end point (in the order given) that lies on the other element
  // is reported as a single crossing; `seg` tests against the segment.
  struct End {
    double x, y;
    bool seg;
  };
  auto FirstEndOnOther = [&](std::initializer_list<End> ends, double band) {
    for (const End& p : ends) {
      bool on = p.seg ? OnSegment(p.x, p.y, ax, ay, ux, uy, L, band, tt) : OnArc(p.x, p.y, sx, sy, arc);
      if (on) {
        Both(p.x, p.y, x1, y1, x2, y2);
        return 1;
      }
    }
    return 0;
  };
  if (r - std::fabs(c) <= tt) {
    double fx, fy;
    TouchingFoot(ax, ay, ux, uy, t, arc, &fx, &fy);
    Both(fx, fy, x1, y1, x2, y2);
    if (-tt < t && t < L + tt && PointWithinArc(sx, sy, arc, fx, fy)) return 2;
    // Touching outside the segment or the sweep: an end point on the other.
    return FirstEndOnOther({{sx, sy, true}, {arc->x, arc->y, true}, {ax, ay, false}, {bx, by, false}},
                           T().tolAccuracy);
  }
  double h = std::sqrt(r * r - c * c);
  double t1 = t - h, t2 = t + h;
  double X1x = ax + t1 * ux, X1y = ay + t1 * uy, X2x = ax + t2 * ux, X2y = ay + t2 * uy;
  auto onto = [&](double& px, double& py) {
    double d = Dist(px, py, ccx, ccy);
    if (std::fabs(d - r) > tn) {
      px = px + (px - ccx) * (r - d) / r;
      py = py + (py - ccy) * (r - d) / r;
    }
  };
  onto(X1x, X1y);
  onto(X2x, X2y);
  *x1 = X1x;
  *y1 = X1y;
  *x2 = X2x;
  *y2 = X2y;
  // Both points lie on the circle now.
  bool k1 = -tn <= t1 && t1 <= L + tn &&
            PointOnCircleWithinArcBetween(sx, sy, arc->x, arc->y, arc, X1x, X1y);
  bool k2 = -tn <= t2 && t2 <= L + tn &&
            PointOnCircleWithinArcBetween(sx, sy, arc->x, arc->y, arc, X2x, X2y);
  if (k1 && k2) return 2;  // t1 < t2: the point nearer A is first
  if (k1) return 1;
  if (k2) {
    *x1 = X2x;
    *y1 = X2y;
    return 1;
  }
  return FirstEndOnOther({{ax, ay, false}, {bx, by, false}, {sx, sy, true}, {arc->x, arc->y, true}},
                         tt);
}

namespace {

// The steps of CrossLineArc for the segment a-b against the arc's circle up
// to its choice of case, with the same expressions, so every value is the
// one it computes. `measured` is the segment's length when known (>= 0).
struct LineOnCircle {
  enum Case { kTiny, kApart, kCuts, kTouches } kind;
  double L, ux, uy, t;
};

LineOnCircle LineAgainstCircle(double ax, double ay, double bx, double by, const BCntElement* arc,
                               double measured, double* length) {
  const double tn = T().tolNinth, tt = T().tolThird;
  const double ccx = arc->cx, ccy = arc->cy, r = arc->radius;
  LineOnCircle o{LineOnCircle::kTiny, measured >= 0 ? measured : Dist(ax, ay, bx, by), 0, 0, 0};
  if (length) *length = o.L;
  if (o.L <= tn) return o;
  o.ux = (bx - ax) / o.L;
  o.uy = (by - ay) / o.L;
  const double c = Cross(o.ux, o.uy, ccx - ax, ccy - ay);
  o.t = Dot(o.ux, o.uy, ccx - ax, ccy - ay);
  if (std::fabs(c) > r + tt) o.kind = LineOnCircle::kApart;  // no point at all
  else if (r - std::fabs(c) > tt) o.kind = LineOnCircle::kCuts;  // two points
  else o.kind = LineOnCircle::kTouches;
  return o;
}

}  // namespace

bool LineMeetsArcOnlyAtJoin(double ax, double ay, double bx, double by,
                            const BCntElement* arc, double within, double* length,
                            double measured) {
  const double tt = T().tolThird, r = arc->radius;
  const LineOnCircle o = LineAgainstCircle(ax, ay, bx, by, arc, measured, length);
  if (o.kind == LineOnCircle::kApart) return true;
  // A tiny segment, or a line cutting the circle at two points: either point
  // may be a second crossing.
  if (o.kind != LineOnCircle::kTouches) return false;
  const double L = o.L, ux = o.ux, uy = o.uy, t = o.t;
  // The line touches the circle: the crossing reported is the touching
  // point, or else the first end point lying on the other element, which is
  // the join itself (the arc's start on the segment) when it lies there. The
  // touching point is the foot of the centre moved onto the circle by at
  // most a fifth of the third times dF / r, below a quarter of the third for
  // r >= tt: a foot nearer than `within` less that quarter (with a margin for
  // rounding the squares) keeps it within, without a root. Arcs smaller than
  // the third are left to the full crossing.
  const double reach = within - 0.25 * tt;
  if (reach <= 0 || r < tt) return false;
  const double dx = ax + t * ux - bx, dy = ay + t * uy - by;
  return dx * dx + dy * dy < 0.98 * reach * reach &&
         OnSegment(bx, by, ax, ay, ux, uy, L, T().tolAccuracy, tt);
}

bool LinesMeetOnlyAtJoin(double ax, double ay, double bx, double by, double cx, double cy,
                         double within, double* length) {
  // The steps of CrossLines(a, b, b, c) up to its choice of case, with the
  // same expressions, so every value below is the one it computes.
  const double tn = T().tolNinth;
  const double L1 = Dist(ax, ay, bx, by);
  *length = L1;
  if (L1 < tn) return false;
  // The second segment is no shorter than the ninth: its length is at least
  // its larger coordinate difference.
  if (!(std::fabs(cx - bx) >= tn || std::fabs(cy - by) >= tn)) return false;
  const double ux = (bx - ax) / L1, uy = (by - ay) / L1;
  const double tC = Dot(ux, uy, bx - ax, by - ay), sC = Cross(ux, uy, bx - ax, by - ay);
  const double tD = Dot(ux, uy, cx - ax, cy - ay), sD = Cross(ux, uy, cx - ax, cy - ay);
  // Without a NaN, the tests of the least and greatest of two values
  // (fmin, fmax there) read as tests of both.
  if (!(sC == sC && sD == sD && tC == tC && tD == tD)) return false;
  if ((sC > tn && sD > tn) || (sC < -tn && sD < -tn) || (tC < -tn && tD < -tn) ||
      (tC > L1 - tn && tD > L1 - tn))
    return true;  // no point at all
  // Nearly one line: the second may run back over the first.
  if (!(std::fabs(sC - sD) >= tn)) return false;
  const double t = tC - sC * (tC - tD) / (sC - sD);
  if (!(-tn < t && t < L1 + tn)) return true;
  const double dx = ax + t * ux - bx, dy = ay + t * uy - by;
  return dx * dx + dy * dy < 0.98 * within * within;
}

bool LinesRunOnPastJoin(double ax, double ay, double bx, double by, double cx, double cy) {
  // CrossLines(a, b, b, c) takes neither segment as short: a coordinate
  // difference of twice the ninth keeps the first's root above the ninth,
  // one of the ninth makes its test of the second's shortness fail at once.
  const double tn = T().tolNinth;
  const double dx = bx - ax, dy = by - ay, fx = cx - bx, fy = cy - by;
  if (!(std::fabs(dx) >= 2 * tn || std::fabs(dy) >= 2 * tn)) return false;
  if (!(std::fabs(fx) >= tn || std::fabs(fy) >= tn)) return false;
  // It then finds no point where both ends of the second segment lie along
  // the first's direction u beyond the first's length L less the ninth:
  // b at L, and c at L + u.(c - b), which a turn of at most a right angle
  // keeps at L or beyond. Every rounding on the way (the differences, the
  // root, the direction, the products and sums of each position and of the
  // test's own dot product) is a unit in the last place of a segment's
  // length or of c - a, under 12 of them in all beside the two segments'
  // coordinate differences: a ninth above 1e-14 of their sum holds them. A
  // NaN or an infinite difference fails a test.
  const double size = std::fabs(dx) + std::fabs(dy) + std::fabs(fx) + std::fabs(fy);
  if (!(1e-14 * size < tn)) return false;
  return Dot(dx, dy, fx, fy) >= 0;
}

bool ArcMeetsLineOnlyAtJoin(double sx, double sy, const BCntElement* arc, double bx, double by,
                            double within, double* length, double measured) {
  // CrossLineArc(join, b, s, arc) runs the steps of LineAgainstCircle on
  // the segment from the join.
  const double tt = T().tolThird, r = arc->radius;
  const double ax = arc->x, ay = arc->y;
  const LineOnCircle o = LineAgainstCircle(ax, ay, bx, by, arc, measured, length);
  if (o.kind == LineOnCircle::kApart) return true;
  if (o.kind != LineOnCircle::kTouches) return false;
  const double L = o.L, ux = o.ux, uy = o.uy, t = o.t;
  // The line touches the circle: the crossing reported is the touching
  // point, or else the first end point lying on the other element: the
  // arc's start when it lies on the segment, otherwise the join (the
  // segment's own start). The touching point is bounded as in
  // LineMeetsArcOnlyAtJoin.
  if (OnSegment(sx, sy, ax, ay, ux, uy, L, T().tolAccuracy, tt)) return false;
  const double reach = within - 0.25 * tt;
  if (reach <= 0 || r < tt) return false;
  const double dx = ax + t * ux - ax, dy = ay + t * uy - ay;
  return dx * dx + dy * dy < 0.98 * reach * reach;
}

namespace {

// Overlap of two arcs on one circle; (ps, pe) are arc 2's ends taken in
// arc 1's running sense.
int SameCircleOverlap(double s1x, double s1y, const BCntElement* a1, double psx, double psy,
                      double pex, double pey, double s2x, double s2y, const BCntElement* a2,
                      double* x1, double* y1, double* x2, double* y2) {
  const double ta = T().tolAccuracy;
  const double r1 = a1->radius;
  auto len = [&](double px, double py) {
    return CircleArcLength(s1x, s1y, px, py, a1->cx, a1->cy, r1, a1->arcDir);
  };
  double A1 = len(a1->x, a1->y);
  double a = len(psx, psy);
  if (PointWithinArc(s2x, s2y, a2, s1x, s1y)) a -= 2 * kPi * r1;
  if (a > A1 + ta) return 0;
  if (std::fabs(A1 - a) < ta) {
    *x1 = a1->x;
    *y1 = a1->y;
    return 1;
  }
  if (a <= ta) {
    *x1 = s1x;
    *y1 = s1y;
  } else {
    *x1 = psx;
    *y1 = psy;
  }
  double b = len(pex, pey);
  if (b <= A1) {
    *x2 = pex;
    *y2 = pey;
  } else {
    *x2 = a1->x;
    *y2 = a1->y;
  }
  return Dist(*x1, *y1, *x2, *y2) < ta ? 1 : 3;
}

// Whether the circles of two arcs cross at an angle, from their centres and
// radii alone (the radii taken positive), and where: the steps of CrossArcArc
// once neither arc is shorter than the accuracy, each the same expression,
// up to the tests of the points against the arcs.
bool MeetAtAngle(double c1x, double c1y, double R1, double c2x, double c2y, double R2,
                 CircleMeeting* m) {
  const double tn = T().tolNinth, tt = T().tolThird, ta = T().tolAccuracy;
  double D = Dist(c1x, c1y, c2x, c2y);
  if (D <= tn || D > R1 + R2 + tt || D < std::fabs(R1 - R2) - tt) return false;
  double ux = (c2x - c1x) / D, uy = (c2y - c1y) / D;
  double a = (D * D - R2 * R2 + R1 * R1) * 0.5 / D;
  if (std::fabs(D - R1 - R2) < ta || D - std::fabs(R1 - R2) < ta) return false;
  double h2 = R1 * R1 - a * a;
  double h = h2 > 0 ? std::sqrt(h2) : 0.0;
  *m = {ux, uy, c1x + a * ux - h * uy, c1y + a * uy + h * ux, c1x + a * ux + h * uy,
        c1y + a * uy - h * ux};
  return true;
}

// The crossings of two arcs on touching circles (the line of centres along
// (ux, uy), one circle inside the other when `inside`): end points lying on
// the other arc decide first, else the point where the circles touch.
int TouchingArcsCross(double s1x, double s1y, const BCntElement* arc1, double s2x, double s2y,
                      const BCntElement* arc2, double ux, double uy, bool inside, double* x1,
                      double* y1, double* x2, double* y2) {
  const double tn = T().tolNinth, tt = T().tolThird, ta = T().tolAccuracy;
  const double e1x = arc1->x, e1y = arc1->y, e2x = arc2->x, e2y = arc2->y;
  const double c1x = arc1->cx, c1y = arc1->cy;
  const double R1 = std::fabs(arc1->radius), R2 = std::fabs(arc2->radius);
  auto on = [&](double px, double py, double sx, double sy, const BCntElement* arc) {
    return std::fabs(Dist(px, py, arc->cx, arc->cy) - std::fabs(arc->radius)) < tt &&
           PointWithinArc(sx, sy, arc, px, py);
  };
  bool f1 = on(s2x, s2y, s1x, s1y, arc1), f2 = on(e2x, e2y, s1x, s1y, arc1);
  bool f4 = on(s1x, s1y, s2x, s2y, arc2), f8 = on(e1x, e1y, s2x, s2y, arc2);
  if (f4 && f8) {
    *x1 = s1x; *y1 = s1y; *x2 = e1x; *y2 = e1y;
    return 2;
  }
  if (f1 && f2) {
    *x1 = e2x; *y1 = e2y; *x2 = s2x; *y2 = s2y;
    return 2;
  }
  if (f4 && (f1 || f2)) {
    *x1 = s1x; *y1 = s1y;
    *x2 = f1 ? s2x : e2x;
    *y2 = f1 ? s2y : e2y;
    return Dist(*x1, *y1, *x2, *y2) >= T().tolFar ? 2 : 1;
  }
  if (f8 && (f1 || f2)) {
    *x1 = f1 ? s2x : e2x;
    *y1 = f1 ? s2y : e2y;
    *x2 = e1x; *y2 = e1y;
    return Dist(*x1, *y1, *x2, *y2) >= T().tolFar ? 2 : 1;
  }
  int flags = int(f1) + int(f2) + int(f4) + int(f8);
  if (flags == 1) {
    double px = f1 ? s2x : f2 ? e2x : f4 ? s1x : e1x;
    double py = f1 ? s2y : f2 ? e2y : f4 ? s1y : e1y;
    Both(px, py, x1, y1, x2, y2);
    return 1;
  }
  double dx = ux, dy = uy;
  if (inside && R1 < R2) {
    dx = -dx;
    dy = -dy;
  }
  double tx = c1x + R1 * dx, ty = c1y + R1 * dy;
  *x1 = tx;
  *y1 = ty;
  auto counts = [&](double sx, double sy, const BCntElement* arc) {
    if (std::fabs(Dist(tx, ty, arc->cx, arc->cy) - arc->radius) < tn &&
        PointWithinArc(sx, sy, arc, tx, ty))
      return true;
    return Dist(tx, ty, sx, sy) < ta || Dist(tx, ty, arc->x, arc->y) < ta;
  };
  return counts(s1x, s1y, arc1) && counts(s2x, s2y, arc2) ? 1 : 0;
}


}  // namespace

int CrossArcArc(double s1x, double s1y, const BCntElement* arc1, double s2x, double s2y,
                const BCntElement* arc2, double* x1, double* y1, double* x2, double* y2) {
  const double tn = T().tolNinth, tt = T().tolThird, ta = T().tolAccuracy;
  const double e1x = arc1->x, e1y = arc1->y, e2x = arc2->x, e2y = arc2->y;
  const double c1x = arc1->cx, c1y = arc1->cy, c2x = arc2->cx, c2y = arc2->cy;
  // Whether either arc is shorter than the accuracy: most are not, which
  // their ends' coordinates show without a root.
  const bool short1 = DistBelow(s1x, s1y, e1x, e1y, ta);
  const bool short2 = DistBelow(s2x, s2y, e2x, e2y, ta);
  if (short1 && short2) {
    if (Dist(s1x, s1y, s2x, s2y) <= ta) {
      Both(s1x, s1y, x1, y1, x2, y2);
      return 1;
    }
    return 0;
  }
  if (short1) {
    if (std::fabs(Dist(s1x, s1y, c2x, c2y) - arc2->radius) < tn &&
        PointWithinArc(s2x, s2y, arc2, s1x, s1y)) {
      Both(s1x, s1y, x1, y1, x2, y2);
      return 1;
    }
    return 0;
  }
  if (short2) {
    if (std::fabs(Dist(s2x, s2y, c1x, c1y) - arc1->radius) < tn &&
        PointWithinArc(s1x, s1y, arc1, s2x, s2y)) {
      Both(s2x, s2y, x1, y1, x2, y2);
      return 1;
    }
    return 0;
  }
  double D = Dist(c1x, c1y, c2x, c2y);
  double R1 = std::fabs(arc1->radius), R2 = std::fabs(arc2->radius);
  if (D <= tn) {
    if (std::fabs(R1 - R2) > tn) return 0;
    bool same = arc1->arcDir == arc2->arcDir;
    double fsx = same ? s2x : e2x, fsy = same ? s2y : e2y;  // arc 2's start in arc 1's sense
    double fex = same ? e2x : s2x, fey = same ? e2y : s2y;
    if (Dist(s1x, s1y, fsx, fsy) < ta && Dist(e1x, e1y, fex, fey) < ta) {
      *x1 = s1x; *y1 = s1y; *x2 = e1x; *y2 = e1y;
      return 5;
    }
    if (Dist(s1x, s1y, fex, fey) < ta && Dist(e1x, e1y, fsx, fsy) < ta) {
      *x1 = s1x; *y1 = s1y; *x2 = e1x; *y2 = e1y;
      return 4;
    }
    return SameCircleOverlap(s1x, s1y, arc1, fsx, fsy, fex, fey, s2x, s2y, arc2, x1, y1, x2, y2);
  }
  if (D > R1 + R2 + tt || D < std::fabs(R1 - R2) - tt) return 0;
  double ux = (c2x - c1x) / D, uy = (c2y - c1y) / D;
  double a = (D * D - R2 * R2 + R1 * R1) * 0.5 / D;
  bool outside = std::fabs(D - R1 - R2) < ta;
  bool inside = D - std::fabs(R1 - R2) < ta;
  if (!outside && !inside) {
    double h2 = R1 * R1 - a * a;
    double h = h2 > 0 ? std::sqrt(h2) : 0.0;
    double X1x = c1x + a * ux - h * uy, X1y = c1y + a * uy + h * ux;
    double X2x = c1x + a * ux + h * uy, X2y = c1y + a * uy - h * ux;
    *x1 = X1x; *y1 = X1y; *x2 = X2x; *y2 = X2y;
    // The circles cross at an angle: both points lie on both circles.
    // Each point is tested as PointOnCircleWithinArcBetween tests it, the
    // test built here with the tolNinth held rather than read again.
    auto within = [tn](double sx, double sy, const BCntElement* arc, double px, double py) {
      return ArcStretchTest(sx, sy, arc->x, arc->y, arc, tn).Within(px, py) != 0;
    };
    bool k1 = within(s2x, s2y, arc2, X1x, X1y) && within(s1x, s1y, arc1, X1x, X1y);
    bool k2 = within(s2x, s2y, arc2, X2x, X2y) && within(s1x, s1y, arc1, X2x, X2y);
    if (!k2) return k1 ? 1 : 0;
    if (!k1) {
      *x1 = X2x;
      *y1 = X2y;
      return 1;
    }
    if (!(Cross(ux, uy, s1x - c1x, s1y - c1y) * arc1->arcDir > 0)) {
      *x1 = X2x; *y1 = X2y; *x2 = X1x; *y2 = X1y;
    }
    return 2;
  }
  return TouchingArcsCross(s1x, s1y, arc1, s2x, s2y, arc2, ux, uy, inside, x1, y1, x2, y2);
}

ArcCrossings::Told& ArcCrossings::TellingOf(const void* id) {
  Told& t = told_[(reinterpret_cast<std::uintptr_t>(id) >> 4) % kTold];
  if (t.id != id || t.meeting != meeting_) t = {id, meeting_, {-1, -1}};
  return t;
}

int ArcCrossings::Cross(double s1x, double s1y, const BCntElement* arc1, const void* id1,
                        double s2x, double s2y, const BCntElement* arc2, const void* id2,
                        double* x1, double* y1, double* x2, double* y2) {
  // Pairs whose circles differ from the last pair's are crossed as they
  // stand, their circles noted (most runs over circles drawn as many arcs
  // each meet new circles at every pair), and so are arcs shorter than the
  // accuracy. The same bits give the same meeting: its steps read nothing
  // else.
  const double R1 = std::fabs(arc1->radius), R2 = std::fabs(arc2->radius);
  const double circles[6] = {arc1->cx, arc1->cy, R1, arc2->cx, arc2->cy, R2};
  bool same = meeting_ != UINT32_MAX;
  for (int i = 0; i < 6; ++i) same = same && std::bit_cast<std::uint64_t>(circles[i]) == circles_[i];
  if (!same) {
    for (int i = 0; i < 6; ++i) circles_[i] = std::bit_cast<std::uint64_t>(circles[i]);
    kept_ = false;
    return CrossArcArc(s1x, s1y, arc1, s2x, s2y, arc2, x1, y1, x2, y2);
  }
  const double ta = T().tolAccuracy;
  if (DistBelow(s1x, s1y, arc1->x, arc1->y, ta) || DistBelow(s2x, s2y, arc2->x, arc2->y, ta))
    return CrossArcArc(s1x, s1y, arc1, s2x, s2y, arc2, x1, y1, x2, y2);
  if (!kept_) {
    atAngle_ = MeetAtAngle(circles[0], circles[1], R1, circles[3], circles[4], R2, &m_);
    ++meeting_;
    kept_ = true;
  }
  if (!atAngle_) return CrossArcArc(s1x, s1y, arc1, s2x, s2y, arc2, x1, y1, x2, y2);
  // Both points lie on both circles. Whether one lies within an arc reads
  // the arc, its start and the point alone: an arc's answer stands while the
  // meeting does. The points and their order as CrossArcArc gives them.
  auto within = [this](int i, double sx, double sy, const BCntElement* arc, const void* id) {
    Told& t = TellingOf(id);
    if (t.within[i] < 0)
      t.within[i] = PointOnCircleWithinArcBetween(sx, sy, arc->x, arc->y, arc,
                                                  i ? m_.X2x : m_.X1x, i ? m_.X2y : m_.X1y) != 0;
    return t.within[i] != 0;
  };
  *x1 = m_.X1x; *y1 = m_.X1y; *x2 = m_.X2x; *y2 = m_.X2y;
  bool k1 = within(0, s2x, s2y, arc2, id2) && within(0, s1x, s1y, arc1, id1);
  bool k2 = within(1, s2x, s2y, arc2, id2) && within(1, s1x, s1y, arc1, id1);
  if (!k2) return k1 ? 1 : 0;
  if (!k1) {
    *x1 = m_.X2x;
    *y1 = m_.X2y;
    return 1;
  }
  if (!(cgeom::Cross(m_.ux, m_.uy, s1x - arc1->cx, s1y - arc1->cy) * arc1->arcDir > 0)) {
    *x1 = m_.X2x; *y1 = m_.X2y; *x2 = m_.X1x; *y2 = m_.X1y;
  }
  return 2;
}


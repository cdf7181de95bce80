#pragma once
// Small vector helpers shared by the engine's sources (not installed).
#include <bit>
#include <cmath>
#include <cstdint>

#include "contour/primitives.h"
#include "contour/records.h"
#include "contour/tolerances.h"
#include "primitives_internal.h"

namespace cgeom {

inline double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }
inline double Dot(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }
// The length of (x, y); callers that only compare it with a tolerance use
// DistBelow / DistAtMost, which skip the root where a coordinate settles it.
inline double Len(double x, double y) { return std::hypot(x, y); }
inline double Dist(double ax, double ay, double bx, double by) { return Len(bx - ax, by - ay); }
// The length of (x, y) as the plain root of the squares: within a few
// units in the last place of Len, without the library's care for the ends
// of the range. A sum of squares between 1e-290 and 1e290 has neither
// overflowed nor lost more than 1e-33 of itself to a square rounded below
// the normal range; outside it (tiny or huge coordinates, a NaN) the
// library's distance answers. For bounds that keep a margin far above the
// last bits only, never for a length that is kept or compared exactly.
inline double RootOfSquares(double x, double y) {
  const double s = x * x + y * y;
  if (s > 1e-290 && s < 1e290) [[likely]] return std::sqrt(s);
  return std::hypot(x, y);
}
// How far (x, y) lies off the circle of radius r about (cx, cy), from the
// plain root (RootOfSquares), with in *slack a bound on its difference from
// |Dist(x, y, cx, cy) - r|: where it clears a tolerance by more than the
// slack, the library's distance lies on the same side of that tolerance, and
// a test that needs only the side takes no hypot. For input that is not
// finite the slack is infinite or NaN: nothing clears it.
inline double RoughOffCircle(double x, double y, double cx, double cy, double r, double* slack) {
  const double d = RootOfSquares(cx - x, cy - y);
  *slack = 1e-12 * (d + std::fabs(r));
  return std::fabs(d - r);
}
// Within half the tolerance in both coordinates, two points lie at most 0.71
// of it apart: the rounded root could not reach the tolerance, and the
// distance tests below need none (points that meet up to rounding, such as
// the ends of consecutive offset pieces).
inline bool WithinHalf(double fx, double fy, double tol) {
  return fx <= 0.5 * tol && fy <= 0.5 * tol;
}
// Dist(a, b) <= tol, without the root where the coordinates settle it: the
// distance is never below either coordinate difference.
inline bool DistAtMost(double ax, double ay, double bx, double by, double tol) {
  const double dx = bx - ax, dy = by - ay;
  const double fx = std::fabs(dx), fy = std::fabs(dy);
  if (fx > tol || fy > tol) return false;
  if (WithinHalf(fx, fy, tol)) return true;
  return std::hypot(dx, dy) <= tol;
}
// Dist(a, b) < tol, without the root where the coordinates settle it: the
// distance is never below either coordinate difference, and is 0 for the
// same point (the closing point of a closed chain).
inline bool DistBelow(double ax, double ay, double bx, double by, double tol) {
  const double dx = bx - ax, dy = by - ay;
  const double fx = std::fabs(dx), fy = std::fabs(dy);
  if (fx >= tol || fy >= tol) return false;
  if (dx == 0 && dy == 0) return 0 < tol;
  if (WithinHalf(fx, fy, tol)) return true;
  return std::hypot(dx, dy) < tol;
}
// Dist(a, b) > tol, without the root where the coordinates settle it: the
// test of a gap between pieces that nearly always meet. A difference beyond
// tol settles it only beside a number (the distance of a NaN and a finite
// difference is a NaN, which fails the test; that of a NaN and an infinity
// is infinite).
inline bool DistAbove(double ax, double ay, double bx, double by, double tol) {
  const double dx = bx - ax, dy = by - ay;
  const double fx = std::fabs(dx), fy = std::fabs(dy);
  if ((fx > tol && !std::isnan(fy)) || (fy > tol && !std::isnan(fx))) return true;
  if (WithinHalf(fx, fy, tol)) return false;
  return std::hypot(dx, dy) > tol;
}
// Dist(a, b) >= tol, without the root where the coordinates settle it (the
// test that a segment is not empty): as DistAbove, a difference at tol
// settles it only beside a number.
inline bool DistAtLeast(double ax, double ay, double bx, double by, double tol) {
  const double dx = bx - ax, dy = by - ay;
  const double fx = std::fabs(dx), fy = std::fabs(dy);
  if ((fx >= tol && !std::isnan(fy)) || (fy >= tol && !std::isnan(fx))) return true;
  if (WithinHalf(fx, fy, tol)) return false;
  return std::hypot(dx, dy) >= tol;
}
// Equal to the last bit: a zero's sign and a NaN's payload included, where
// == would take -0.0 for 0.0 and no NaN for itself. For values that decide
// whether a kept copy still holds exactly what it would be made with again.
inline bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
// std::fmin and std::fmax without the library call, with the library's
// answers: the smaller (larger) value, the first one where the two compare
// equal (-0.0 against 0.0 included), the number where one is a NaN.
inline double Min(double x, double y) { return x <= y ? x : (y == y ? y : x); }
inline double Max(double x, double y) { return x >= y ? x : (y == y ? y : x); }
// What Min and Max give where neither value is a NaN: the smaller (larger)
// value, the first one where the two compare equal (-0.0 against 0.0
// included); each is the processor's one min (max) instruction, where Min
// and Max take a few. Only for values a NoNaN test has passed.
inline double PlainMin(double x, double y) { return y < x ? y : x; }
inline double PlainMax(double x, double y) { return y > x ? y : x; }
// True when none of the values summed into `sum` is a NaN: one test for them
// all. A sum is a NaN for any NaN in it, and also for infinities of both
// signs, which then take the careful way too.
inline bool NoNaN(double sum) { return sum == sum; }
// Min and Max with the library's answers for every input, for callers whose
// every input must decide as the library decides: a NaN on either side goes
// to the library call (Min and Max make a signaling NaN meeting a number
// that number, where the library makes it a quiet NaN). Kept apart from Min
// and Max: the call would keep those out of the loops they are inlined in.
// Where the two compare equal they give the first, -0.0 against 0.0
// included. The library's call gives one of two such zeros by the order the
// compiler passes them in, which it may swap (it takes fmin and fmax as
// symmetric): only there the answers may differ, and then only in the sign
// of a zero, which no comparison sees.
inline double ExactMin(double x, double y) {
  return x <= y ? x : (y < x ? y : std::fmin(x, y));
}
inline double ExactMax(double x, double y) {
  return x >= y ? x : (y > x ? y : std::fmax(x, y));
}
inline const EngineTolerances& T() { return gEngineTol; }
// Whether the arc e turns from the point (px, py), its start (ArcTurnsFrom):
// inline where arcs place their points and where placed points are taken.
inline bool TurnsFrom(double px, double py, const BCntElement* e) {
  return !(e->radius < T().tolNinth || DistBelow(e->cx, e->cy, px, py, T().tolNinth));
}

// Whether ArcStretchTest(s, end, e) finds none of the four points of e's
// circle furthest along the axes within the arc from s to the end (a point
// of the circle), decided from the centre alone: where the test settles
// points by their sides at all, for each such point it reads the side of
// the chord's line (cross product c with the chord d), and these differ
// from the centre's by r dx or r dy. The centre lying on the side away from the arc by more than
// r max(|dx|, |dy|), with a margin past the test's band (2 tolNinth |d|,
// |d| at most |dx| + |dy|) and far past every rounding of either way of
// taking c (a few units in the last place of the coordinates' size times
// |d|), each point does as well, beyond the band: the test's sure answer
// for it is "not within". A short chord or a small radius (the test then
// takes its slow way), a centre on the arc's side (a half turn or more),
// a chord running near an axis and a NaN are left to the test. Most arcs of
// an offset are short corners with no such point, whose tests this saves.
__attribute__((always_inline)) inline bool NoAxisPointWithin(double sx, double sy, double ex,
                                                             double ey, const BCntElement* e) {
  const double tn = T().tolNinth, r = e->radius;
  const double dx = ex - sx, dy = ey - sy;
  const double fx = std::fabs(dx), fy = std::fabs(dy);
  if (!ArcStretchTest::SidesSettle(dx * dx + dy * dy, r, tn)) return false;
  const double c = dx * (e->cy - sy) - dy * (e->cx - sx);
  const double away = e->arcDir > 0 ? c : -c;
  const double size = std::fabs(e->cx) + std::fabs(e->cy) + std::fabs(sx) + std::fabs(sy) + r;
  return away - r * Max(fx, fy) > (fx + fy) * (2.01 * tn + 1e-12 * size);
}

// Whether (x, y) lies certainly within `tol` of the circle about (cx, cy)
// of radius r >= 0 without a root: |d^2 - r^2| = |d - r| (d + r) with d + r
// >= r, and half the band leaves room for the rounding of the squares and
// of the root, so that |Dist(x, y, cx, cy) - r| < tol holds as well.
inline bool SurelyOnCircleWithin(double x, double y, double cx, double cy, double r,
                                 double tol) {
  const double dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
  return std::fabs(d2 - r * r) < 0.5 * tol * r - 1e-15 * (d2 + r * r);
}
// SurelyOnCircleWithin tolTiny.
inline bool SurelyOnCircle(double x, double y, double cx, double cy, double r) {
  return SurelyOnCircleWithin(x, y, cx, cy, r, T().tolTiny);
}

// ArcCentreFits, open to inlining in the refit and the normalization test.
inline bool CentreFits(double sx, double sy, const BCntElement* e) {
  const double r = e->radius;
  // The common case, both ends on the circle, needs no roots.
  if (r > 0 && SurelyOnCircle(sx, sy, e->cx, e->cy, r) &&
      SurelyOnCircle(e->x, e->y, e->cx, e->cy, r))
    return true;
  double d1 = Dist(sx, sy, e->cx, e->cy), d2 = Dist(e->x, e->y, e->cx, e->cy);
  return (std::fabs(d1 - r) < T().tolTiny && std::fabs(d2 - r) < T().tolTiny) ||
         Dist(sx, sy, e->x, e->y) < T().tolNinth;
}

// The chord of the arc e from (qx, qy) to its end (ex, ey), for telling
// where ArcLengthBetween, measuring from (qx, qy) along e's direction, puts
// points of e's circle against the end without working their lengths out.
// Clear() where the end lies less than half a turn on (the side test far
// from its sign change) and the chord is neither shorter than the accuracy
// nor near the diameter; where rounding could tell otherwise it is false.
class ArcChordTest {
 public:
  ArcChordTest(double qx, double qy, double ex, double ey, const BCntElement* e)
      : qx_(qx), qy_(qy), ex_(ex), ey_(ey), dx_(ex - qx), dy_(ey - qy), r_(e->radius),
        dir_(e->arcDir > 0 ? 1 : -1) {
    const double ta = T().tolAccuracy, cx = e->cx - qx, cy = e->cy - qy;
    dd_ = dx_ * dx_ + dy_ * dy_;
    const double p = dx_ * cy, q = dy_ * cx, side = (p - q) * dir_;
    clear_ = dd_ >= 4 * ta * ta && r_ * r_ - 0.25 * dd_ > T().tolNinth + 1e-9 * r_ * r_ &&
             side > 1e-9 * (std::fabs(p) + std::fabs(q));
  }
  bool Clear() const { return clear_; }
  // Whether the chord to (x, y) is clearly longer: a longer chord gives a
  // longer arc on either side, and the far side one of at least half a
  // turn. With Clear(), the point's length is no shorter than the end's.
  bool Farther(double x, double y) const {
    const double fx = x - qx_, fy = y - qy_;
    return fx * fx + fy * fy > dd_ * (1 + 1e-9);
  }
  // Whether the point (x, y) of the circle surely gets a length below the
  // accuracy or no shorter than the end's less the accuracy, so that the
  // arc does not pass it between them. One within a millionth of the
  // accuracy of the start has a chord, and so a length, below the accuracy.
  // For an arc of less than a third of a turn (its chord below sqrt(3)
  // radii, where the length grows at most twice as fast as the chord): a
  // point more than twice the accuracy off the chord on the centre's side
  // lies on the rest of the circle, past the end, whatever the rounding; one
  // within a millionth of the accuracy of the end gets the end's length
  // within a small part of the accuracy.
  bool NotPassed(double x, double y) const {
    const double ta = T().tolAccuracy;
    if (std::fabs(x - qx_) <= 1e-6 * ta && std::fabs(y - qy_) <= 1e-6 * ta) return true;
    if (!clear_ || !(dd_ < 3 * r_ * r_)) return false;
    if (std::fabs(x - ex_) <= 1e-6 * ta && std::fabs(y - ey_) <= 1e-6 * ta) return true;
    const double s = (dx_ * (y - qy_) - dy_ * (x - qx_)) * dir_;
    return s > 0 && s * s > 4 * ta * ta * dd_;
  }

 private:
  double qx_, qy_, ex_, ey_, dx_, dy_, r_, dd_ = 0;
  int dir_;
  bool clear_ = false;
};

// Whether ArcLengthBetween surely gives both points (ax, ay) and (bx, by) of
// the circle of e, measured from (qx, qy) along e's direction, a length no
// shorter than it gives the end (ex, ey), so that a caller comparing those
// lengths needs none of them (ArcChordTest).
// The same on a chord test already made.
inline bool ArcReachesBothNoSooner(const ArcChordTest& chord, double ax, double ay, double bx,
                                   double by) {
  return chord.Clear() && chord.Farther(ax, ay) && chord.Farther(bx, by);
}
inline bool ArcReachesBothNoSooner(double qx, double qy, double ex, double ey,
                                   const BCntElement* e, double ax, double ay, double bx,
                                   double by) {
  return ArcReachesBothNoSooner(ArcChordTest(qx, qy, ex, ey, e), ax, ay, bx, by);
}

// How far the points of the arc e from (sx, sy) may leave its chord: its
// sagitta, with a margin for rounding, for an arc of at most a half turn;
// -1 for a longer one (or an undefined arc). ArcSagittaTo: the same for the
// stretch of the arc's circle from (sx, sy) to (ex, ey).
inline double ArcSagittaTo(double sx, double sy, double ex, double ey, double cx, double cy,
                           double radius, int arcDir) {
  const double r = std::fabs(radius);
  const double px = sx - cx, py = sy - cy, qx = ex - cx, qy = ey - cy;
  if (!((px * qy - py * qx) * (arcDir > 0 ? 1 : -1) > 1e-9 * r * r)) return -1;
  const double dx = ex - sx, dy = ey - sy;
  const double half2 = (dx * dx + dy * dy) / 4;
  // Max gives the library's fmax for every difference: it differs only for a
  // signaling NaN, which no arithmetic yields.
  return half2 / (r + std::sqrt(Max(0.0, r * r - half2))) + 1e-12 * (1 + r);
}
inline double ArcSagitta(double sx, double sy, const BCntElement* e) {
  return ArcSagittaTo(sx, sy, e->x, e->y, e->cx, e->cy, e->radius, e->arcDir);
}
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kFar = 1e10;

// Whether the arc about (cx, cy) turning `direction` from (x1, y1) over the
// chord (dx, dy) of length L takes the major side of the chord, as
// CircleArcLengthOfChord reads it.
inline bool ChordMajorSide(double x1, double y1, double dx, double dy, double L, double cx,
                           double cy, int direction) {
  const double side = Cross(dx, dy, cx - x1, cy - y1) / L * direction;
  return side < 0;
}

// The length along the circle about (cx, cy) of radius r, turning `direction`,
// from (x1, y1) over the chord (dx, dy) of length L = Len(dx, dy): the body of
// CircleArcLength for a caller that has measured the chord already, so the
// root is not taken twice.
inline double CircleArcLengthOfChord(double x1, double y1, double dx, double dy, double L,
                                     double cx, double cy, double r, int direction) {
  if (L < T().tolNinth) return 0.0;
  if (L < T().tolAccuracy) return L;
  if (r * r - L * L * 0.25 < T().tolNinth) return kPi * r;
  double th = 2.0 * std::asin(std::fabs(L * 0.5 / r));
  if (ChordMajorSide(x1, y1, dx, dy, L, cx, cy, direction)) th = 2.0 * kPi - th;
  return th * r;
}

// Whether CircleArcLengthOfChord reads the side of the chord at all: its
// early answers depend on the chord's length and the radius alone.
inline bool ChordSideCounts(double L, double r) {
  return !(L < T().tolNinth) && !(L < T().tolAccuracy) && !(r * r - L * L * 0.25 < T().tolNinth);
}

// Whether `recorded` lies within `within` of r * 2 * asin(x), the length
// CircleArcLengthOfChord gives an arc of radius r over its minor side with
// x = |L * 0.5 / r| as it computes it: 1 or 0 where the series x + x^3 / 6,
// below the arc sine by at most x^5 / 10 for x up to a half, settles the
// test beyond that gap and every rounding on either side (the arc sine is
// off by an ulp at most); -1 where it does not (or for a NaN), when the
// caller takes the arc sine. The caller sees to it that none of that
// function's early answers applies: L at least the accuracy, r * r - L * L / 4
// clear of the ninth, the centre on the chord's minor side.
inline int MinorArcLengthWithin(double recorded, double x, double r, double within) {
  if (!(x >= 0 && x <= 0.5 && r > 0)) return -1;
  const double x2 = x * x;
  const double series = 2 * r * (x + x * x2 / 6);
  const double tail = 0.2 * r * x2 * x2 * x;
  const double slack = 1e-12 * (std::fabs(recorded) + series + within);
  const double hi = recorded - series, lo = hi - tail;  // the gap lies in [lo, hi]
  if (hi + slack < within && lo - slack > -within) return 1;
  if (lo - slack > within || hi + slack < -within) return 0;
  return -1;
}

// The first element after the chain's start point for which `before(e)` is
// false, or the last element when it holds for all. `before` must hold on a
// leading run of the chain only, as every test "position below v" does since
// positions grow along a chain; so the search steps back from `hint` (an
// element of the chain, or null for its start) to the end of that run and on
// from there, and finds what a walk from the start finds in the steps between
// the hint and the answer.
template <class Before>
BCntElement* FirstNotBefore(const BCntElement* chain, const BCntElement* hint, Before before) {
  BCntElement* e = chain->next;
  if (hint && hint != chain) {
    e = const_cast<BCntElement*>(hint);
    while (e != chain->next && !before(e->prev)) e = e->prev;
  }
  while (e->next && before(e)) e = e->next;
  return e;
}

}  // namespace cgeom

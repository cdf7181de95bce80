#pragma once
#include "contour/export.h"
// Operations on a single line or arc element. An element describes the
// segment from a start point S (passed separately) to its own point E.
// None allocates or keeps state; all compare against the engine tolerances.
#include <cmath>

#include "contour/records.h"

// Circle record of TurnMatchesDirection: centre, a spare value, direction.
struct TurnCircle {
  double x, y;
  double spare;
  int direction;
};

CONTOUR_API void ArcTangentAt(double px, double py, const BCntElement* e, double* tx, double* ty);
CONTOUR_API void ArcMidpoint(double sx, double sy, const BCntElement* e, double* mx, double* my);
CONTOUR_API void ArcMidpointBetween(double sx, double sy, double ex, double ey, const BCntElement* e,
                        double* mx, double* my);
CONTOUR_API double ArcHeight(double sx, double sy, const BCntElement* e);
CONTOUR_API double ArcLengthBetween(double x1, double y1, double x2, double y2, const BCntElement* e);
CONTOUR_API double CircleArcLength(double x1, double y1, double x2, double y2, double cx, double cy,
                       double radius, int direction);
CONTOUR_API void PointAlongArc(double px, double py, const BCntElement* e, double length, double* qx,
                   double* qy);
// The start angle (PointAlongArcNoting) of the last arc a point was placed
// on, kept by a caller for the next point on that arc: points placed one
// after the other on one arc work it out once.
struct ArcAngleKept {
  const BCntElement* arc = nullptr;
  bool turns = false;  // false: the arc leaves its points where they start
  double angle = 0;
};
CONTOUR_API int PointWithinArc(double sx, double sy, const BCntElement* e, double px, double py);
CONTOUR_API int PointWithinArcBetween(double sx, double sy, double ex, double ey, const BCntElement* e,
                          double px, double py);
// The same test for several points against one stretch of an arc, its
// chord measured once.
class CONTOUR_API ArcStretchTest {
 public:
  ArcStretchTest(double sx, double sy, double ex, double ey, const BCntElement* e);
  // The same for the tolNinth `tn` the caller holds: built in place, where
  // the ray count and the point tests build one for every arc they ask.
  ArcStretchTest(double sx, double sy, double ex, double ey, const BCntElement* e, double tn)
      : sx_(sx), sy_(sy), ex_(ex), ey_(ey), dx_(ex - sx), dy_(ey - sy), e_(e), dir_(e->arcDir) {
    const double L2 = dx_ * dx_ + dy_ * dy_;
    band_ = Band(L2, tn);
    sure_ = SidesSettle(L2, e->radius, tn);
  }
  // Whether a point more than 2 tolNinth (`tn`) off the chord's line (L2 its
  // length squared) is settled by its side alone, never by the slow test: a
  // chord longer than 2 tolNinth on a radius of at least tolNinth. A test
  // that answers for points ahead of this one asks the same.
  static bool SidesSettle(double L2, double radius, double tn) {
    return L2 > 4 * tn * tn && radius >= tn;
  }
  int Within(double px, double py) const {
    if (sure_) {
      // More than 2 tolNinth off the chord's line: the side says it.
      const double c = dx_ * (py - sy_) - dy_ * (px - sx_);
      if (c * c > band_) return dir_ * c < 0 ? 1 : 0;
    }
    // The slow test takes the stretch by value: a test built in place and
    // asked here is not kept in memory for it, where the side settles it.
    return PointWithinArcBetween(sx_, sy_, ex_, ey_, e_, px, py);
  }
  // Within, clearing `*bothWays` unless the side of the chord settled the
  // answer with room to spare (twice the band) and the arc has room for it
  // (RoomBothWays): the test of the same arc turned round (its ends traded,
  // its direction negated) reads the side from the other end, which differs
  // from this one by roundings alone, and so gives the same answer.
  int WithinNoting(double px, double py, bool* bothWays) const {
    if (sure_) {
      const double c = dx_ * (py - sy_) - dy_ * (px - sx_);
      const double c2 = c * c;
      if (c2 > band_) {
        if (!(c2 > 4 * band_)) *bothWays = false;
        return dir_ * c < 0 ? 1 : 0;
      }
    }
    *bothWays = false;
    return PointWithinArcBetween(sx_, sy_, ex_, ey_, e_, px, py);
  }
  // The band of squared sides the side test settles beyond, for a chord of
  // squared length L2.
  static double Band(double L2, double tn) { return 4 * tn * tn * L2; }
  // Whether a band is wide enough beside the roundings of the side, for
  // WithinNoting's room to tell, on an arc whose ends and quarter points
  // lie at most u from zero on either axis. Either way round the side is
  // two products of differences of such coordinates: each way it lies
  // within 32 units in the last place of u * u of the exact value, which
  // the turned test negates. A band whose root clears a slack far beyond
  // both roundings leaves a side beyond twice the root still beyond the
  // root turned round, with its sign. (The slack's floor stands far above
  // the roundings of values below the normal range; the root is compared,
  // not the squares, which may fall below it.) An overflow or a value that
  // is not a number answers no.
  static bool RoomBothWays(double band, double u) {
    const double slack = 1e-12 * u * u + 1e-300;
    return std::sqrt(band) > 1.0001 * slack;
  }

 private:
  double sx_, sy_, ex_, ey_, dx_, dy_, band_;
  const BCntElement* e_;
  int dir_;
  bool sure_;
};
CONTOUR_API int PointWithinCircleArc(double sx, double sy, double ex, double ey, int direction,
                         double radius, double cx, double cy, double px, double py);
CONTOUR_API int PointOnArc(double sx, double sy, const BCntElement* e, double px, double py);
CONTOUR_API int PointOnArcBetween(double sx, double sy, double ex, double ey, const BCntElement* e,
                      double px, double py);
CONTOUR_API int PointOnCircleArc(double sx, double sy, double ex, double ey, int direction, double radius,
                     double cx, double cy, double px, double py);
CONTOUR_API int LocatePointOnElement(double sx, double sy, const BCntElement* e, double px, double py);
CONTOUR_API void PointWithinArcThrough(double ax, double ay, double bx, double by, double cx, double cy,
                           double px, double py, int* inside);
CONTOUR_API int TurnMatchesDirection(double x1, double y1, double x2, double y2, const TurnCircle* circle);
CONTOUR_API void SetArcFromCentre(double sx, double sy, double cx, double cy, double ex, double ey,
                      BCntElement* e);
CONTOUR_API void RefitArcCentre(double sx, double sy, BCntElement* e);
CONTOUR_API void RefitArcRadius(int keepEnd, double sx, double sy, BCntElement* e);

// The same-circle sweep test with the circle given as values (every arc is
// taken as at most a half circle); used by the 2D library.
CONTOUR_API int SegmentCircleTest(double sx, double sy, double ex, double ey, int direction, double radius,
                      double cx, double cy, double px, double py);

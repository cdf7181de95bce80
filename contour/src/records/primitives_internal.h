#pragma once
// Arc helpers the engine's walks use to place points one after the other on
// one arc, and the shortcut tests of an arc's centre and of points on its
// circle.
#include "contour/primitives.h"

// ArcHeight, leaving the chord's length it measured in `chord`.
double ArcHeightOverChord(double sx, double sy, const BCntElement* e, double* chord);
// PointAlongArc noting the angle about e's centre it starts from at (px, py):
// false where it stays at (px, py) (a radius or a distance from the centre
// below tolNinth), the angle then left as it was. Positions along one arc
// from the same point take that angle to PointAlongArcFrom.
bool PointAlongArcNoting(double px, double py, const BCntElement* e, double length, double* qx,
                         double* qy, double* angle);
// Whether PointAlongArcNoting from (px, py) turns along e: false where the
// arc is too small, or its start too near its centre, to place a point
// anywhere but at that start.
bool ArcTurnsFrom(double px, double py, const BCntElement* e);
void PointAlongArcFrom(double angle, const BCntElement* e, double length, double* qx,
                       double* qy);
// PointAlongArc(px, py, e, length, qx, qy), the angle taken from `kept`
// where it holds e's and noted there otherwise. (px, py) must be e's start
// whenever e comes: the angle is kept by the arc alone.
inline void PointAlongArcKept(double px, double py, const BCntElement* e, double length,
                              ArcAngleKept* kept, double* qx, double* qy) {
  if (kept->arc != e) {
    kept->arc = e;
    kept->turns = PointAlongArcNoting(px, py, e, length, qx, qy, &kept->angle);
  } else if (kept->turns) {
    PointAlongArcFrom(kept->angle, e, length, qx, qy);
  } else {
    *qx = px;
    *qy = py;
  }
}
// PointWithinArcBetween for a point that lies on the arc's circle within
// tolNinth (a quarter point of the circle, say): the same answer, without
// the roots where the point lies clearly to one side of the chord's line.
int PointOnCircleWithinArcBetween(double sx, double sy, double ex, double ey,
                                  const BCntElement* e, double px, double py);
// Whether RefitArcCentre(sx, sy, e) leaves e as it stands: both ends lie on
// its circle within tolTiny, or the chord is too short to fit a centre to.
bool ArcCentreFits(double sx, double sy, const BCntElement* e);

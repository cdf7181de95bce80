#pragma once
// A bound on the distance from a point to an arc element, told without the
// roots of the measure itself, for searches that only ask whether the
// distance lies within a tolerance (not installed).
#include "contour/records.h"

// True only where the distance from (x, y) to the arc e (from p's point)
// lies within tol, told without its roots to the centre and the ends: the
// arc's nearest point lies surely within its stretch, off the circle by
// surely less than tol. False for a line and wherever rounding could tell
// otherwise.
bool ArcDistanceSurelyAtMost(double x, double y, const BCntElement* p, const BCntElement* e,
                             double tol);

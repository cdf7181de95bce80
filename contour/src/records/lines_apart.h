#pragma once
// A cheap proof that crossing two lines finds nothing (not installed).
#include <cmath>

// Whether CrossLines(a -> b, c -> d) finds nothing for certain, told
// without its square roots and divisions: c and d lie clearly on one side
// of the line through a and b, or both clearly before a or beyond b along
// it, by `tn` and a margin far above any rounding. Both segments must be at
// least `tn` long (CrossLines takes shorter ones as points). Near the
// limits it says no and CrossLines decides: many segments of one contour
// meet the box of a long one of another and few of them cross it.
inline bool LinesClearlyApart(double ax, double ay, double bx, double by, double cx,
                              double cy, double dx, double dy, double tn) {
  const double ux = bx - ax, uy = by - ay;
  const double m = std::fabs(ux) + std::fabs(uy);  // at least the length of a -> b
  const double ecx = cx - ax, ecy = cy - ay, edx = dx - ax, edy = dy - ay;
  const double slack =
      1e-9 * (1 + m + std::fabs(ecx) + std::fabs(ecy) + std::fabs(edx) + std::fabs(edy));
  const double lim = (tn + slack) * m;
  // The positions along a -> b and the sides, each times its length. The
  // positions first: a short segment of a dense contour that meets the box
  // of a long one mostly lies away from it, with both its ends before or
  // beyond the short one along the short one's line.
  const double tC = ux * ecx + uy * ecy, tD = ux * edx + uy * edy;
  if (tC < -lim && tD < -lim) return true;
  const double beyond = (ux * ux + uy * uy) * (1 + 1e-9) + slack * m;
  if (tC > beyond && tD > beyond) return true;
  const double sC = ux * ecy - uy * ecx, sD = ux * edy - uy * edx;
  return (sC > lim && sD > lim) || (sC < -lim && sD < -lim);
}

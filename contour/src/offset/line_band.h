#pragma once
// The band of a straight source element in the junction check: the two
// parallel lines at the shrunken offset distance, one on each side's turn
// (from its predecessor to it, and back), each with the frame the band tests
// measure a piece element in. A source element meets many piece elements:
// its band is made once and kept for all of them.
#include "contour/records.h"
#include "geom_util.h"

// A frame with origin O, x along u and y to its left.
struct Frame {
  double ox, oy, ux, uy;
  void To(double x, double y, double* fx, double* fy) const {
    *fx = cgeom::Dot(x - ox, y - oy, ux, uy);
    *fy = cgeom::Cross(ux, uy, x - ox, y - oy);
  }
  void From(double fx, double fy, double* x, double* y) const {
    *x = ox + fx * ux - fy * uy;
    *y = oy + fx * uy + fy * ux;
  }
};

// The side of a straight source element that one stage of a line band uses:
// the parallel line at the shrunken distance on the right of from->to.
struct LineSide {
  Frame f;
  double L;  // L'
  bool tilted;
  double hA, hB;
  // Inside the half band: between the end perpendiculars above the line, or,
  // tilted, above the source vertex heights beyond the ends.
  bool Inside(double x, double y, double endSlack) const {
    const double ta = cgeom::T().tolAccuracy;
    if (x > -ta && x < L + ta && y > -ta) return true;
    if (!tilted) return false;
    return (x < ta && y > hA - ta) || (x > L - ta && y > hB + endSlack);
  }
};

// Both sides of the band of a straight source element S (from S->prev):
// sides[0] on S->prev->S, sides[1] on S->S->prev. Without `usable` a side's
// parallel line vanishes and the band cuts nothing.
struct LineBand {
  LineSide sides[2];
  bool usable;
};

// The band of the straight source element S, under the tolerances and offset
// distance in force.
LineBand MakeLineBand(const BCntElement* S);

// A source element's band once made: what the junction check keeps of each
// straight source element it band-tests.
struct KeptLineBand {
  LineBand band;
  bool made = false;
};

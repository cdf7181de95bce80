#pragma once
// Approximation of a planar composite cubic Bezier curve by a chain of
// lines and circular arcs within a tolerance.
//
// The chain: px/py points (point 0 is the curve point at *t0), codes 0 for a
// point that ends a line or an arc, -k for the middle point of the k-th arc
// (its end follows with code 0); radius/cx/cy hold the arcs in the order
// they appear along the chain. Every output array holds at least
// kCrlaprCapacity entries.
//
// Results:
//   1  done, or stopped for capacity: *t0 is where the chain ends (*t1 when
//      the whole range was approximated); call again from there until *t0
//      and *t1 differ by no more than 2^-23, taking points 1 .. count - 1.
//      A reversed call (*t0 > *t1) runs from *t0 towards *t1 and resumes the
//      same way.
//  -1  Esc: the output is incomplete, *t0 and *t1 are as passed in.
//   0  the tolerance is not a positive number (nothing written).
inline constexpr int kCrlaprCapacity = 1000;

extern "C" int crlapr(const double* x, const double* y, double* t0, double* t1,
                      const double* tolerance, double* px, double* py, int* codes, int* count,
                      double* radius, double* cx, double* cy);

// Where a whole approximation goes, piece by piece from the curve point at
// t0: lines to a point, arcs through a middle point to an end point with
// the arc's centre and radius.
struct LineArcSink {
  void (*line)(double x, double y, void* user);
  void (*arc)(double xm, double ym, double xe, double ye, double cx, double cy, double r, void* user);
  void* user;
};
// Runs crlapr over the control tables from t0 to t1 until the range is
// done (or Esc), handing each line and arc to the sink. Returns the number
// of pieces handed over.
int approximate_lines_arcs(const double* x, const double* y, double t0, double t1, double tolerance,
                           const LineArcSink& sink);

#pragma once
// The plot file (HPGL text): drawing coordinates mapped onto a plot of
// 10000 units on its larger side (optionally turned by 90 degrees), pen
// moves with two decimals, repeated positions and pens left out, arcs as
// chords as fine as a pixel of the current 2D view. One plot at a time.
// Each operation returns 1 when written, 0 when the stream failed.
#include <cstdio>

struct SplineData2D;

namespace zor2d {

// 0 also when the drawing's larger side is below 2^-23.
int PlotBegin(std::FILE* f, double xmin, double xmax, double ymin, double ymax, int turned, double width1,
              double width2);
// The second line width (of dimensions).
int PlotDimensionWidth(std::FILE* f);
int PlotEnd(std::FILE* f);
int PlotSelectPen(std::FILE* f, int pen);
int PlotPenDown(std::FILE* f, double x, double y);
int PlotPenUp(std::FILE* f, double x, double y);
// Nothing when the point is within 0.01 plot units of the last position.
int PlotLineTo(std::FILE* f, double x, double y);
// From the last position (A) through M to E, as chords.
int PlotArc(std::FILE* f, double ax, double ay, double mx, double my, double ex, double ey);
// A cross with arms of two drawing units (the pen is down at the point).
int PlotMarker(std::FILE* f, double x, double y);
int PlotCircle(std::FILE* f, double cx, double cy, double r);
// An arc on its own: pen up and down at A, the chords, pen up at E.
int PlotArcSegment(std::FILE* f, double ax, double ay, double mx, double my, double ex, double ey);
// The four moves up a, down a, down b, up b.
int PlotLinePiece(std::FILE* f, double ax, double ay, double bx, double by);
// One cubic segment (point 0 the pen) as lines and arcs within the 2D tolerance.
int PlotBezier(std::FILE* f, const double xs[4], const double ys[4]);
// A spline of the detail between its parameters, the same way.
int PlotSpline(std::FILE* f, const SplineData2D& spline);
// A point in plot units, rounded as written.
void PlotTransform(double* x, double* y);

}  // namespace zor2d

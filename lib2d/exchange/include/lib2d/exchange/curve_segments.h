#pragma once
// Splines and Bezier segments of the plot and metafile outputs as lines
// and arcs within the 2D tolerance, each piece written by the output's own
// line and arc writers.
#include <cstdio>

struct SplineData2D;

namespace zor2d {

struct CurvePieceWriter {
  int (*line)(std::FILE* f, double x1, double y1, double x2, double y2);
  int (*arc)(std::FILE* f, double x1, double y1, double xm, double ym, double x2, double y2);
};

// One cubic segment (four x and four y values); 1 when every piece was written.
int WriteBezierPieces(std::FILE* f, const double xs[4], const double ys[4], const CurvePieceWriter& w);
// A spline of the detail between its parameters. The end point is given
// back through (*ex, *ey) when they are not null.
int WriteSplinePieces(std::FILE* f, const SplineData2D& spline, const CurvePieceWriter& w, double* ex,
                      double* ey);

}  // namespace zor2d

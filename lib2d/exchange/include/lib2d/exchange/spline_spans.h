#pragma once
// A 2D spline of the detail between its start and end parameter as cubic
// Bezier spans, one per node interval it touches, cut at the parameters:
// what the path text and the PostScript output write as curve lines.
struct SplineData2D;

namespace zor2d {

// Calls span(xs, ys, user) for each piece in order; xs[0], ys[0] is the
// piece's start (the end of the one before). Returns the number of pieces.
int ForEachSplineSpan(const SplineData2D& spline, void (*span)(const double xs[4], const double ys[4], void* user),
                      void* user);

}  // namespace zor2d

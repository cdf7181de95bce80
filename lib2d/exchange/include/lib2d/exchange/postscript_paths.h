#pragma once
// PostScript path operators of the drawing export, written with the
// prolog's short names (m, l, c, n, s, rgb). Each returns 1 when written,
// 0 when the stream reported an error.
#include <cstdio>

struct SplineData2D;

namespace zor2d {

int PsNewPath(std::FILE* f);
int PsStroke(std::FILE* f);
int PsMoveTo(std::FILE* f, double x, double y);
int PsLineTo(std::FILE* f, double x, double y);
int PsCurveTo(std::FILE* f, double x1, double y1, double x2, double y2, double x3, double y3);
// The colour of a palette index 0..15; another index writes nothing.
int PsSetColour(std::FILE* f, int colour);
// The spline between its parameters as curve lines from the current point.
int PsSplineCurves(std::FILE* f, const SplineData2D* spline);
// The arc from the current point (xs, ys) through (xm, ym) to (xe, ye) as curve lines.
int PsArcCurves(std::FILE* f, double xs, double ys, double xm, double ym, double xe, double ye);

}  // namespace zor2d

#pragma once
// PostScript path operators of the drawing export, written with the
// prolog's short names (m, l, c, n, s, rgb). Each returns 1 when written,
// 0 when the stream reported an error.
#include <cstdio>
#include <ctime>

struct SplineData2D;

namespace zor2d {

// The head of the file: header line, bounding box (drawing units written in
// points), title, creator, creation date (local time, or *when), the
// procedure set and the page set-up that scales millimetres to points.
int PsHeader(std::FILE* f);
int PsBoundingBox(std::FILE* f, double x0, double y0, double x1, double y1);
int PsTitle(std::FILE* f, const char* text);
int PsCreator(std::FILE* f);
int PsCreationDate(std::FILE* f, const std::tm* when = nullptr);
int PsProlog(std::FILE* f);
int PsPageSetup(std::FILE* f);
int PsTrailer(std::FILE* f);
int PsLineWidth(std::FILE* f);
int PsNewPath(std::FILE* f);
int PsStroke(std::FILE* f);
int PsClosePath(std::FILE* f);
int PsMoveTo(std::FILE* f, double x, double y);
int PsLineTo(std::FILE* f, double x, double y);
int PsCurveTo(std::FILE* f, double x1, double y1, double x2, double y2, double x3, double y3);
// A stroked path from a to b.
int PsLinePiece(std::FILE* f, double ax, double ay, double bx, double by);
// A stroked path of chords from A through M to E.
int PsArc(std::FILE* f, double ax, double ay, double mx, double my, double ex, double ey);
// The colour of a palette index 0..15; another index writes nothing.
int PsSetColour(std::FILE* f, int colour);
// The spline between its parameters as curve lines from the current point.
int PsSplineCurves(std::FILE* f, const SplineData2D* spline);
// The arc from the current point (xs, ys) through (xm, ym) to (xe, ye) as curve lines.
int PsArcCurves(std::FILE* f, double xs, double ys, double xm, double ym, double xe, double ye);

}  // namespace zor2d

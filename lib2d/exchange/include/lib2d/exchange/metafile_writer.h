#pragma once
// Placeable Windows metafiles of 16-bit records: drawing coordinates mapped
// into 10000 units on the longer side of the drawing with a margin, GDI
// records written straight to a binary stream. One metafile at a time.
// The record writers return 1 when written, 0 when the stream failed.
#include <cstdio>

struct SplineData2D;

namespace zor2d {

// Both headers and the set-up records; 0 for a window without extent.
int WMF_Init(std::FILE* f, double xmin, double xmax, double ymin, double ymax, int rotate, double width1,
             double width2);
int WMF_Polyline(std::FILE* f, const double* xs, const double* ys, int n);
// The end record and the final size in the metafile header.
int WMF_Term(std::FILE* f);

int WmfMoveTo(std::FILE* f, double x, double y);
int WmfLineTo(std::FILE* f, double x, double y);
int WmfLine(std::FILE* f, double x1, double y1, double x2, double y2);
int WmfSegment(std::FILE* f, const double x[2], const double y[2]);
// A cross of 60 metafile units.
int WmfMarker(std::FILE* f, double x, double y);
int WmfCircle(std::FILE* f, double cx, double cy, double r);
// The machining program's start point: a circle of 80 units with two
// opposite quarters filled and a cross of 280 units through it.
int WmfStartPointSymbol(std::FILE* f, double x, double y);
// The pen of the second width (dimensions) in place of the first.
int WmfSelectSecondPen(std::FILE* f);
// A solid brush of a palette colour (index modulo 16) as object 1.
int WmfSelectColourBrush(std::FILE* f, int colour);
// Figure and colour hooks of the drawing export; they write nothing.
int WmfBeginFigure(std::FILE* f);
int WmfEndFigure(std::FILE* f);
void WmfCloseFigure(std::FILE* f, double x, double y);
void WmfSelectColourPen(std::FILE* f, int colour);
// From p1 through p2 to p3 as chords at the view's pixel size.
int WmfArcThroughPoints(std::FILE* f, double x1, double y1, double x2, double y2, double x3, double y3);
// One cubic segment and a spline of the detail as lines and arcs.
int MetafileBezier(std::FILE* f, const double xs[4], const double ys[4]);
int MetafileSpline(std::FILE* f, const SplineData2D& spline);

}  // namespace zor2d

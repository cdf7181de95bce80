#pragma once
// The path text: a plain-text picture of 2D geometry under the first line
// "zorva", one primitive a line, each line ended by CR LF: "m x y" a move,
// "l x y" a line, "a xm ym xe ye" an arc through a middle point, "b x1 y1
// x2 y2 x3 y3" a cubic Bezier segment from the current point.
struct SplineData2D;

namespace zor2d {

void PathTextBegin();
// 1 appended, 0 when the buffer could not grow.
int PathTextAppendLine(const char* line);
void PathTextMove(double x, double y);
void PathTextLine(double x, double y);
void PathTextArc(double xm, double ym, double xe, double ye);
void PathTextBezier(double x1, double y1, double x2, double y2, double x3, double y3);
// The spline between its parameters as Bezier lines.
void PathTextSpline(const SplineData2D* spline);
// The text so far ("" when none); valid until the next change.
const char* PathTextBuffer();
void FreePathText();

}  // namespace zor2d

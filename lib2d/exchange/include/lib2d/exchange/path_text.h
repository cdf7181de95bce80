#pragma once
// The path text: a plain-text picture of 2D geometry under the first line
// "zorva", one primitive a line, each line ended by CR LF: "m x y" a move,
// "l x y" a line, "a xm ym xe ye" an arc through a middle point, "b x1 y1
// x2 y2 x3 y3" a cubic Bezier segment from the current point.
struct SplineData2D;
struct Element2D;
struct Contour2D;
struct Text2D;
struct Dimension2D;
struct Detail;
struct ObjectList2D;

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
// True when a line could not be added since the text was last freed.
bool PathTextFailed();
void FreePathText();

// A move and a line; a move and an arc through (xm, ym).
void PathTextSegment(double x1, double y1, double x2, double y2);
void PathTextMoveArc(double x1, double y1, double xm, double ym, double xe, double ye);
// A Bezier line from values 1 to 3 of the two arrays.
void PathTextBezierRecord(const double xs[4], const double ys[4]);
// An element: direction −1 a free one (skipped when a contour holds it,
// else a move to its start first), 0 as stored, 1 reversed (both after
// the point its contour reached). 1 written, 0 skipped.
int PathTextElement(Element2D* element, int direction);
// A move to the contour's start, then its members head to tail.
void PathTextContour(Contour2D* contour);
// A text's strokes through the path text output.
void PathTextText(const Text2D* text);
// The objects of a list of the detail whose selection state is nonzero.
void PathTextElements(Element2D* first);
void PathTextContours(Contour2D* first);
void PathTextTexts(Text2D* first);
void PathTextDimensions(Dimension2D* first);
// The path text of picked objects (the list walked from its last node to
// its first) or of a detail's picked objects: the buffer, kept until
// FreePathText; null after error 201 when the text could not grow.
const char* SelectionToPathText(ObjectList2D* picked);
const char* DetailToPathText(Detail* detail);

}  // namespace zor2d

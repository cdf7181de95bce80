#pragma once
// The coordinate text: a plain listing of the geometry of picked elements
// and contours, one keyword line per object or contour member and its
// points as " x y " lines ("%g"), an arc's middle point, centre and radius
// on one line between its ends:
//   MARKER / LINE / ARC / SPLINE (one point per node of its range),
//   CONTOUR, its members walked head to tail, END_CONTOUR.
// A circle is two half arcs. Texts and dimensions are not written. The file
// is written whole at the close, replacing what was there only when the
// whole text could be written.
struct Contour2D;
struct Element2D;
struct ObjectList2D;
struct SplineData2D;

namespace zor2d {

// 1, or 0 after error 101 when no file can be made at path.
int CoordTextOpen(const char* path);
// 1 when the file was written; 0 after error 801 (the file stays as it was).
int CoordTextClose();
// A free element (an element of a contour is written by its contour).
void CoordTextElement(const Element2D* element);
void CoordTextContour(const Contour2D* contour);
void CoordTextPoint(double x, double y);
// The points at the start parameter, at every node inside the range and at
// the end parameter.
void CoordTextSpline(const SplineData2D* spline);
// Every marked object of a list (elements outside contours), each visited
// object's selection state cleared.
void CoordTextElements(Element2D* first);
void CoordTextContours(Contour2D* first);

// The contours and elements of a picked list, from its last node (the
// first picked) back to its head, each one's selection state cleared.
void CoordTextPicked(ObjectList2D* list);
// The picked list from its last node back to its head: contours and
// elements, each one's selection state cleared. 1 handled, 0 when the file
// cannot be made.
int ExportCoordTextDrawing(const char* path, ObjectList2D* list);

}  // namespace zor2d

#pragma once
// Collecting objects from one gesture (a click, a window, a line, all, or
// a point with its aperture) into a list of references filtered by kind,
// colour and level, and the window and crossing tests behind it.
#include <functional>

#include "lib2d/detail.h"
#include "lib2d/undo2d.h"

// Modes: 1 one object under the cursor, 2 window (pixels), -2 window of
// elements only (drawing units), 3 line (pixels), 4 all, 5 elements near a
// point (pixels), -5 the same in drawing units. Kind flags in seven bits:
// 1 points and circles, 2 lines, 4 arcs, 8 splines, 16 contours, 32 texts,
// 64 dimensions. 1, or 0 in mode 1 when nothing was hit.
extern "C" int make_group_list(int mode, int kinds, int colour_mask, double x1, double y1, double x2, double y2,
                               ObjectList2D** list);
int PickFlagsFromKinds2D(int kinds);
// The mode and kinds of the last make_group_list.
void SetSelectionMode2D(int mode, int kinds);
void GetSelectionMode2D(int* mode, int* kinds);

// The height filter of the machining parameters: contours qualify only
// with a primitive record of kind 1 whose height z lies in the range
// (range on) or near the height, within the 2D tolerance.
struct HeightFilter2D {
  int on = 0;
  double height = 0;
  double low = 0, high = 0;
  int range = 0;
};
HeightFilter2D& height_filter2d();
bool ContourPassesHeightFilter2D(const Contour2D* c);

// The circle filter of the drilling picks, on while its panel is open:
// contours then qualify only as circles (closed, of arcs about one centre)
// and circle elements only by their radius r: kind 0 |r - R| within the 2D
// tolerance, kind 1 Rmin - tolerance <= r <= Rmax + tolerance. Points and
// other elements are not filtered.
struct CircleFilter2D {
  int on = 0;
  int kind = 0;
  double r = 0, rmin = 0, rmax = 0;
};
CircleFilter2D& circle_filter2d();
bool CircleRadiusAccepted2D(double r);
// The radius (and centre) of a contour that is a circle; false otherwise.
bool ContourCircle2D(const Contour2D* c, double* cx, double* cy, double* r);
bool ContourPassesCircleFilter2D(const Contour2D* c);
bool ElementPassesCircleFilter2D(const Element2D* e);

// A window is xmin, xmax, ymin, ymax; a segment x1, y1, x2, y2.
struct Window2DBox {
  double xmin, xmax, ymin, ymax;
};
int ElementInWindow2D(const Window2DBox& w, const Element2D* e);
int ContourInWindow2D(const Window2DBox& w, const Contour2D* c);
int TextInWindow2D(const Window2DBox& w, const Text2D* t);
int DimensionInWindow2D(const Window2DBox& w, const Dimension2D* d);
int ElementCrossesFence2D(double x1, double y1, double x2, double y2, const Element2D* e);
// The first member of the contour, in member order, that the segment
// crosses or touches; its meeting point becomes the nearest point. Null
// when none does.
Element2D* FindContourElementByEnds(double x1, double y1, double x2, double y2, const Contour2D* c);
int TextCrossesFence2D(double x1, double y1, double x2, double y2, const Text2D* t);
int DimensionCrossesFence2D(double x1, double y1, double x2, double y2, const Dimension2D* d);
int LineInWindow2D(const Window2DBox& w, double x1, double y1, double x2, double y2);
int ArcInWindow2D(const Window2DBox& w, double sx, double sy, double mx, double my, double ex, double ey, double cx,
                  double cy, double r);
// 1 when two segments meet within both: a crossing, a touching end point,
// or (parallel on one line) a common part, of which the end nearest the
// longer segment's start counts; parallel segments apart give 0. The point
// becomes the pick state's nearest point.
int LinesCross2D(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2);
// 1 when the segment meets the arc from S through M to E (centre C, radius
// r): the first meeting along the segment that lies on the arc, a tangent
// touch and the arc's end points included; S = E is the whole circle. The
// point becomes the nearest point.
int ArcCrossesLine2D(double x1, double y1, double x2, double y2, double sx, double sy, double mx, double my, double ex,
                     double ey, double cx, double cy, double r);
// The same two tests in the argument order the machining contours use.
inline int SegmentSegmentCrossing2D(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                                    double by2) {
  return LinesCross2D(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2);
}
inline int SegmentArcCrossing2D(double x1, double y1, double x2, double y2, double sx, double sy, double ex, double ey,
                                double cx, double cy, double r, double mx, double my) {
  return ArcCrossesLine2D(x1, y1, x2, y2, sx, sy, mx, my, ex, ey, cx, cy, r);
}
int CircleCrossesLine2D(double x1, double y1, double x2, double y2, double cx, double cy, double r);
int SplineCrossesLine2D(double x1, double y1, double x2, double y2, const Element2D* spline);

// Every crossing point of two lines, arcs, circles or splines, as their
// full lines and circles for lines and arcs (the caller tests that a point
// lies on both); splines by their Bezier segments.
void ElementCrossings2D(const Element2D* a, const Element2D* b, const std::function<void(double, double)>& visit);

// A representative point of an element (a circle its point at angle 0);
// the parameter is the spline's, else 0.
void ElementMidPoint2D(const Element2D* e, double* x, double* y, double* t);
void SplinePointAt2D(const SplineData2D& s, double parameter, double* x, double* y);

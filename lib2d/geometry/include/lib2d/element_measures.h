#pragma once
// Lengths of drawing elements, the point at a length along one, and
// points spread evenly along one (optionally shifted sideways), shared by
// the drafting commands, the macro functions and the machining contours.
//
// An arc is given by its start (x1, y1), a middle point (xm, ym), its end
// (x2, y2), centre and radius; it runs counter-clockwise when the middle
// point lies to the right of the chord from start to end.

struct Element2D;
struct SplineData2D;

double arc_length(double x1, double y1, double xm, double ym, double x2, double y2, double cx,
                  double cy, double r);
void arc_point_at_length(double x1, double y1, double xm, double ym, double x2, double y2,
                         double cx, double cy, double r, double d, double* x, double* y);
double spline_length(const SplineData2D& spline);
// Length of one element: 0 for points and circles.
double contour_length(const Element2D* element);
// The point at length d from the element's start: 1 when found; 0 for a
// point or circle element, a spline shorter than d or a length outside
// the element, with the nearest end (or the start) written all the same.
// On a spline `spline_param` (may be null) receives the point's parameter.
int point_at_length(const Element2D* element, double d, double* x, double* y, double* spline_param = nullptr);
// n points along the element from its start to its end, shifted to the
// left of its running sense by first_offset growing evenly to
// last_offset; `params` (may be null) receives each point's parameter
// (0..1 on lines and arcs, the spline parameter on splines). 1 when the
// points were written, 0 for a point element or n below 2.
int points_along_element(const Element2D* element, int n, double first_offset,
                         double last_offset, double* xs, double* ys, double* params);
// n points on the arc, evenly spaced in angle from start to end.
void points_on_arc(double x1, double y1, double xm, double ym, double x2, double y2, double cx,
                   double cy, double r, int n, double* xs, double* ys);

#pragma once
// Making drawing objects from plain coordinates: lines, three-point arcs,
// markers, circles and splines, drawn at once or not, and the exports
// through which the core and other deliverables create elements and
// contours. Two points coincide when both coordinate differences are below
// the 2D tolerance; such objects are not made (error 708 where a person
// asked for them).
#include "lib2d/detail.h"
#include "lib2d/export.h"

// Error 708 for an object a person asked for that came out as one point,
// unless the tolerance is so fine that its points are one anyway.
void report_coincide_points2d();

Element2D* create_line(double x1, double y1, double x2, double y2);
ZOR2D_API Element2D* create_line_nodraw(double x1, double y1, double x2, double y2);
ZOR2D_API Element2D* create_arc_nodraw(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy,
                             double r);
Element2D* create_marker_nodraw(double x, double y);
Element2D* create_circle_nodraw(double cx, double cy, double r);
// n = 3k + 1 control points: node count (n + 2) / 3, parameters 0 .. nodes − 1.
Element2D* create_bezier_spline(int n, const double* xs, const double* ys);
ZOR2D_API Element2D* create_spline_nodraw(int n, const double* xs, const double* ys);
Element2D* create_spline_nodraw_entry(int n, const double* xs, const double* ys);
Element2D* create_straight_spline(double x1, double y1, double x2, double y2);

extern "C" {
Element2D* create_arc(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy,
                      double r);
Element2D* create_marker(double x, double y);
Element2D* create_circle(double cx, double cy, double r);
Element2D* ZorCreLin2D(double x1, double y1, double x2, double y2);
Element2D* ZorCreArc2D(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy,
                       double r);
Element2D* ZorCreMrk2D(double x, double y);
Contour2D* ZorCreCont2D();
int ZorAddElCont2D(Contour2D* c, Element2D* e);
// Registers the creation exports in the core's entry table.
void Zor2DRegisterCreationEntries();
}

// The drawing of new objects registers itself here (the model does not
// draw); without it the drawn forms only make the objects.
struct CreationDrawHooks2D {
  int (*element)(Element2D* e) = nullptr;
};
CreationDrawHooks2D& creation_draw_hooks2d();

#pragma once
// Parametric shapes of the drawing: rectangles, frames with treated
// corners, keyways, circles and ellipses, each one closed contour carrying
// a primitive record with the values it was built from (so that it can be
// reopened in its dialog), and the outline elements of turned bodies in
// the half-section plane of a lathe part.
//
// The construction functions take drawing units and radians. The given
// point (x, y) is the centre in placement mode 0 and the first corner
// otherwise (a keyway in modes 3 and 4: the centre of its first end arc);
// it is also the pivot of the rotation. Signed sizes build the shape on
// the other side of the given point. Each returns the new contour,
// appended to the detail and drawn, or null: sizes that make no shape
// give error 708 (unless the 2D tolerance is finer than 5·2^-22), a lack
// of memory gives 201, and nothing is left in the detail then.
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/export.h"

// Primitive record kinds.
inline constexpr int kPrimCircle = 1, kPrimEllipse = 2, kPrimRectangle = 3, kPrimKeyway = 4, kPrimFrame = 5;
inline constexpr int kPrimPolyline = 100;

extern "C" {
ZOR2D_API Contour2D* create_rectangle(double x, double y, double width, double height, int mode, double angle);
ZOR2D_API Contour2D* create_circle_prim(double x, double y, double radius, int mode, int size_entry, int, int);
ZOR2D_API Contour2D* create_elprim(double x, double y, double width, double height, int mode, int, int);
}
// Corner kinds: 0 rounded, 1 chamfer, 2 rounded inwards about the corner.
Contour2D* create_frame_prim(double x, double y, double width, double height, double corner, int mode,
                             int corner_kind, double angle);
Contour2D* create_keyway_prim(double x, double y, double x_extent, double y_extent, int mode, double angle);

// ---- Outlines of turned bodies (X the axis, Y the radius) ----
// One element each, made, drawn and recorded as one undo step; null when
// degenerate (error 708 from the element creation).
Element2D* create_turn_cylinder(double start_x, double length, double diameter);
Element2D* create_turn_cone(double start_x, double length, double first_diameter, double second_diameter);
Element2D* create_turn_sphere(double centre_x, double diameter);
Element2D* create_turn_torus(double centre_x, double outer_diameter, double section_radius);
Element2D* create_turn_face(double x, double first_diameter, double second_diameter);

// ---- Outline pieces ----
// One line or arc (start, middle, end, centre, radius) of a shape's
// outline, in the order the contour runs; the construction functions and
// the rubber images share them, so that a preview shows what a pick builds.
struct OutlinePiece2D {
  bool arc;
  double x1, y1, xm, ym, x2, y2, cx, cy, r;
};
using Outline2D = std::vector<OutlinePiece2D>;
// Unrotated outlines; false when the sizes make no shape (t: the 2D tolerance).
bool rectangle_outline(double x, double y, double width, double height, int mode, double t, Outline2D* out);
bool frame_outline(double x, double y, double width, double height, double corner, int mode, int corner_kind,
                   double t, Outline2D* out);
bool keyway_outline(double x, double y, double x_extent, double y_extent, int mode, double t, Outline2D* out);
// Turned by angle about (px, py); angles of at most 2^-23 leave it as it is.
void rotate_outline(Outline2D* outline, double px, double py, double angle);

// The construction of the parametric shapes and of the turned-body
// outlines: the outline pieces of each shape, the contour made from them
// with its primitive record, and the single elements of the lathe outlines.
#include "lib2d/primitive_shapes2d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lib2d/bezier_nodes.h"
#include "lib2d/create2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/messages.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kOutOfMemory = 201;
// Turns up to this many radians count as none, and rotate_outline then leaves the points
// untouched.
constexpr double kAngleZero = 1.1920928955078125e-07;  // 2^-23
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kFullTurn = 6.28318530717948;

double sign_of(double v) { return v < 0 ? -1.0 : 1.0; }

OutlinePiece2D line(double x1, double y1, double x2, double y2) {
  return {false, x1, y1, 0, 0, x2, y2, 0, 0, 0};
}

// The fields run start, middle, end, centre, radius. The middle point lies on the arc and tells
// which of the two arcs between the ends is meant.
OutlinePiece2D arc(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy,
                   double r) {
  return {true, x1, y1, xm, ym, x2, y2, cx, cy, r};
}

// The centre of a box given by a point and signed sizes.
void box_centre(double x, double y, double w, double h, int mode, double* cx, double* cy) {
  *cx = mode >= 1 ? x + w / 2 : x;
  *cy = mode >= 1 ? y + h / 2 : y;
}

// Makes the pieces' elements into a new contour; null (and no contour
// left behind) when no element could be made or memory ran out.
Contour2D* contour_of(const Outline2D& pieces) {
  Contour2D* c = new_contour();
  if (!c) {
    error_message2d(kOutOfMemory);
    return nullptr;
  }
  for (const OutlinePiece2D& p : pieces) {
    Element2D* e = p.arc ? create_arc_nodraw(p.x1, p.y1, p.xm, p.ym, p.x2, p.y2, p.cx, p.cy, p.r)
                         : create_line_nodraw(p.x1, p.y1, p.x2, p.y2);
    // A piece whose element could not be made is skipped; the contour is given up only if none was
    // added.
    if (e) add_contour_element(c, e);
  }
  if (!c->first) {
    delete_contour(c);
    return nullptr;
  }
  return c;
}

// The record, then the drawing: the last step every shape shares.
Contour2D* finish(Contour2D* c, int kind, int mode, int option, const double values[7]) {
  if (!c) return nullptr;
  AttachedRecord2D* r = new_primitive(kind, mode, option, values);
  if (!r) {
    delete_contour(c);
    error_message2d(kOutOfMemory);
    return nullptr;
  }
  attach_record(&c->record, r);
  DrawContour2D(c);
  return c;
}

Contour2D* shape_failed() {
  report_coincide_points2d();
  return nullptr;
}

// The outline turned about the given point made into a recorded contour.
Contour2D* build_box_shape(Outline2D pieces, double x, double y, double angle, int kind, int mode, int option,
                           const double values[7]) {
  rotate_outline(&pieces, x, y, angle);
  return finish(contour_of(pieces), kind, mode, option, values);
}

}  // namespace

// ---- Outlines ----

void rotate_outline(Outline2D* outline, double px, double py, double angle) {
  if (std::fabs(angle) <= kAngleZero) return;
  // The transform is shared state: it must be set before the points are sent through it and reset
  // afterwards, or later users of transform_point would turn their points too.
  set_transform_rotate(px, py, angle);
  for (OutlinePiece2D& p : *outline) {
    transform_point(&p.x1, &p.y1);
    transform_point(&p.x2, &p.y2);
    // A line has no middle point or centre, only zeros in those fields. The radius needs no
    // change, as a rotation keeps lengths.
    if (!p.arc) continue;
    transform_point(&p.xm, &p.ym);
    transform_point(&p.cx, &p.cy);
  }
  set_transform_none();
}

// In mode 0 the point is the centre, in the others a corner from which the signed sizes lead. At x
// = 0 a width of -10 gives centre -5 and sides at 0 and -10, so the box lies to the left. It fails
// only if both sizes are below the tolerance.
bool rectangle_outline(double x, double y, double w, double h, int mode, double t, Outline2D* out) {
  out->clear();
  if (std::fabs(w) < t && std::fabs(h) < t) return false;
  double cx, cy;
  box_centre(x, y, w, h, mode, &cx, &cy);
  const double x1 = cx - w / 2, x2 = cx + w / 2, y1 = cy - h / 2, y2 = cy + h / 2;
  // A side shorter than the tolerance is left out (its element would be
  // one point), so a flat rectangle is its two long sides.
  const bool across = std::fabs(w) >= t, up = std::fabs(h) >= t;
  if (up) out->push_back(line(x1, y1, x1, y2));
  if (across) out->push_back(line(x1, y2, x2, y2));
  if (up) out->push_back(line(x2, y2, x2, y1));
  if (across) out->push_back(line(x2, y1, x1, y1));
  return true;
}

namespace {

// One corner of a frame from a to b, the box corner k and the inward
// diagonal (sx, sy) pointing from the box corner into the frame.
OutlinePiece2D frame_corner(int kind, double R, double ax, double ay, double bx, double by, double kx, double ky,
                            double sx, double sy) {
  // A step of d along both axes is a distance R on the diagonal, which puts the middle point
  // exactly on the arc.
  const double d = R / kSqrt2;
  // Kind 1 cuts the corner straight, kind 2 hollows it with an arc centred on the box corner, and
  // any other kind rounds it from a centre R inside both sides. For R = 3 at the upper left corner
  // (0,10) the hollow arc passes (2.12, 7.88); the rounded one has centre (3,7) and passes (0.88,
  // 9.12).
  if (kind == 1) return line(ax, ay, bx, by);
  if (kind == 2) return arc(ax, ay, kx + sx * d, ky + sy * d, bx, by, kx, ky, R);
  const double ox = kx + sx * R, oy = ky + sy * R;
  return arc(ax, ay, ox - sx * d, oy - sy * d, bx, by, ox, oy, R);
}

}  // namespace

bool frame_outline(double x, double y, double w, double h, double corner, int mode, int kind, double t,
                   Outline2D* out) {
  out->clear();
  double R = std::fabs(corner);
  if (R < t) R = 0;
  // Two corners must fit on each side. A 10 by 10 box takes a corner of 5, which leaves no
  // straight parts, but 6 is refused because 12 > 10.
  if ((std::fabs(w) < t && std::fabs(h) < t) || 2 * R > std::fabs(w) || 2 * R > std::fabs(h)) return false;
  double cx, cy;
  box_centre(x, y, w, h, mode, &cx, &cy);
  // Negative sizes are sorted out here, since the inward diagonals given to frame_corner below
  // hold only if x0 is the left and y0 the lower side.
  const double x0 = std::min(cx - w / 2, cx + w / 2), x1 = std::max(cx - w / 2, cx + w / 2);
  const double y0 = std::min(cy - h / 2, cy + h / 2), y1 = std::max(cy - h / 2, cy + h / 2);
  const bool sides_x = (x1 - x0) - 2 * R > t, sides_y = (y1 - y0) - 2 * R > t, corners = R > t;
  // The pieces run up the left side, along the top, down the right and back along the bottom, each
  // starting where the one before ended. Sides or corners too short to draw are left out.
  if (sides_y) out->push_back(line(x0, y0 + R, x0, y1 - R));
  if (corners) out->push_back(frame_corner(kind, R, x0, y1 - R, x0 + R, y1, x0, y1, 1, -1));
  if (sides_x) out->push_back(line(x0 + R, y1, x1 - R, y1));
  if (corners) out->push_back(frame_corner(kind, R, x1 - R, y1, x1, y1 - R, x1, y1, -1, -1));
  if (sides_y) out->push_back(line(x1, y1 - R, x1, y0 + R));
  if (corners) out->push_back(frame_corner(kind, R, x1, y0 + R, x1 - R, y0, x1, y0, -1, 1));
  if (sides_x) out->push_back(line(x1 - R, y0, x0 + R, y0));
  if (corners) out->push_back(frame_corner(kind, R, x0 + R, y0, x0, y0 + R, x0, y0, 1, 1));
  return true;
}

// Two parallel sides joined by half circles, lying along the longer extent. Two extents that agree
// within the tolerance give a full circle of two arcs.
bool keyway_outline(double x, double y, double L, double W, int mode, double t, Outline2D* out) {
  out->clear();
  if (std::fabs(L) < t && std::fabs(W) < t) return false;
  const double sL = sign_of(L), sW = sign_of(W), aL = std::fabs(L), aW = std::fabs(W);
  double cx = x, cy = y;
  if (mode == 1 || mode == 2) cx = x + L / 2, cy = y + W / 2;
  if (mode == 3 || mode == 4) {
    // In modes 3 and 4 the given point is the centre of the first end arc, so the middle lies half
    // the distance between the arc centres away. With L = 30 and W = 10 that is x + 10, and the
    // first arc centre comes out at x again.
    if (aL > aW) cx = x + (aL - aW) * sL / 2;
    if (aW > aL) cy = y + (aW - aL) * sW / 2;
  }
  const double r = std::min(aL, aW) / 2, hx = L / 2, hy = W / 2;
  if (std::fabs(aL - aW) >= t && aW > aL) {
    // e carries the sign of the long extent, so the straight sides are shortened towards the
    // middle for negative sizes too. At L = 10 and W = 20 about the origin, e is 5, the sides run
    // from y = -5 to 5, and the end arcs reach -10 and 10.
    const double e = aL * sW / 2, x1 = cx - hx, x2 = cx + hx, y1 = cy - hy + e, y2 = cy + hy - e;
    *out = {line(x1, y1, x1, y2), arc(x1, y2, cx, cy + hy, x2, y2, cx, y2, r), line(x2, y2, x2, y1),
            arc(x2, y1, cx, cy - hy, x1, y1, cx, y1, r)};
  } else if (std::fabs(aL - aW) >= t) {
    // The same with the axes exchanged: for 30 by 10 about the origin, the sides run from x = -10
    // to 10 at y = -5 and 5, and the arcs reach -15 and 15.
    const double e = aW * sL / 2, x1 = cx - hx + e, x2 = cx + hx - e, y1 = cy - hy, y2 = cy + hy;
    *out = {line(x1, y1, x2, y1), arc(x2, y1, cx + hx, cy, x2, y2, x2, cy, r), line(x2, y2, x1, y2),
            arc(x1, y2, cx - hx, cy, x1, y1, x1, cy, r)};
  } else {
    *out = {arc(cx - r, cy, cx, cy + r, cx + r, cy, cx, cy, r), arc(cx - r, cy, cx, cy - r, cx + r, cy, cx, cy, r)};
  }
  return true;
}

// ---- Contours ----

Contour2D* create_rectangle(double x, double y, double width, double height, int mode, double angle) {
  Outline2D pieces;
  if (!rectangle_outline(x, y, width, height, mode, get_Zor_epsilon_2d(), &pieces)) return shape_failed();
  const double values[7] = {width, height, 0, 0, x, y, angle};
  return build_box_shape(pieces, x, y, angle, kPrimRectangle, mode, 0, values);
}

Contour2D* create_frame_prim(double x, double y, double width, double height, double corner, int mode,
                             int corner_kind, double angle) {
  const double t = get_Zor_epsilon_2d();
  Outline2D pieces;
  if (!frame_outline(x, y, width, height, corner, mode, corner_kind, t, &pieces)) return shape_failed();
  // The corner is recorded as frame_outline used it: without its sign, and as zero when below the
  // tolerance.
  const double R = std::fabs(corner) < t ? 0 : std::fabs(corner);
  const double values[7] = {width, height, R, 0, x, y, angle};
  return build_box_shape(pieces, x, y, angle, kPrimFrame, mode, corner_kind, values);
}

Contour2D* create_keyway_prim(double x, double y, double x_extent, double y_extent, int mode, double angle) {
  Outline2D pieces;
  if (!keyway_outline(x, y, x_extent, y_extent, mode, get_Zor_epsilon_2d(), &pieces)) return shape_failed();
  const double values[7] = {x_extent, y_extent, 0, 0, x, y, angle};
  return build_box_shape(pieces, x, y, angle, kPrimKeyway, mode, 0, values);
}

Contour2D* create_circle_prim(double x, double y, double radius, int mode, int size_entry, int, int) {
  if (std::fabs(radius) < get_Zor_epsilon_2d()) return shape_failed();
  const double r = std::fabs(radius);
  // Two half circles, both from the right end to the left one, over the top and under the bottom.
  // There is nothing to turn, so the pieces skip build_box_shape and the recorded angle is 0.
  const Outline2D pieces = {arc(x + r, y, x, y + r, x - r, y, x, y, r), arc(x + r, y, x, y - r, x - r, y, x, y, r)};
  const double values[7] = {0, 0, radius, 0, x, y, 0};
  return finish(contour_of(pieces), kPrimCircle, mode, size_entry, values);
}

Contour2D* create_elprim(double x, double y, double width, double height, int mode, int, int) {
  const double t = get_Zor_epsilon_2d();
  if (std::fabs(width) < t && std::fabs(height) < t) return shape_failed();
  double *xs = nullptr, *ys = nullptr;
  // The half extents are the two axes of a full turn. No pieces are used here: the whole ellipse
  // is one spline element.
  const int n = ellipse_to_bezier(x, y, width / 2, height / 2, 0, 0, kFullTurn, t, &xs, &ys);
  // The contour is made only once its spline exists, so a failed
  // approximation leaves no empty contour in the detail.
  Element2D* spline = n > 0 ? create_spline_nodraw(n, xs, ys) : nullptr;
  // Reached on failure as well; free accepts the null pointers set above.
  std::free(xs), std::free(ys);
  if (!spline) {
    error_message2d(kOutOfMemory);
    return nullptr;
  }
  Contour2D* c = new_contour();
  if (!c) {
    // The spline is not yet part of any contour at this point, so it has to be deleted by itself.
    delete_element(spline);
    error_message2d(kOutOfMemory);
    return nullptr;
  }
  add_contour_element(c, spline);
  const double values[7] = {width, height, 0, 0, x, y, 0};
  return finish(c, kPrimEllipse, mode, 0, values);
}

// ---- Turned bodies ----

namespace {
// Gives each element of a turned body an undo step of its own. A null element opens no step, so a
// failed creation leaves no empty one behind.
Element2D* recorded(Element2D* e) {
  if (!e) return nullptr;
  Undo_beginStep();
  Undo_createE(e);
  Undo_closeStep();
  return e;
}
}  // namespace

// The turning axis is the line y = 0 and just the half above it is drawn, so diameters are halved
// to give y.
Element2D* create_turn_cylinder(double start_x, double length, double diameter) {
  return recorded(create_line(start_x, diameter / 2, start_x + length, diameter / 2));
}

Element2D* create_turn_cone(double start_x, double length, double first_diameter, double second_diameter) {
  // The slanted edge between the two radii: from x = 0 with length 30 and diameters 20 and 10 it
  // runs from (0,10) to (30,5).
  return recorded(create_line(start_x, first_diameter / 2, start_x + length, second_diameter / 2));
}

Element2D* create_turn_sphere(double centre_x, double diameter) {
  const double r = diameter / 2;
  // The upper half circle, starting and ending on the axis.
  return recorded(create_arc(centre_x - r, 0, centre_x, r, centre_x + r, 0, centre_x, 0, r));
}

Element2D* create_turn_torus(double centre_x, double outer_diameter, double section_radius) {
  // The section's centre lies one section radius below the outer surface. With an outer diameter
  // of 40 and a section radius of 5 it is at y = 15, and the arc rises from there to its top at
  // 20.
  const double r = section_radius, cy = outer_diameter / 2 - r;
  return recorded(create_arc(centre_x - r, cy, centre_x, outer_diameter / 2, centre_x + r, cy, centre_x, cy, r));
}

Element2D* create_turn_face(double x, double first_diameter, double second_diameter) {
  // Both ends share one x, so the face is a line at right angles to the axis between the two
  // radii.
  return recorded(create_line(x, first_diameter / 2, x, second_diameter / 2));
}

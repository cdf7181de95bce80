#pragma once
// Picking in the current detail: the object nearest to the locator within
// the pick aperture, and the directions and extents of objects. The pick
// state, boxes and the layout of texts are the model's (pick_state2d.h), and
// so are the measures of points, segments, arcs and Bezier strokes against
// it (pick_measures2d.h).
#include <cstdint>
#include <functional>

#include "lib2d/pick_measures2d.h"
#include "lib2d/pick_state2d.h"

struct Element2D;
struct Contour2D;
struct Text2D;
struct Dimension2D;
struct ObjectRef2D;
struct SplineData2D;

// Back to the state at load, with what the picking keeps between calls.
void reset_pick_state2d();

// The aperture in drawing units: window width of the detail over the
// graphic window's width in pixels, times the aperture.
double pick_aperture_units();

// Flags: 1 markers and circles, 2 lines, 4 arcs, 8 splines, 16 contour
// members only (with no type bit) or also, 32 members count for the type
// bits given.
int element_hits_aperture(const Element2D* e, int flags);
Element2D* find_element_near(int flags);
Element2D* pick_contour_member(const Contour2D* c);
Text2D* find_text_near();
int text_hits_aperture(const Text2D* t);
Dimension2D* find_dimension_near();
int dimension_hits_aperture(const Dimension2D* d);
int dimension_text_hits_aperture(const Text2D* block, double upper, double lower);
Contour2D* find_contour_of_element(const Element2D* e);
Contour2D* find_next_contour_of_element(const Element2D* e);
// The end point of a visible element nearest to (x, y) (Manhattan), or null.
const struct DetailPoint* nearest_element_end_point(double x, double y);
void find_continuation_at_contour_end(ObjectRef2D* out, const Contour2D* c, const Element2D* end_member,
                                      int flag);

// Directions as (sine, cosine) of the direction angle; (0, 0) when
// degenerate.
void line_direction(double x1, double y1, double x2, double y2, double* s, double* c);
void arc_direction(const Element2D* arc, double* s, double* c);
void spline_direction(const SplineData2D& spline, double* s, double* c);
int element_direction(const Element2D* e, double* s, double* c);
void element_start_angle(const Element2D* e, double* degrees);
void element_end_angle(const Element2D* e, double* degrees);
void contour_start_angle(const Contour2D* c, double* degrees);
void contour_end_angle(const Contour2D* c, double* degrees);

extern "C" int minmax_element(double* x, double* y, double* width, double* height);
void extend_box_by_arc(Box2D* box, double sx, double sy, double ix, double iy, double ex, double ey,
                       double cx, double cy, double r);
void spline_extents(Box2D* box, const Element2D* spline);
void text_extents(Box2D* box, const Text2D* t);
void dimension_text_extents(Box2D* box, const Text2D* block, double upper, double lower);
void dimension_extents(Box2D* box, const Dimension2D* d);
void extend_box_by_picture(Box2D* box);
int core_entities_extents(Box2D* box);
// The core's shown entities on shown levels, their points given in the
// detail's plane (u, v pairs); the visitor returns false to stop. 0 when
// there is no detail or no buffer.
struct CoreEntityInPlane2D {
  int kind;  // 1 point, 2 line, 3 polyline, 4 curve (Bezier points)
  int colour;
  int count;
  const double* uv;
};
int for_each_core_entity_in_plane(const std::function<bool(const CoreEntityInPlane2D&)>& visit);

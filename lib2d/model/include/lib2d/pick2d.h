#pragma once
// Picking in the current detail: the object nearest to the locator within
// the pick aperture, the directions and extents of objects, and the layout
// of texts that gives them their boxes.
#include <cstdint>
#include <functional>

struct Element2D;
struct Contour2D;
struct Text2D;
struct Dimension2D;
struct ObjectRef2D;
struct SplineData2D;

// The pick state, shared by the picking functions and their callers.
struct PickState2D {
  double locator_x = 0, locator_y = 0;
  double nearest = 0;  // lowered by every successful test
  double nearest_x = 0, nearest_y = 0, nearest_t = 0;
  int32_t aperture = 5;  // pixels
  uint16_t colour_mask = 0xFFFF;
  const Element2D* skip = nullptr;
};
PickState2D& pick_state2d();
void reset_pick_state2d();

void set_locator2d(double x, double y);
extern "C" void set_norma(double start_distance);
extern "C" void set_koridor(int32_t pixels);
void set_pick_color_mask(int32_t mask);  // -1: every colour
void set_pick_skip_element(const Element2D* e);
void set_nearest_point(double x, double y, double parameter);
void get_nearest_point(double* x, double* y, double* parameter);
double nearest_parameter();
// The aperture in drawing units: window width of the detail over the
// graphic window's width in pixels, times the aperture.
double pick_aperture_units();
void SetTextContourHeight2D(double height);

// The object tests on the pick state: each lowers the nearest distance
// (and sets the nearest point) when its figure comes nearer the locator.
void test_segment_near(double sx, double sy, double ex, double ey);
void test_arc_near(double sx, double sy, double mx, double my, double ex, double ey, double cx, double cy, double r);
// The segments of a spline within its parameter range, segment by segment
// (boxes first); also sets the nearest parameter.
void pick_spline_distance(const SplineData2D& spline);
// One cubic Bezier segment.
void pick_bezier_distance(const double x[4], const double y[4]);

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

// An x/y box that starts empty.
struct Box2D {
  double xmin = 3.4028234663852886e38, ymin = 3.4028234663852886e38;
  double xmax = -3.4028234663852886e38, ymax = -3.4028234663852886e38;
  void add(double x, double y);
  bool empty() const { return xmin > xmax; }
};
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

// The rectangle of the detail's background picture, when one is shown,
// comes from the part of the library that keeps the picture.
struct TextLayoutHooks {
  int (*picture_box)(double* xmin, double* ymin, double* xmax, double* ymax) = nullptr;
};
void set_text_layout_hooks(const TextLayoutHooks& hooks);
// The laid-out length, lowest and highest extent of a text (of a
// dimension's text with its deviation texts); 1 when laid out, 0 when its
// font cannot be loaded (the text keeps its values).
int layout_text(Text2D* t);
int layout_dimension_text(Text2D* block, double upper, double lower);

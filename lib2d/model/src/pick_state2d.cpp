// The pick state of the current detail, boxes, and the hook of the
// background picture.
#include "lib2d/pick_state2d.h"

#include "font_data.h"
#include "lib2d/context2d.h"
#include "lib2d/detail.h"

namespace {

TextLayoutHooks& layout_hooks() {
  // Wiring of the session: a higher layer fills it once when the library is
  // loaded.
  return session_context2d().parts.get<TextLayoutHooks>();
}

PickState2D& st() { return pick_state2d(); }

}  // namespace

PickState2D& pick_state2d() {
  return session_context2d().parts.get<PickState2D>();
}

void set_locator2d(double x, double y) {
  st().locator_x = x;
  st().locator_y = y;
}
extern "C" void set_norma(double start_distance) { st().nearest = start_distance; }
extern "C" void set_koridor(int32_t pixels) { st().aperture = pixels; }
void set_pick_color_mask(int32_t mask) { st().colour_mask = static_cast<uint16_t>(mask == -1 ? 0xFFFF : mask); }
void set_pick_skip_element(const Element2D* e) { st().skip = e; }
void set_nearest_point(double x, double y, double parameter) {
  st().nearest_x = x, st().nearest_y = y, st().nearest_t = parameter;
}
void get_nearest_point(double* x, double* y, double* parameter) {
  *x = st().nearest_x, *y = st().nearest_y, *parameter = st().nearest_t;
}
double nearest_parameter() { return st().nearest_t; }
void SetTextContourHeight2D(double height) {
  set_stroke_contour_height(0, height);
  set_stroke_contour_height(1, height);
}

void Box2D::add(double x, double y) {
  if (x < xmin) xmin = x;
  if (x > xmax) xmax = x;
  if (y < ymin) ymin = y;
  if (y > ymax) ymax = y;
}

// ---- layout ----

void set_text_layout_hooks(const TextLayoutHooks& hooks) { layout_hooks() = hooks; }
const TextLayoutHooks& text_layout_hooks() { return layout_hooks(); }

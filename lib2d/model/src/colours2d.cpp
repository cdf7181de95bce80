// Default colours of the seven object categories. A setting of 12 makes a
// category cycle through the colours 0..11, one step per object made.
#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "utils/dialog_fields.h"

namespace {

// The values index ColourState2D::setting, and kCategories, being last, gives their count. A
// category added here needs an element in that array too, or the assertion below stops the build.
enum Category { kDim, kText, kContour, kLine, kArc, kMarker, kSpline, kCategories };

using Colours = ColourState2D;
static_assert(sizeof Colours{}.setting / sizeof(int32_t) == kCategories);

// The detail's colours.
Colours& colours() { return detail_context2d().colours; }

// Lets SetOrCycleIndex update the caller's running index from the category's setting. A call can
// move the cycle on, so ask once for each object made and keep the answer.
int32_t next_colour(int32_t* running, Category cat) {
  SetOrCycleIndex(running, colours().setting[cat]);
  return *running;
}

}  // namespace

int32_t ZorSetDimColor(int32_t c) { return colours().setting[kDim] = c; }
int32_t ZorSetTextColor(int32_t c) { return colours().setting[kText] = c; }
int32_t ZorSetConturColor(int32_t c) { return colours().setting[kContour] = c; }
int32_t ZorSetLineColor(int32_t c) { return colours().setting[kLine] = c; }
int32_t ZorSetArcColor(int32_t c) { return colours().setting[kArc] = c; }
int32_t ZorSetMarkerColor(int32_t c) { return colours().setting[kMarker] = c; }
int32_t ZorSetSplineColor(int32_t c) { return colours().setting[kSpline] = c; }

int32_t current_dimension_color() { return next_colour(&colours().run_dim, kDim); }
int32_t current_text_color() { return next_colour(&colours().run_text, kText); }
int32_t current_contour_color() { return next_colour(&colours().run_contour, kContour); }
int32_t current_line_color() { return next_colour(&colours().run_line, kLine); }
int32_t current_marker_color() { return next_colour(&colours().run_marker, kMarker); }
int32_t current_arc_color() { return next_colour(&colours().run_arc, kArc); }
// Circles share the arc setting but keep their own running index, so making arcs does not move the
// circles' cycle on.
int32_t current_circle_color() { return next_colour(&colours().run_circle, kArc); }
int32_t current_spline_color() { return next_colour(&colours().run_spline, kSpline); }

// A type without a case, not just a spline, draws on the spline colour and its running index.
int32_t current_element_color(int32_t type) {
  switch (type) {
    case kElemMarker: return current_marker_color();
    case kElemLine: return current_line_color();
    case kElemArc: return current_arc_color();
    case kElemCircle: return current_circle_color();
    default: return current_spline_color();
  }
}

// The slots run text, contour, marker, line, arc, spline, dimension, which is not the order of
// Category. The reader's colour record is filled in this order, so it must match
// set_colour_settings slot for slot.
void get_colour_settings(int32_t out[7]) {
  const Colours& c = colours();
  out[0] = c.setting[kText];
  out[1] = c.setting[kContour];
  out[2] = c.setting[kMarker];
  out[3] = c.setting[kLine];
  out[4] = c.setting[kArc];
  out[5] = c.setting[kSpline];
  out[6] = c.setting[kDim];
}

void set_colour_settings(const int32_t in[7]) {
  Colours& c = colours();
  c.setting[kText] = in[0];
  c.setting[kContour] = in[1];
  c.setting[kMarker] = in[2];
  c.setting[kLine] = in[3];
  c.setting[kArc] = in[4];
  c.setting[kSpline] = in[5];
  c.setting[kDim] = in[6];
}

// Puts back the running indexes as well as the settings, for the detail context in force.
void reset_colour_state() { colours() = Colours{}; }

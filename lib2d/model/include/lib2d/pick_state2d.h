#pragma once
// The pick state of the current detail (the locator, the nearest distance
// and point so far, the aperture and the filters), the boxes of extents,
// and the layout of texts that gives them their boxes. The picking itself
// measures objects against it (pick2d.h).
#include <cstdint>

struct Element2D;
struct Text2D;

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

void set_locator2d(double x, double y);
extern "C" void set_norma(double start_distance);
extern "C" void set_koridor(int32_t pixels);
void set_pick_color_mask(int32_t mask);  // -1: every colour
void set_pick_skip_element(const Element2D* e);
void set_nearest_point(double x, double y, double parameter);
void get_nearest_point(double* x, double* y, double* parameter);
double nearest_parameter();
void SetTextContourHeight2D(double height);

// An x/y box that starts empty.
struct Box2D {
  double xmin = 3.4028234663852886e38, ymin = 3.4028234663852886e38;
  double xmax = -3.4028234663852886e38, ymax = -3.4028234663852886e38;
  void add(double x, double y);
  bool empty() const { return xmin > xmax; }
};

// The rectangle of the detail's background picture, when one is shown,
// comes from the part of the library that keeps the picture.
struct TextLayoutHooks {
  int (*picture_box)(double* xmin, double* ymin, double* xmax, double* ymax) = nullptr;
};
void set_text_layout_hooks(const TextLayoutHooks& hooks);
// The laid-out length, lowest and highest extent of a text (of a
// dimension's text with its deviation texts); 1 when laid out, 0 when its
// font cannot be loaded (the text keeps its values). The text layout
// (text_layout2d.h) does it.
int layout_text(Text2D* t);
int layout_dimension_text(Text2D* block, double upper, double lower);
// The hooks registered (none: null).
const TextLayoutHooks& text_layout_hooks();

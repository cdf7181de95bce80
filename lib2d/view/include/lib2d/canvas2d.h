#pragma once
// The thin layer between the 2D primitives and the device context: every
// GDI call of the 2D drawing goes through one Canvas2D over the view's
// drawing context, in pixels, with the pen of the current colour and
// style selected while it lives (when asked for) and put back after.
#include <vector>

#include "platform/gdi.h"

class Canvas2D {
 public:
  // with_pen: the pen of the current colour and style is selected for the
  // canvas's life.
  explicit Canvas2D(bool with_pen = true);
  ~Canvas2D();
  Canvas2D(const Canvas2D&) = delete;
  Canvas2D& operator=(const Canvas2D&) = delete;

  HDC dc() const { return dc_; }
  void move_to(int x, int y);
  void line_to(int x, int y);
  void polyline(const POINT* points, int count);
  void bezier(const POINT points[4]);
  // Filled figures with the brush of a drawing colour (or of the current
  // one when colour is negative) under the winding rule; the fill mode
  // and brush of the context are restored afterwards.
  void fill_polygons(int colour, const std::vector<POINT>& points, const std::vector<int>& counts);
  void fill_ellipse(int colour, int left, int top, int right, int bottom);
  void fill_rectangle(int colour, int left, int top, int right, int bottom);
  void ellipse_outline(int left, int top, int right, int bottom);
  void rectangle_outline(int left, int top, int right, int bottom);

 private:
  HDC dc_;
  bool pen_;
};

/*
 * Keeps the mapping between the world window of the drawing and the pixel rectangle it is drawn
 * in. Setters store the pixel rectangle and the world bounds separately; FitWindowToAspect2D then
 * reconciles the two and derives the scales and offsets that the conversions use, so it has to run
 * after either changes. Points on their way to pixels first pass through an optional shift or
 * rotation, which the way back ignores. The state belongs to the session, and a single saved copy
 * lets drawing move to another device context for a while and return.
 */
#include "lib2d/view2d.h"

#include <algorithm>
#include <cmath>

#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "model/views.h"

namespace {

constexpr double kPixelLimit = 32000;
constexpr double kRotateMinRadius = 2.3841858e-7;
constexpr double kSlideEps = 1.1920929e-7;

View2D& V() { return view2d(); }

// Moves a point by the active transform: mode 1 shifts, mode 2 rotates about a centre, and other
// modes leave it alone. Turning (1, 0) about the origin by a quarter turn gives (0, 1).
void apply_transform(double& x, double& y) {
  const View2D& v = V();
  if (v.transform_mode == 1) {
    x += v.shift_dx;
    y += v.shift_dy;
  } else if (v.transform_mode == 2) {
    double r = std::hypot(x - v.rot_cx, y - v.rot_cy);
    // At the centre itself the direction is meaningless, and the point would not move anyway.
    if (r > kRotateMinRadius) {
      double a = std::atan2(y - v.rot_cy, x - v.rot_cx) + v.rot_angle;
      x = v.rot_cx + r * std::cos(a);
      y = v.rot_cy + r * std::sin(a);
    }
  }
}

void refresh_clip() {
  View2D& v = V();
  v.clip_xmin = v.xmin;
  v.clip_xmax = v.xmax;
  v.clip_ymin = v.ymin;
  v.clip_ymax = v.ymax;
}

// A coordinate beyond the pixel range lands on its limit; one that is no
// number at all (a damaged record's inf - inf) lands off the screen too,
// never in an undefined conversion.
int truncate_pixel(double v) {
  // The test for NaN comes first because clamp would let it through to the conversion.
  return std::isnan(v) ? static_cast<int>(-kPixelLimit) : static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

// Moves end a along the segment onto the limit it lies beyond in one
// coordinate (0: x, 1: y); only clamps when the segment is flat in it.
void slide_end(double& ax, double& ay, double bx, double by, int axis) {
  double& a = axis == 0 ? ax : ay;
  double b = axis == 0 ? bx : by;
  double& other = axis == 0 ? ay : ax;
  double other_b = axis == 0 ? by : bx;
  if (std::fabs(a) <= kPixelLimit) return;
  double limit = a > 0 ? kPixelLimit : -kPixelLimit;
  // The other coordinate follows the slope of the segment. With a at (64000, 100) and b at (0, 0),
  // x becomes 32000 and y becomes 50. The flat case is excluded because it would divide by nearly
  // zero.
  if (std::fabs(a - b) > kSlideEps) other = other + (other_b - other) * (a - limit) / (a - b);
  a = limit;
}

}  // namespace

View2D& view2d() {
  return session_context2d().parts.get<View2D>();
}

void reset_view2d() { view2d() = View2D{}; }

void SetPixelRect2D(int left, int top, int right, int bottom) {
  View2D& v = V();
  v.left = left;
  v.top = top;
  v.right = right;
  v.bottom = bottom;
}

void TakeGraphicWindowRect2D() {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  zor_get_graph_window(&x0, &y0, &w, &h, nullptr, nullptr);
  SetPixelRect2D(x0, y0, x0 + w, y0 + h);
}

// Starts with a world window 200 wide, centred on the origin. A rectangle of 800 by 600 pixels
// gives aspect 0.75, height 150 and y from -75 to 75. Scales and offsets are not set here.
void InitView2D() {
  View2D& v = V();
  v.pixel_width = v.right - v.left;
  v.pixel_height = v.bottom - v.top;
  v.pixel_width_d = v.pixel_width;
  v.pixel_height_d = v.pixel_height;
  v.aspect = v.pixel_width != 0 ? v.pixel_height_d / v.pixel_width_d : 0.75;
  v.width = 200;
  v.height = 200 * v.aspect;
  v.xmin = -100;
  v.xmax = 100;
  v.ymin = -v.height / 2;
  v.ymax = v.height / 2;
  refresh_clip();
  v.initialised = 1;
}

void UpdatePixelExtent2D() {
  View2D& v = V();
  v.pixel_width = v.right - v.left;
  v.pixel_height = v.bottom - v.top;
  v.pixel_width_d = v.pixel_width;
  v.pixel_height_d = v.pixel_height;
  // An empty rectangle keeps the former aspect and window, which avoids a division by zero and a
  // zero aspect.
  if (v.pixel_width == 0 || v.pixel_height == 0) return;
  v.aspect = v.pixel_height_d / v.pixel_width_d;
  v.ymin = v.ymax - v.height;
  refresh_clip();
}

// Resizes the world window with its upper left corner held: xmin and ymax stay while xmax and ymin
// move. Nothing is scaled while the pixel rectangle is empty.
void ScaleWorldWindow2D(double kx, double ky) {
  View2D& v = V();
  UpdatePixelExtent2D();
  if (v.pixel_width == 0 || v.pixel_height == 0) return;
  v.width *= kx;
  v.height *= ky;
  v.ymin = v.ymax - v.height;
  v.xmax = v.xmin + v.width;
  refresh_clip();
}

void FitWindowToAspect2D() {
  View2D& v = V();
  double d = v.width * v.aspect;
  if (v.height >= d) {
    double w = v.height / v.aspect;
    v.xmin -= (w - v.width) / 2;
    v.width = w;
  } else {
    v.ymin -= (d - v.height) / 2;
    v.height = d;
  }
  v.xmax = v.xmin + v.width;
  v.ymax = v.ymin + v.height;
  refresh_clip();
  v.scale_x = v.pixel_width_d / v.width;
  v.scale_y = v.pixel_height_d / v.height;
  // These offsets put xmin on the left pixel edge and ymax on the top one, as pixel y runs
  // downwards.
  v.offset_x = v.left - v.xmin * v.scale_x;
  v.offset_y = v.top + v.ymax * v.scale_y;
}

// Stores the bounds only. Clip limits, scales and offsets keep their old values until
// FitWindowToAspect2D runs.
void SetWorldBounds2D(double x0, double y0, double width, double height) {
  View2D& v = V();
  v.xmin = x0;
  v.ymin = y0;
  v.width = width;
  v.height = height;
  v.xmax = x0 + width;
  v.ymax = y0 + height;
}

void SetWorldWindow2D(double x0, double y0, double width, double height) {
  SetWorldBounds2D(x0, y0, width, height);
  FitWindowToAspect2D();
}

namespace {

// The one slot of the saved view (printing and previews do not nest).
struct SavedView2D {
  int left, top, right, bottom, pixel_width, pixel_height;
  double xmin, ymin, xmax, ymax, width, height, aspect;
};

SavedView2D& saved_view() { return session_context2d().parts.get<SavedView2D>(); }

}  // namespace

// A second save overwrites the first. Scales, offsets and the transform are not part of the saved
// state.
void SaveViewState2D() {
  const View2D& v = V();
  saved_view() = SavedView2D{v.left, v.top,  v.right, v.bottom, v.pixel_width, v.pixel_height, v.xmin,
                             v.ymin, v.xmax, v.ymax,  v.width, v.height,      v.aspect};
}

void RestoreViewState2D() {
  const SavedView2D& s = saved_view();
  View2D& v = V();
  SetPixelRect2D(s.left, s.top, s.right, s.bottom);
  v.pixel_width = s.pixel_width;
  v.pixel_height = s.pixel_height;
  v.pixel_width_d = s.pixel_width;
  v.pixel_height_d = s.pixel_height;
  SetWorldBounds2D(s.xmin, s.ymin, s.width, s.height);
  // The saved edges are put back as they were, since recomputing them from origin plus size could
  // round differently.
  v.xmax = s.xmax;
  v.ymax = s.ymax;
  v.aspect = s.aspect;
}

// Takes the display first, so that the view is saved and switched under it. Only the pixel
// rectangle is replaced; the scales must be fitted again before drawing to the new context.
HandedOverContext2D::HandedOverContext2D(HDC dc, int pixel_width, int pixel_height) {
  EnterDisplay();
  SaveViewState2D();
  View2D& v = V();
  v.handed_over = dc;
  v.own_context = 0;
  SetPixelRect2D(0, 0, pixel_width, pixel_height);
}

HandedOverContext2D::~HandedOverContext2D() {
  RestoreViewState2D();
  View2D& v = V();
  v.own_context = 1;
  v.handed_over = nullptr;
  // The restored state carries no scales, so they are derived again before the display is
  // released.
  UpdatePixelExtent2D();
  FitWindowToAspect2D();
  LeaveDisplay();
}

void WorldToPixel2D(double x, double y, int* px, int* py) {
  const View2D& v = V();
  apply_transform(x, y);
  *px = truncate_pixel(v.scale_x * x + v.offset_x);
  *py = truncate_pixel(v.offset_y - v.scale_y * y);
}

// The inverse of the plain mapping, without the active transform: a pixel picked while a shift is
// set gives the unshifted world point.
void PixelToWorld2D(int px, int py, double* x, double* y) {
  const View2D& v = V();
  *x = (px - v.left) / v.scale_x + v.xmin;
  *y = (v.top - py) / v.scale_y + v.ymax;
}

void LineToPixels2D(double x1, double y1, double x2, double y2, int* px1, int* py1, int* px2, int* py2) {
  const View2D& v = V();
  apply_transform(x1, y1);
  apply_transform(x2, y2);
  double X1 = v.scale_x * x1 + v.offset_x, Y1 = v.offset_y - v.scale_y * y1;
  double X2 = v.scale_x * x2 + v.offset_x, Y2 = v.offset_y - v.scale_y * y2;
  // Each end is brought into range in x and then in y. The second end is slid along the segment to
  // the already moved first end, which still lies on the same line.
  slide_end(X1, Y1, X2, Y2, 0);
  slide_end(X1, Y1, X2, Y2, 1);
  slide_end(X2, Y2, X1, Y1, 0);
  slide_end(X2, Y2, X1, Y1, 1);
  *px1 = truncate_pixel(X1);
  *py1 = truncate_pixel(Y1);
  *px2 = truncate_pixel(X2);
  *py2 = truncate_pixel(Y2);
}

void SetShiftTransform2D(double dx, double dy) {
  View2D& v = V();
  v.transform_mode = 1;
  v.shift_dx = dx;
  v.shift_dy = dy;
}

void SetRotateTransform2D(double cx, double cy, double angle) {
  View2D& v = V();
  v.transform_mode = 2;
  v.rot_cx = cx;
  v.rot_cy = cy;
  v.rot_angle = angle;
}

void ClearTransform2D() { V().transform_mode = 0; }

// Gives the context handed over while one is in use, otherwise the current one of the graphics
// kernel.
HDC GetDrawDC2D() {
  const View2D& v = V();
  return v.own_context ? gksGetCurDC() : v.handed_over;
}

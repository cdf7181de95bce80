// Lines, arcs, circles, splines and Bezier segments in world coordinates.
#include <algorithm>
#include <cmath>

#include "lib2d/bezier_numerics.h"
#include "lib2d/context2d.h"
#include "lib2d/canvas2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/view2d.h"

namespace {

// One absolute threshold serves radii, control-polygon lengths, curve parameters and the doubled
// triangle area in DrawArc2D, so a change made for one of them shifts the others.
constexpr double kTiny = 1.1920929e-7;
constexpr double kTwoPi = 6.283185307179586;

View2D& V() { return view2d(); }

int code_of(double v, double lo, double hi) { return v > hi ? 1 : (v < lo ? -1 : 0); }

// 1 when the box lies wholly outside the clip window (never under a
// preview transform, where the drawn place differs from the stored one).
bool box_outside(double x1, double y1, double x2, double y2) {
  // The box is rejected when both corners fall in the same outer zone on one axis. With a clip
  // range of 0 to 100, x values -5 and -1 both code as -1 and reject; -5 and 105 code as -1 and 1
  // and are kept. The corners may come in either order, which DrawLine2D relies on.
  const View2D& v = V();
  if (v.transform_mode != 0) return false;
  int ax = code_of(x1, v.clip_xmin, v.clip_xmax), bx = code_of(x2, v.clip_xmin, v.clip_xmax);
  int ay = code_of(y1, v.clip_ymin, v.clip_ymax), by = code_of(y2, v.clip_ymin, v.clip_ymax);
  return (ax == bx && ax != 0) || (ay == by && ay != 0);
}

// The polyline buffer.
struct PolyBuffer {
  POINT pts[20];
  // Stays between 0 and 19 from one call to the next, so PolylineEnd2D has room for its closing
  // point.
  int count = 0;
};
PolyBuffer& B() {
  // A scratch buffer the drawing reuses (emptied by each polyline).
  return session_context2d().parts.get<PolyBuffer>();
}

void draw_points(const POINT* pts, int n) {
  if (n < 2) return;
  HDC dc = GetDrawDC2D();
  if (dc) Polyline(dc, pts, n);
}

// The clipped walk: runs of points outside the pixel window never reach
// the context except one point on each side of a crossing.
struct ClippedWalk {
  bool started = false;
  bool prev_inside = false;
  POINT prev{0, 0};

  static bool inside(POINT p) {
    const View2D& v = V();
    return p.x >= v.left && p.x <= v.right && p.y >= v.top && p.y <= v.bottom;
  }
  // The choice depends on the previous and the current point together. The first outside point
  // after a run is still added, so that the line reaches the window's edge; later outside points
  // are merely remembered in prev.
  void add(double x, double y) {
    POINT p;
    WorldToPixel2D(x, y, reinterpret_cast<int*>(&p.x), reinterpret_cast<int*>(&p.y));
    bool in = inside(p);
    if (!started) {
      started = true;
      if (in) PolylineAdd2D(p.x, p.y);
    } else if (!in && prev_inside) {
      PolylineAdd2D(p.x, p.y);
    } else if (in && !prev_inside) {
      // Without this flush the exit point of the earlier run would be joined to the new entry by a
      // line across the window.
      PolylineFlush2D();
      PolylineAdd2D(prev.x, prev.y);
      PolylineAdd2D(p.x, p.y);
    } else if (in) {
      PolylineAdd2D(p.x, p.y);
    }
    prev = p;
    prev_inside = in;
  }
  // Leaves the shared buffer empty on every path, since the next polyline would otherwise continue
  // from its leftovers.
  void end(double x, double y) {
    POINT p;
    WorldToPixel2D(x, y, reinterpret_cast<int*>(&p.x), reinterpret_cast<int*>(&p.y));
    bool in = inside(p);
    if (!in && prev_inside) {
      PolylineEnd2D(p.x, p.y);
    } else if (!in) {
      // An earlier run that left the window may still be waiting in the buffer.
      PolylineFlush2D();
    } else if (!prev_inside) {
      PolylineFlush2D();
      PolylineAdd2D(prev.x, prev.y);
      PolylineEnd2D(p.x, p.y);
    } else {
      PolylineEnd2D(p.x, p.y);
    }
  }
};

// The angular step of the walk for a radius: the square root of the
// pixel size over the radius.
// The angle of one chord of an arc of radius r: a pixel's deviation, but
// never finer than a 65536th of a turn, so that a radius of millions of
// pixels (or 1e300) still ends in a bounded number of chords.
double step_angle(double r) {
  constexpr double kFinest = kTwoPi / 65536;
  // A chord of angle h departs from its arc by about r*h*h/8, here an eighth of a pixel. With a
  // pixel size of 1 and r = 100, h is 0.1 and a full circle takes some 63 chords.
  const double h = std::sqrt((V().width / V().pixel_width_d) / r);
  return h > kFinest ? h : kFinest;
}

// Control points of the part t0..t1 of a cubic segment.
void sub_segment(double t0, double t1, const double x[4], const double y[4], double sx[4], double sy[4]) {
  double dx0 = 0, dx1 = 0, dy0 = 0, dy1 = 0;
  double x0 = bezier_value_deriv(t0, x[0], x[1], x[2], x[3], &dx0);
  double y0 = bezier_value_deriv(t0, y[0], y[1], y[2], y[3], &dy0);
  double x1 = bezier_value_deriv(t1, x[0], x[1], x[2], x[3], &dx1);
  double y1 = bezier_value_deriv(t1, y[0], y[1], y[2], y[3], &dy1);
  // The inner control points lie a third of the parameter span along the end tangents. For x = 0,
  // 3, 6, 9 and the part 0 to 0.5, the derivative is 9 and k is 1/6, giving 0, 1.5, 3, 4.5.
  double k = (t1 - t0) / 3;
  sx[0] = x0, sx[1] = x0 + k * dx0, sx[2] = x1 - k * dx1, sx[3] = x1;
  sy[0] = y0, sy[1] = y0 + k * dy0, sy[2] = y1 - k * dy1, sy[3] = y1;
}

// Halves of a cubic segment (de Casteljau at 0.5).
void split_half(const double p[4], double a[4], double b[4]) {
  // For 0, 4, 8, 8 the halves are 0, 2, 4, 5.5 and 5.5, 7, 8, 8; both hold the same middle value
  // m, so they meet without a gap.
  double p01 = (p[0] + p[1]) / 2, p12 = (p[1] + p[2]) / 2, p23 = (p[2] + p[3]) / 2;
  double p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2, m = (p012 + p123) / 2;
  a[0] = p[0], a[1] = p01, a[2] = p012, a[3] = m;
  b[0] = m, b[1] = p123, b[2] = p23, b[3] = p[3];
}

struct Window {
  double xmin, ymin, xmax, ymax;
};

// A Bezier curve stays within the hull of its control points, so their range being outside proves
// that the curve is. The reverse does not hold: a kept segment may still be invisible.
bool control_range_outside(const double x[4], const double y[4], const Window& w) {
  if (V().transform_mode != 0) return false;
  double x0 = x[0], x1 = x[0], y0 = y[0], y1 = y[0];
  extend_range3(&x0, x[1], x[2], x[3], &x1);
  extend_range3(&y0, y[1], y[2], y[3], &y1);
  int ax = code_of(x0, w.xmin, w.xmax), bx = code_of(x1, w.xmin, w.xmax);
  int ay = code_of(y0, w.ymin, w.ymax), by = code_of(y1, w.ymin, w.ymax);
  return (ax == bx && ax != 0) || (ay == by && ay != 0);
}

}  // namespace

void PolylineAdd2D(int px, int py) {
  PolyBuffer& b = B();
  b.pts[b.count] = POINT{px, py};
  // The count is still that of the points before this one, so 19 means the buffer has just filled.
  // The last point is carried over as the first of the next batch, which keeps the line joined.
  if (b.count == 19) {
    draw_points(b.pts, 20);
    b.pts[0] = POINT{px, py};
    b.count = 1;
  } else {
    ++b.count;
  }
}

void PolylineEnd2D(int px, int py) {
  PolyBuffer& b = B();
  // With no point to start from, the closing point is discarded too.
  if (b.count == 0) return;
  b.pts[b.count] = POINT{px, py};
  draw_points(b.pts, b.count + 1);
  b.count = 0;
}

void PolylineFlush2D() {
  PolyBuffer& b = B();
  if (b.count > 1) draw_points(b.pts, b.count);
  b.count = 0;
}

void DrawLine2D(int colour, double x1, double y1, double x2, double y2) {
  if (box_outside(x1, y1, x2, y2)) return;
  SetDrawColor2D(colour);
  int a, b, c, d;
  LineToPixels2D(x1, y1, x2, y2, &a, &b, &c, &d);
  Canvas2D cv;
  cv.move_to(a, b);
  cv.line_to(c, d);
}

void DrawArc2D(int colour, double sx, double sy, double mx, double my, double ex, double ey, double cx, double cy,
               double r) {
  if (box_outside(cx - r, cy - r, cx + r, cy + r) || r < kTiny) return;
  // Twice the signed area of the triangle start, middle, end; positive means counterclockwise.
  // Start (1,0), middle (0,1), end (-1,0) gives 2. The middle point serves for this sign and for
  // the coarse case below, while centre and radius are taken as given.
  double C = (mx - sx) * (ey - sy) - (ex - sx) * (my - sy);
  int D = C > 0 ? 1 : -1;
  // Coinciding start and end also give zero, so a full turn has to go through DrawCircle2D.
  if (std::fabs(C) < kTiny) {
    DrawLine2D(colour, sx, sy, ex, ey);
    return;
  }
  double h = step_angle(r);
  // Reached when the radius is below about 0.44 of a pixel.
  if (h > 1.5) {
    DrawLine2D(colour, sx, sy, mx, my);
    DrawLine2D(colour, mx, my, ex, ey);
    return;
  }
  double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx);
  // Stands in for cos h, with h itself standing in for sin h, so the walk turns its point without
  // trigonometry at each step.
  double k = 1 - h * h / 2;
  if (D == 1) {
    // Moves the start back a turn so that the angles rise to the end. From 3 to -3 the start
    // becomes -3.28 and the walk covers 0.28.
    if (a0 > a1) a0 -= kTwoPi;
  } else {
    h = -h;
    if (a0 < a1) a0 += kTwoPi;
  }
  SetDrawColor2D(colour);
  Canvas2D cv;
  ClippedWalk walk;
  double px = sx, py = sy;
  walk.add(px, py);
  // The last, partial step is left to walk.end, which takes the given end point and so hides the
  // small drift of the repeated rotation.
  while (D == 1 ? a0 + h < a1 : a0 + h > a1) {
    a0 += h;
    double nx = cx + (px - cx) * k - h * (py - cy);
    double ny = cy + k * (py - cy) + h * (px - cx);
    px = nx, py = ny;
    walk.add(px, py);
  }
  walk.end(ex, ey);
}

void DrawArcThroughPoints2D(int colour, double x1, double y1, double xm, double ym, double x2, double y2) {
  double cx = 0, cy = 0, r = 0;
  int direction = 0, collinear = 0;
  dug(x1, y1, xm, ym, x2, y2, &cx, &cy, &r, &direction, &collinear);
  if (collinear)
    DrawLine2D(colour, x1, y1, x2, y2);
  else
    DrawArc2D(colour, x1, y1, xm, ym, x2, y2, cx, cy, r);
}

void DrawCircle2D(int colour, double cx, double cy, double r) {
  if (box_outside(cx - r, cy - r, cx + r, cy + r) || r < kTiny) return;
  double h = step_angle(r);
  if (h > 1.5) {
    DrawLine2D(colour, cx + r, cy, cx, cy + r);
    DrawLine2D(colour, cx, cy + r, cx - r, cy);
    DrawLine2D(colour, cx - r, cy, cx, cy - r);
    DrawLine2D(colour, cx, cy - r, cx + r, cy);
    return;
  }
  double k = 1 - h * h / 2;
  SetDrawColor2D(colour);
  Canvas2D cv;
  ClippedWalk walk;
  double px = cx + r, py = cy, angle = 0;
  walk.add(px, py);
  while (angle + h < kTwoPi) {
    angle += h;
    double nx = cx + (px - cx) * k - h * (py - cy);
    double ny = cy + k * (py - cy) + h * (px - cx);
    px = nx, py = ny;
    walk.add(px, py);
  }
  walk.end(cx + r, cy);
}

void DrawSpline2D(int colour, const SplineData2D* spline) {
  if (!spline) return;
  SetDrawColor2D(colour);
  double lo = std::min(spline->first_param, spline->last_param);
  // Parameters count segments from zero: 2.5 is the middle of the third segment, between nodes 3
  // and 4. The loop below then stops at i = 3, and lo - i + 1 gives 0.5 as the local start.
  double hi = std::max(spline->first_param, spline->last_param);
  const SplineNode2D* node = spline->nodes;
  int i = 1;
  while (node && i < lo) {
    node = node->next;
    ++i;
  }
  if (!node || !node->next) return;
  const View2D& v = V();
  while (true) {
    const SplineNode2D* n2 = node->next;
    const double x[4] = {node->x, node->out_x, n2->in_x, n2->x};
    const double y[4] = {node->y, node->out_y, n2->in_y, n2->y};
    DrawBezier2D(std::max(lo - i + 1, 0.0), std::min(hi - i + 1, 1.0), x, y, v.clip_xmin, v.clip_ymin, v.clip_xmax,
                 v.clip_ymax);
    if (!n2->next || std::floor(hi) < i) break;
    node = n2;
    ++i;
  }
}

void DrawBezier2D(double t0, double t1, const double x[4], const double y[4], double clip_xmin, double clip_ymin,
                  double clip_xmax, double clip_ymax) {
  double L = 0;
  for (int k = 0; k < 3; ++k) L += std::fabs(x[k + 1] - x[k]) + std::fabs(y[k + 1] - y[k]);
  if (L < kTiny) return;
  const View2D& v = V();
  const Window window{clip_xmin, clip_ymin, clip_xmax, clip_ymax};
  // L is at least the curve's length, so q falls as the curve grows on the screen: 8000 pixels
  // give 0.00005, 8 pixels give 0.05 and 2 pixels give 0.2.
  double q = 0.4 * (v.width / v.pixel_width_d) / L;
  if (q < 0.00005) {
    // Longer than 8000 pixels on the screen: the context's coordinates
    // would not hold it, so the visible part is drawn in halves.
    double sx[4], sy[4];
    // Cutting to the wanted part first lets both halves be drawn over their full range 0 to 1. The
    // recursion ends as the halves shorten or drop out of the window.
    sub_segment(t0, t1, x, y, sx, sy);
    if (control_range_outside(sx, sy, window)) return;
    double ax[4], ay[4], bx[4], by[4];
    split_half(sx, ax, bx);
    split_half(sy, ay, by);
    DrawBezier2D(0, 1, ax, ay, clip_xmin, clip_ymin, clip_xmax, clip_ymax);
    DrawBezier2D(0, 1, bx, by, clip_xmin, clip_ymin, clip_xmax, clip_ymax);
    return;
  }
  double small = v.pixel_width >= 300 ? 0.05 : 0.2;
  if (q > small) {
    // At the segment's ends the stored node is taken unchanged, so neighbouring segments meet on
    // the same pixel.
    double x0 = t0 < kTiny ? x[0] : bezier_value(t0, x[0], x[1], x[2], x[3]);
    double y0 = t0 < kTiny ? y[0] : bezier_value(t0, y[0], y[1], y[2], y[3]);
    double x1 = t1 > 0.9999999 ? x[3] : bezier_value(t1, x[0], x[1], x[2], x[3]);
    double y1 = t1 > 0.9999999 ? y[3] : bezier_value(t1, y[0], y[1], y[2], y[3]);
    int a, b, c, d;
    WorldToPixel2D(x0, y0, &a, &b);
    WorldToPixel2D(x1, y1, &c, &d);
    Canvas2D cv;
    cv.move_to(a, b);
    cv.line_to(c, d);
    return;
  }
  if (control_range_outside(x, y, window)) return;
  double sx[4], sy[4];
  if (t1 - t0 > 0.99) {
    std::copy(x, x + 4, sx);
    std::copy(y, y + 4, sy);
  } else {
    sub_segment(t0, t1, x, y, sx, sy);
  }
  POINT pts[4];
  for (int k = 0; k < 4; ++k) WorldToPixel2D(sx[k], sy[k], reinterpret_cast<int*>(&pts[k].x), reinterpret_cast<int*>(&pts[k].y));
  Canvas2D cv;
  cv.bezier(pts);
}

namespace {

// The pixel box of two world corners in the colour's pen.
template <class F>
void draw_pixel_box(int colour, double x1, double y1, double x2, double y2, F&& draw) {
  SetDrawColor2D(colour);
  int a, b, c, d;
  WorldToPixel2D(x1, y1, &a, &b);
  WorldToPixel2D(x2, y2, &c, &d);
  Canvas2D cv;
  // Sorted after the conversion, so the world corners may come in any order.
  draw(cv, std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d));
}

}  // namespace

void DrawEllipseBox2D(int colour, double x1, double y1, double x2, double y2) {
  draw_pixel_box(colour, x1, y1, x2, y2, [](Canvas2D& cv, int l, int t, int r, int b) { cv.ellipse_outline(l, t, r, b); });
}

void DrawRectangleBox2D(int colour, double x1, double y1, double x2, double y2) {
  draw_pixel_box(colour, x1, y1, x2, y2,
                 [](Canvas2D& cv, int l, int t, int r, int b) { cv.rectangle_outline(l, t, r, b); });
}

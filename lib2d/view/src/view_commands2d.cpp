// The view commands of the hot keys: autoscale, zoom window, zoom out and
// the previous view.
#include <cmath>

#include "lib2d/core_link.h"
#include "lib2d/context2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "lib2d/messages2d.h"

namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr int kTooSmall = 766;
constexpr int kZoomPrompt = 25;

struct Window2D {
  double x0, y0, width, height;
};

struct ViewHistory2D {
  Window2D previous{};
  bool has_previous = false;
  Box2D extra;
};

ViewHistory2D& H() {
  return session_context2d().parts.get<ViewHistory2D>();
}

Window2D current_window() {
  const View2D& v = view2d();
  return Window2D{v.xmin, v.ymin, v.width, v.height};
}

void set_window(const Window2D& w) { SetDetailWindow2D(w.x0, w.y0, w.width, w.height); }

// There is one slot, so each call replaces the remembered view. It must run before the window
// changes.
void save_previous() {
  H().previous = current_window();
  H().has_previous = true;
}

void show(const Window2D& w) {
  set_window(w);
  RedrawDetail();
  set_detail_changed(1);
}

}  // namespace

// Sets the world window, which the detail keeps as its own.
void SetDetailWindow2D(double x0, double y0, double width, double height) {
  View2D& v = view2d();
  const double before = v.width;
  SetWorldBounds2D(x0, y0, width, height);
  // The scale value follows the width: going from 100 to 200 doubles it. The checks keep a zero or
  // damaged width from spoiling it for good, as each change multiplies the last value.
  if (before > 0 && v.width > 0 && std::isfinite(v.width / before)) v.scale_value *= v.width / before;
  if (Detail* d = current_detail()) {
    d->window[0] = x0, d->window[1] = y0, d->window[2] = width, d->window[3] = height;
  }
}

// Each axis is taken on its own. One whose span is below the tiny limit, or reversed, is ignored
// and stays as in a fresh box.
void SetExtraExtents2D(double xmin, double ymin, double xmax, double ymax) {
  Box2D& b = H().extra;
  b = Box2D{};
  if (xmin + kTiny <= xmax) b.xmin = xmin, b.xmax = xmax;
  if (ymin + kTiny <= ymax) b.ymin = ymin, b.ymax = ymax;
}

void ForgetPreviousView2D() { H().has_previous = false; }

// Fits the view to the union of everything that reports extents. Returns 0 and leaves the view and
// its history alone when there is nothing to show.
int AutoScale2D() {
  Box2D box;
  bool any = false;
  auto add_box = [&](double x0, double y0, double x1, double y1) {
    box.add(x0, y0);
    box.add(x1, y1);
    any = true;
  };
  Box2D picture;
  extend_box_by_picture(&picture);
  if (!picture.empty()) add_box(picture.xmin, picture.ymin, picture.xmax, picture.ymax);
  double x, y, w, h;
  if (minmax_element(&x, &y, &w, &h)) add_box(x, y, x + w, y + h);
  // The extra box widens each axis it has.
  const Box2D& extra = H().extra;
  // Only x is widened here, so an extra range in one direction does not invent bounds in the
  // other.
  if (extra.xmin <= extra.xmax) {
    box.xmin = std::fmin(box.xmin, extra.xmin), box.xmax = std::fmax(box.xmax, extra.xmax);
    any = true;
  }
  if (extra.ymin <= extra.ymax) {
    box.ymin = std::fmin(box.ymin, extra.ymin), box.ymax = std::fmax(box.ymax, extra.ymax);
    any = true;
  }
  if (auto f = interaction_hooks2d().construction_extents; f && f(&x, &y, &w, &h)) add_box(x, y, w, h);
  Box2D core;
  if (core_entities_extents(&core) && !core.empty()) add_box(core.xmin, core.ymin, core.xmax, core.ymax);
  // Bounds may have come in for one axis only; without a valid range in both there is no window to
  // set.
  if (!any || box.xmin > box.xmax || box.ymin > box.ymax) return 0;
  Window2D win{box.xmin, box.ymin, box.xmax - box.xmin, box.ymax - box.ymin};
  // Leaves a margin of 5 percent on each side: a range from 0 to 100 becomes -5 to 105.
  win.x0 -= 0.05 * win.width;
  win.y0 -= 0.05 * win.height;
  win.width *= 1.1;
  win.height *= 1.1;
  if (win.width <= kTiny && win.height <= kTiny) {
    // A single point: the view keeps its size, centred on it.
    const Window2D now = current_window();
    win.width = now.width;
    win.height = now.height;
    win.x0 -= 0.5 * win.width;
    win.y0 -= 0.5 * win.height;
  }
  save_previous();
  show(win);
  return 1;
}

// Doubles the window about its centre: x from 0 to 100 becomes -50 to 150.
void ZoomOut2D() {
  save_previous();
  Window2D w = current_window();
  show(Window2D{w.x0 - w.width / 2, w.y0 - w.height / 2, 2 * w.width, 2 * w.height});
}

// Swaps the current and the remembered view, so calling it twice returns to where it began.
void PreviousView2D() {
  if (!H().has_previous) return;
  Window2D now = current_window();
  Window2D back = H().previous;
  H().previous = now;
  show(back);
}

int ZoomWindow2D() {
  auto rect = interaction_hooks2d().window_rect;
  int px1, py1, px2, py2;
  // No hook, or a result below 1, ends the command before anything is changed.
  if (!rect || rect(kZoomPrompt, &px1, &py1, &px2, &py2) < 1) return 0;
  double x1, y1, x2, y2;
  PixelToWorld2D(px1, py1, &x1, &y1);
  PixelToWorld2D(px2, py2, &x2, &y2);
  double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
  const double tol = get_Zor_epsilon_2d();
  // The size is tested in world units, so the same pixel rectangle can be refused once the view is
  // zoomed in far enough.
  if (w < tol || h < tol) {
    error_message2d(kTooSmall);
    return 0;
  }
  save_previous();
  // The corners may be picked in any order, so the lower left one is built from the smaller
  // coordinates.
  show(Window2D{std::fmin(x1, x2), std::fmin(y1, y2), w, h});
  return 1;
}

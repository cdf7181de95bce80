// The grid of the standard views: dotted lines every GridDX and GridDY,
// drawn as the screen image of the reserved id -10, which is not pickable.
#include <cmath>

#include "display_neighbours.h"
#include "model/axis_marker.h"
#include "model/gdi_layer.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/views.h"
#include "base/shell_calls.h"
#include "model/session.h"

namespace zor::model {
namespace {

// Keeps the grid's steps, snap sensitivity and switch as session state and draws the grid as a
// single image. SetGridParams changes only that state and the button, so the new grid appears at
// the next DrawGrid, which erases the image it recorded and builds another from the current view
// window. ToggleGrid flips the switch and does the redrawing itself.
constexpr double kZero = 1.1920928955078125e-7;
constexpr int kGridId = -10;
// More lines than this in either direction are not drawn.
constexpr double kMaxLines = 50;

struct Grid {
  double dx = 20.0, dy = 20.0, sens = 0.2;
  int on = 0;
  bool image = false;
};

Grid& G() { return zor::model::session().state<Grid>(); }

void line(double x1, double y1, double x2, double y2) {
  const double xs[2] = {x1, x2}, ys[2] = {y1, y2};
  gks_polyline(xs, ys, 2);
}

}  // namespace

void read_grid_parameters() {
  Grid& g = G();
  double v = 0;
  // A parameter that cannot be read leaves the present value in place.
  if (param_get_double("Sys/Main/GridDX", &v)) g.dx = v;
  if (param_get_double("Sys/Main/GridDY", &v)) g.dy = v;
  if (param_get_double("Sys/Main/GridSens", &v)) g.sens = v;
}

void reset_grid_for_tests() { G() = Grid{}; }

}  // namespace zor::model

using namespace zor::model;

void GetGridParams(double* dx, double* dy, double* sens, int* on) {
  const Grid& g = G();
  if (dx) *dx = g.dx;
  if (dy) *dy = g.dy;
  if (sens) *sens = g.sens;
  if (on) *on = g.on;
}

void SetGridParams(double dx, double dy, double sens, int on) {
  Grid& g = G();
  g.dx = dx;
  g.dy = dy;
  g.sens = sens;
  g.on = on;
  zor::base::set_grid_button_state(on);
}

int GetGridSnapParams(double* dx, double* dy, double* sens) {
  int on = 0;
  GetGridParams(dx, dy, sens, &on);
  return on;
}

void DrawGrid() {
  Grid& g = G();
  // The old image goes before the checks below, so a grid switched off or too dense leaves no
  // stale lines.
  if (g.image) {
    gks_erase_image(kGridId);
    g.image = false;
  }
  if (!g.on) return;
  const int view = GetCurrentView();
  if (view == 3) return;
  ViewWindow w;
  GetViewRecord(&w, view);
  const double width = w.x2 - w.x1, height = w.y2 - w.y1;
  // A zero or negative step ends here, before it can divide the next line or keep a loop from
  // advancing.
  if (g.dx / width < kZero || g.dy / height < kZero) return;
  if (width / g.dx > kMaxLines || height / g.dy > kMaxLines) return;
  {
    DisplayLock lock;
    gks_select_pen(7, 1);
    gks_begin_image(kGridId);
    // The first line lies strictly inside the window: x1 = 35 with dx = 20 gives (1 + 1) * 20 =
    // 40, while x1 = 40 gives 60.
    for (double u = (std::floor(w.x1 / g.dx) + 1) * g.dx; u < w.x2; u += g.dx) line(u, w.y1, u, w.y2);
    for (double v = (std::floor(w.y1 / g.dy) + 1) * g.dy; v < w.y2; v += g.dy) line(w.x1, v, w.x2, v);
    gks_end_image(kGridId);
    if (gks_find_image(kGridId)) {
      gks_set_image_pickable(kGridId, 0);
      g.image = true;
    }
    gs_set_line_type(0);
  }
  DrawAxisMarker();
}

void ToggleGrid() {
  if (GetCurrentView() == 3) return;
  Grid& g = G();
  g.on = !g.on;
  zor::base::set_grid_button_state(g.on);
  if (IsShadingOn()) {
    RedrawViewBuffered();
    return;
  }
  DrawGrid();
  gks_replay_images(g.on ? 0 : 1);
  DrawAxisMarker();
}

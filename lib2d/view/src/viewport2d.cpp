// The viewport exports with which the core pans and zooms the 2D window,
// and the point input of the drafting commands.
#include <cmath>

#include "lib2d/core_link.h"
#include "lib2d/create2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/temp_previews2d.h"
#include "lib2d/view2d.h"
#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/input_wait.h"
#include "model/gdi_layer.h"
#include "lib2d/messages2d.h"

namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr int kPointPrompt = 54;
constexpr int kOutsideWindow = 307;
constexpr int kPointQuestion = 82;

bool drawing_active() { return IsMode2D() != 0; }

// After the redraw, a hook that is installed in rubber_band is called with (0, 0, -1); an empty
// hook is skipped.
void show_view() {
  RedrawDetail();
  if (auto f = redraw_hooks2d().rubber_band) f(0, 0, -1);
}

// Points exactly on the border count as inside the view.
bool outside_view(double x, double y) {
  const View2D& v = view2d();
  return x < v.xmin || x > v.xmax || y < v.ymin || y > v.ymax;
}

}  // namespace

extern "C" int MoveViewport_2D(double fx, double fy) {
  if (!drawing_active()) return 0;
  const View2D& v = view2d();
  // The shift is a fraction of the window size, and the signs differ: positive fx lowers xmin,
  // positive fy raises ymin. With xmin 0, width 200 and fx 0.25 the window starts at -50 and keeps
  // its width.
  SetDetailWindow2D(v.xmin - v.width * fx, v.ymin + v.height * fy, v.width, v.height);
  show_view();
  return 1;
}

// A factor of 1 or more would leave no window (or turn it inside out):
// such a zoom is refused.
extern "C" int ScaleViewport_2D(double, double factor) {
  // Written as a negated comparison, so a factor that is not a number is refused too.
  if (!drawing_active() || !(factor < 1)) return 0;
  const View2D& v = view2d();
  // Half the growth on each side, negative for a positive factor, which keeps the centre fixed.
  // Width 200 with factor 0.5 gives c = -50: xmin moves up by 50 and the width becomes 100. A
  // factor of -1 gives c = 100 and width 400.
  const double c = v.width * factor * -0.5, d = v.height * factor * -0.5;
  SetDetailWindow2D(v.xmin - c, v.ymin - d, v.width + 2 * c, v.height + 2 * d);
  show_view();
  return 1;
}

extern "C" int RedrawViewport_2D() {
  if (!drawing_active()) return 0;
  show_view();
  return 1;
}

extern "C" int SetCenterScene_2D() { return 0; }
extern "C" int RotateViewport_2D() { return 0; }

extern "C" int zor_resize_window_2D() {
  if (!drawing_active()) return 0;
  double kx = 0, ky = 0;
  gs_reset(&kx, &ky);
  // A ratio of almost zero would collapse the world window, so this return comes before the
  // rectangle is taken and the window scaled.
  if (std::fabs(kx) < kTiny || std::fabs(ky) < kTiny) return 0;
  TakeGraphicWindowRect2D();
  ScaleWorldWindow2D(kx, ky);
  FitWindowToAspect2D();
  return 1;
}

// ---- Points ----

int ClickedPoint2D(int prompt, double* x, double* y) {
  message2d(prompt);
  int px = 0, py = 0, status = 0;
  PointWait(&px, &py, &status);
  message2d(0);
  // Below 1 the outputs stay untouched. Each status from 1 up delivers a point, unsnapped, whereas
  // PointInput2D accepts only 1 and snaps to the grid.
  if (status < 1) return status;
  *x = px, *y = py;
  DeviceToWorld2D(x, y);
  return status;
}

int PointInput2D(int prompt, double* x, double* y) {
  using Input = int (*)(int, double*, double*);
  // An entry registered under this name takes over the input. The comparison with this function's
  // own address prevents endless recursion when the entry is this very function.
  if (auto f = reinterpret_cast<Input>(zor::shell::find_entry("PointInput2D")); f && f != &PointInput2D)
    return f(prompt, x, y);
  message2d(prompt);
  int px = 0, py = 0, status = 0;
  PointWait(&px, &py, &status);
  if (status != 1) return status;
  double wx = px, wy = py;
  DeviceToWorld2D(&wx, &wy);
  SnapToGrid2D(&wx, &wy);
  *x = wx, *y = wy;
  return 1;
}

extern "C" int pick_point(int prompt, double* x, double* y) {
  return PointInput2D(prompt ? prompt : kPointPrompt, x, y);
}

extern "C" int select_point(double x, double y) {
  // A point outside the view is reported, yet the question is still asked.
  if (outside_view(x, y)) error_message2d(kOutsideWindow);
  SetHighlightShape2D(1, x, y, 0, 0, 0, 0);
  DrawHighlightShape2D();
  const int answer = get_alternative_u2d(kPointQuestion, 0, 1, 1);
  EraseHighlightShape2D();
  return answer;
}

int ChooseTempPoint2D(double* x, double* y, double* dx, double* dy) {
  // Answer 0 removes the offered point and the loop goes on to the next nearest; another answer
  // ends it. The coordinates are copied out before the question, so they outlive a removal.
  for (;;) {
    const PickState2D& st = pick_state2d();
    TempPoint2D* p = NearestTempPoint2D(st.locator_x, st.locator_y);
    if (!p) return 0;
    *x = p->x, *y = p->y, *dx = p->value1, *dy = p->value2;
    const int answer = select_point(p->x, p->y);
    if (answer != 0) return answer;
    RemoveTempPoint2D(p);
  }
}

// z becomes 0 even when the input is cancelled; x and y change only on success.
extern "C" int set_start_point2D(double* x, double* y, double* z) {
  *z = 0;
  double px, py;
  if (pick_point(0, &px, &py) != 1) return 0;
  *x = px, *y = py;
  return 1;
}

extern "C" int MainMenu2D(int code) {
  if (code == 1) {
    gprintf("%s", ZorGetExePath());
  } else if (code == 2) {
    // Each round takes two points and draws one line; a cancelled input at either point leaves the
    // loop.
    for (;;) {
      double x1, y1, x2, y2;
      if (pick_point(0, &x1, &y1) != 1) break;
      AddTempPoint2D(x1, y1);
      if (pick_point(0, &x2, &y2) != 1) break;
      AddTempPoint2D(x2, y2);
      create_line(x1, y1, x2, y2);
      EndCommand2D();
    }
    EndCommand2D();
  }
  RedrawDetail();
  return 1;
}

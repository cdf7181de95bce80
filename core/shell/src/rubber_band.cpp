#include "shell/rubber_band.h"

#include <algorithm>
#include <mutex>

#include "model/gdi_layer.h"
#include "platform/gdi.h"
#include "shell/command_thread.h"
#include "base/shell_state.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kXorOperation = 24;

// Touched by command threads, the redraw thread and the window thread;
// every drawing also runs under the display lock.
struct RubberBand {
  std::mutex mutex;
  int mode = 0;
  POINT anchor{0, 0};
  POINT current{0, 0};
  bool visible = false;
};

RubberBand& rb() { return zor::model::session().state<RubberBand>(); }

void draw_locked(RubberBand& r) {
  if (r.mode == 0) return;
  r.visible = !r.visible;
  HDC dc = GethDC();
  if (!dc) return;
  const int previous = set_operation(kXorOperation);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(WHITE_PEN));
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  if (r.mode == 1) {
    // Corners sorted and the far one moved by a pixel, so that both edges show.
    const int left = std::min(r.anchor.x, r.current.x), right = std::max(r.anchor.x, r.current.x) + 1;
    const int top = std::min(r.anchor.y, r.current.y), bottom = std::max(r.anchor.y, r.current.y) + 1;
    Rectangle(dc, left, top, right, bottom);
  } else if (r.mode == 2) {
    MoveToEx(dc, r.anchor.x, r.anchor.y, nullptr);
    LineTo(dc, r.current.x, r.current.y);
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  set_operation(previous);
}

// Display lock outside the band's own lock, as every drawing thread takes them.
template <class Change>
void with_band(Change change) {
  EnterDisplay();
  {
    std::lock_guard lock(rb().mutex);
    change(rb());
  }
  LeaveDisplay();
}

}  // namespace

bool rubber_band_visible() {
  std::lock_guard lock(rb().mutex);
  return rb().visible;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void SetRCursor(int mode, int x, int y) {
  with_band([&](RubberBand& r) {
    if (r.visible) draw_locked(r);
    r.visible = false;
    r.mode = mode == 1 || mode == 2 ? mode : 0;
    r.anchor = {x, y};
    r.current = {x, y};
    draw_locked(r);
  });
}

void GetRCursor(int* mode, int* x, int* y) {
  std::lock_guard lock(rb().mutex);
  if (mode) *mode = rb().mode;
  if (x) *x = rb().anchor.x;
  if (y) *y = rb().anchor.y;
}

int IsRubberBandRect() {
  std::lock_guard lock(rb().mutex);
  return rb().mode == 1 ? 1 : 0;
}

void MoveRubberBand(int x, int y) {
  // No band: nothing to draw, and the mouse's window thread never waits
  // for the display lock.
  {
    std::lock_guard lock(rb().mutex);
    if (rb().mode == 0) {
      rb().current = {x, y};
      return;
    }
  }
  with_band([&](RubberBand& r) {
    if (r.visible) draw_locked(r);
    r.current = {x, y};
    draw_locked(r);
  });
}

void DrawRubberBand() {
  with_band([](RubberBand& r) { draw_locked(r); });
}

void HideRubberBand() {
  with_band([](RubberBand& r) {
    if (r.visible) draw_locked(r);
  });
}

}  // extern "C"

// The redraw thread, the mouse bindings and view dragging.
#include "shell/redraw_thread.h"
#include "neighbour_services.h"

#include <atomic>
#include <cmath>

#include "model/entity_extent.h"
#include "model/gdi_layer.h"
#include "model/obj3d.h"
#include "model/views.h"
#include "platform/gdi.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "registry_values.h"
#include "shell/command_handlers.h"
#include "shell/command_thread.h"
#include "shell/rubber_band.h"
#include "base/shell_state.h"

namespace zor::shell {
namespace {

enum Kind { kZoom = 0, kPan = 1, kRotate = 2, kRepaint = 3, kCursor = 4 };

struct Request {
  int x = 0, y = 0;
  int last_x = 0, last_y = 0;
  int kind = kRepaint;
  RECT rect{0, 0, 0, 0};
};

struct Redraw {
  CRITICAL_SECTION lock{};
  HANDLE event = nullptr;
  HANDLE thread = nullptr;
  std::atomic<bool> running{false};
  std::atomic<bool> stop{false};
  Request request;
  RECT accumulated{0, 0, 0, 0};
  std::atomic<int> view_count{0};
  std::atomic<int> cursor_count{0};
  std::atomic<int> busy{0};  // a request is being applied
  DinamicCursorFn cursor = nullptr;
  void (*rubber_band)(int, int) = MoveRubberBand;  // follows the mouse
  MouseBindings bindings{9, 17, 25};
  // Dragging (redraw thread and window thread).
  int anchor_x = 0, anchor_y = 0;
  std::atomic<bool> dragging{false};
  std::atomic<bool> regenerate{false};
  double centre[3] = {0, 0, 0};
};

Redraw& R() {
  static Redraw* r = new Redraw;
  return *r;
}

RECT unite(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

template <class F>
F entry(const char* name) {
  return reinterpret_cast<F>(find_entry(name));
}

void rubber_band_at_mouse() {
  Redraw& r = R();
  if (r.rubber_band) r.rubber_band(r.request.last_x, r.request.last_y);
}

// Drawing into the off-screen buffer, copied to the window when done.
struct DrawingBracket {
  bool open;
  explicit DrawingBracket(bool on) : open(on) {
    if (!open) return;
    EnterDisplay();
    SelectDrawTarget(1);
  }
  ~DrawingBracket() {
    if (!open) return;
    BlitMemoryDC();
    SelectDrawTarget(0);
    LeaveDisplay();
  }
};

void apply_view_request(int x, int y, int kind) {
  Redraw& r = R();
  const int mode = IsMode2D();
  const bool shaded = IsShadingOn() != 0;
  if (kind == kRepaint) {
    if (mode != 0) {
      DrawingBracket bracket(true);
      if (auto f = entry<int (*)()>("RedrawViewport_2D")) f();
    } else if (!r.regenerate) {
      RedrawView();
    } else {
      r.regenerate = false;
      DrawingBracket bracket(!shaded);
      RegenerateView();
    }
    return;
  }
  if (!r.dragging) {
    if (x > 0) {
      r.dragging = true;
      if (mode == 0) SetDragDrawMode(1);
      r.anchor_x = x;
      r.anchor_y = y;
    }
    if (kind == kRotate) {
      if (mode == 0) {
        double lo[3], hi[3];
        GetSceneExtents(lo, hi);
        for (int k = 0; k < 3; ++k) r.centre[k] = (lo[k] + hi[k]) / 2;
      } else if (auto f = entry<int (*)()>("SetCenterScene_2D")) {
        f();
      }
    }
  }
  int dx = 0, dy = y;
  if (x != -2) {
    dx = x - r.anchor_x;
    dy = y - r.anchor_y;
  }
  int W = 0, H = 0;
  GetGWSize(&W, &H);
  const double fx = W > 0 ? static_cast<double>(dx) / W : 0, fy = H > 0 ? static_cast<double>(dy) / H : 0;
  {
    DrawingBracket bracket(!shaded);
    if (mode != 0) {
      if (kind == kPan) {
        if (auto f = entry<int (*)(double, double)>("MoveViewport_2D")) f(fx, fy);
      } else if (auto f = entry<int (*)(double, double)>("ScaleViewport_2D")) {
        f(fx, fy);
      }
    } else {
      const int view = GetCurrentView();
      ViewWindow w;
      GetViewRecord(&w, view);
      if (kind == kZoom) {
        const double d1 = (w.x2 - w.x1) * fy * 0.5, d2 = (w.y2 - w.y1) * fy * 0.5;
        SetViewWindow(w.x1 + d1, w.x2 - d1, w.y1 + d2, w.y2 - d2, view);
        SetView(view);
      } else if (kind == kPan) {
        const double ddx = (w.x2 - w.x1) * fx, ddy = (w.y2 - w.y1) * fy;
        SetViewWindow(w.x1 - ddx, w.x2 - ddx, w.y1 + ddy, w.y2 + ddy, view);
        SetView(view);
      } else {
        const bool standard = view != 3;
        if (standard) {
          view_identity();
          if (view == 0) view_rotate(90, 1, 0, 0);
          if (view == 2) view_rotate(-90, 0, 0, 1);
        }
        double a[3] = {r.centre[0], r.centre[1], r.centre[2]};
        view_transform_point(&a[0], &a[1], &a[2]);
        if (std::fabs(fy) < std::fabs(fx)) view_rotate(180 * fx, 0, 0, 1);
        else view_rotate(180 * fy, 1, 0, 0);
        double b[3] = {r.centre[0], r.centre[1], r.centre[2]};
        view_transform_point(&b[0], &b[1], &b[2]);
        const double du = b[0] - a[0], dv = b[2] - a[2];
        SetViewWindow(w.x1 + du, w.x2 + du, w.y1 + dv, w.y2 + dv, 3);
        if (standard) SelectView(3);
        else SetView(3);
      }
    }
  }
  if (x > 0) {
    r.anchor_x = x;
    r.anchor_y = y;
  }
}

void handle_request() {
  Redraw& r = R();
  EnterDisplay();
  EnterCriticalSection(&r.lock);
  const Request q = r.request;
  if (r.view_count > 1) r.view_count = 1;
  LeaveCriticalSection(&r.lock);
  HDC dc = GethDC();
  const bool clip = q.kind == kRepaint && !IsShadingOn() && dc;
  if (clip) IntersectClipRect(dc, q.rect.left, q.rect.top, q.rect.right, q.rect.bottom);
  if (q.kind <= kRepaint) {
    apply_view_request(q.x, q.y, q.kind);
  } else if (r.cursor) {
    r.cursor(q.last_x, q.last_y, 1);
    rubber_band_at_mouse();
  }
  if (r.view_count == 1 && r.cursor) {
    r.cursor(0, 0, 2);
    if (q.kind != kRepaint) r.cursor(q.last_x, q.last_y, 1);
  }
  EnterCriticalSection(&r.lock);
  if (r.view_count == 1) {
    rubber_band_at_mouse();
    r.view_count = 0;
  }
  r.cursor_count = 0;
  LeaveCriticalSection(&r.lock);
  if (clip) SelectClipRgn(dc, nullptr);
  LeaveDisplay();
}

DWORD redraw_loop() {
  Redraw& r = R();
  while (true) {
    if (WaitForSingleObject(r.event, INFINITE) != WAIT_OBJECT_0) break;
    if (r.stop) break;
    r.busy = 1;
    handle_request();
    r.busy = 0;
  }
  return 0;
}

}  // namespace

MouseBindings mouse_bindings() { return R().bindings; }

RECT repaint_rect() {
  Redraw& r = R();
  if (!r.running) return RECT{0, 0, 0, 0};
  EnterCriticalSection(&r.lock);
  const RECT rect = r.accumulated;
  LeaveCriticalSection(&r.lock);
  return rect;
}
void set_mouse_bindings(const MouseBindings& b) { R().bindings = b; }
void set_rubber_band(void (*draw)(int x, int y)) { R().rubber_band = draw; }

int mouse_action_code(int buttons) {
  int code = 0;
  const bool left = buttons & MK_LBUTTON, middle = buttons & MK_MBUTTON, right = buttons & MK_RBUTTON;
  if (middle) code = left ? 3 : 2;
  else if (left) code = 1;
  if (right) code += 4;
  if (buttons & MK_CONTROL) code += 8;
  if (buttons & MK_SHIFT) code += 16;
  return code;
}

bool wait_redraw_idle(unsigned timeout_ms) {
  Redraw& r = R();
  const DWORD until = GetTickCount() + timeout_ms;
  while (r.running && (r.view_count > 0 || r.cursor_count > 0 || r.busy)) {
    if (static_cast<int>(until - GetTickCount()) <= 0) return false;
    Sleep(2);
  }
  return true;
}

}  // namespace zor::shell

using namespace zor::shell;

void ReadMouseBindings() {
  MouseBindings b = mouse_bindings();
  if (auto v = read_registry_int(nullptr, "CTLROT")) b.rotate = *v;
  if (auto v = read_registry_int(nullptr, "CTLMOV")) b.pan = *v;
  if (auto v = read_registry_int(nullptr, "CTLSCL")) b.zoom = *v;
  set_mouse_bindings(b);
}

// The popup binding loses its left-button bit, so the left button can
// never open the popup menu.
void LoadMouseBindings() {
  ReadMouseBindings();
  if (auto v = read_registry_int(nullptr, "CTLPOPMENU")) set_popup_binding(*v);
}

int MouseAction(int buttons, int x, int y, const RECT* rect) {
  Redraw& r = R();
  if (!r.running) return 0;
  if (x >= 0 && y >= 0) {
    r.request.last_x = x;
    r.request.last_y = y;
  }
  int code = mouse_action_code(buttons);
  const MouseBindings b = r.bindings;
  if (x >= 0) {
    if (code != b.rotate && code != b.pan && code != b.zoom && !r.cursor) {
      if (r.rubber_band) r.rubber_band(x, y);
      return 0;
    }
  } else if (x == -2) {
    if (code == 8) code = b.rotate;
    else if (code == 16) code = b.pan;
    else if (code == 0) {
      code = b.zoom;
      y = -y;
    } else {
      return 0;
    }
  }
  EnterCriticalSection(&r.lock);
  const int previous_kind = r.request.kind;
  r.request.x = x;
  r.request.y = y;
  if (x == -1) {
    const RECT fresh = rect ? *rect : RECT{0, 0, 0, 0};
    r.request.rect = previous_kind == kRepaint && r.view_count > 0 ? unite(r.accumulated, fresh) : fresh;
    r.accumulated = r.request.rect;
    r.request.kind = kRepaint;
  } else {
    r.request.kind = code == b.zoom ? kZoom : code == b.pan ? kPan : code == b.rotate ? kRotate : kCursor;
  }
  if (r.request.kind == kCursor) ++r.cursor_count;
  else ++r.view_count;
  LeaveCriticalSection(&r.lock);
  SetEvent(r.event);
  return 1;
}

int DrawReq() { return R().view_count; }

// For headless runs: the host takes a picture only when this is 0.
extern "C" int ZorDrawingPending() { return R().running && (DrawCurReq() > 0 || R().busy) ? 1 : 0; }
int DrawCurReq() { return R().view_count + R().cursor_count; }

void SetDinamicCursor(DinamicCursorFn callback) {
  EnterDisplay();
  R().cursor = callback;
  LeaveDisplay();
}

void InvalidateGW() {
  if (HWND gw = GethWndGW()) InvalidateRect(gw, nullptr, FALSE);
}

void EndViewDrag() {
  Redraw& r = R();
  if (IsMode2D() == 0 && r.dragging) {
    SetDragDrawMode(0);
    r.regenerate = true;
    InvalidateGW();
  }
  r.dragging = false;
}

void StartRedrawThread() {
  Redraw& r = R();
  if (r.running) return;
  InitializeCriticalSection(&r.lock);
  r.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  r.stop = false;
  r.view_count = 0;
  r.cursor_count = 0;
  r.request = Request{};
  r.dragging = false;
  r.regenerate = false;
  ReadMouseBindings();
  r.running = true;
  r.thread = plat::start_thread(redraw_loop);
}

// The thread is asked to end rather than left running until the process
// ends, so that the layer's objects are not freed under it.
void StopRedrawThread() {
  Redraw& r = R();
  if (!r.running) return;
  r.running = false;
  r.stop = true;
  SetEvent(r.event);
  WaitForSingleObject(r.thread, 5000);
  CloseHandle(r.thread);
  r.thread = nullptr;
  CloseHandle(r.event);
  r.event = nullptr;
  DeleteCriticalSection(&r.lock);
}

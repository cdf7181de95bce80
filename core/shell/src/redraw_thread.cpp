// The redraw thread, the mouse bindings and view dragging.
#include "shell/redraw_thread.h"
#include "neighbour_services.h"

#include <atomic>
#include <cmath>
#include <cstdint>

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
#include "model/session.h"

namespace zor::shell {
namespace {

enum Kind { kZoom = 0, kPan = 1, kRotate = 2, kRepaint = 3, kCursor = 4, kNone = 5 };

bool is_view(int kind) { return kind <= kRotate; }

// What waits for the redraw thread: at most one view or cursor request
// (later moves of the same drag only move its end) and, beside it, a
// repaint, so that neither takes the other's place.
struct Request {
  int x = 0, y = 0;            // where the drag went (wheel: x = -2, y the delta)
  int from_x = 0, from_y = 0;  // where this step of the drag started
  int last_x = 0, last_y = 0;  // the mouse
  int kind = kNone;
  uint64_t drag = 0;           // the drag the step belongs to
  bool repaint = false;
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
  // Dragging, window thread (under the lock): each button press begins a
  // drag; its steps run from the point the last one reached, the first
  // from where a button of a view binding went down.
  uint64_t drag_id = 0, ended_id = 0;
  bool have_last = false;
  int last_x = 0, last_y = 0;
  bool applying = false;  // the redraw thread applies a step now
  // Redraw thread: the drag whose steps it draws.
  std::atomic<bool> dragging{false};
  uint64_t drawn_drag = 0;
  std::atomic<bool> regenerate{false};
  double centre[3] = {0, 0, 0};
};

// The session's: it lives as long as the process, so the redraw thread
// never meets it destroyed.
Redraw& R() { return zor::model::session().state<Redraw>(); }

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

// The drag is over: the view is drawn whole again from the model.
void finish_drag() {
  Redraw& r = R();
  if (IsMode2D() == 0 && r.dragging) {
    SetDragDrawMode(0);
    r.regenerate = true;
    InvalidateGW();
  }
  r.dragging = false;
}

void apply_repaint() {
  Redraw& r = R();
  if (IsMode2D() != 0) {
    DrawingBracket bracket(true);
    if (auto f = entry<int (*)()>("RedrawViewport_2D")) f();
  } else if (!r.regenerate) {
    RedrawView();
  } else {
    r.regenerate = false;
    DrawingBracket bracket(!IsShadingOn());
    RegenerateView();
  }
}

void apply_view_request(const Request& q) {
  Redraw& r = R();
  const int x = q.x, y = q.y, kind = q.kind;
  const int mode = IsMode2D();
  const bool shaded = IsShadingOn() != 0;
  // A step of a later drag ends the one drawn so far.
  if (x > 0 && r.dragging && r.drawn_drag != q.drag) finish_drag();
  if (!r.dragging) {
    if (x > 0) {
      r.dragging = true;
      r.drawn_drag = q.drag;
      if (mode == 0) SetDragDrawMode(1);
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
    dx = x - q.from_x;
    dy = y - q.from_y;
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
}

void handle_request() {
  Redraw& r = R();
  EnterDisplay();
  EnterCriticalSection(&r.lock);
  const Request q = r.request;
  r.request.kind = kNone;
  r.request.repaint = false;
  r.applying = is_view(q.kind);
  if (r.view_count > 1) r.view_count = 1;
  LeaveCriticalSection(&r.lock);
  // The figures on the cursor (a command's dynamic cursor, the rubber band)
  // are drawn in exclusive-or over the picture: they come off before the
  // picture is drawn again, or the next move would "erase" them where the
  // new picture never had them and leave their ghosts behind.
  const bool redrawn = is_view(q.kind) || q.repaint;
  if (redrawn) {
    if (r.cursor) r.cursor(0, 0, 2);
    HideRubberBand();
  }
  if (is_view(q.kind)) {
    apply_view_request(q);
  } else if (q.kind == kCursor && r.cursor) {
    r.cursor(q.last_x, q.last_y, 1);
    rubber_band_at_mouse();
  }
  // A button that came up while steps waited ends its drag after the last
  // of them (its repaint comes as a paint message of its own).
  EnterCriticalSection(&r.lock);
  r.applying = false;
  const bool more = is_view(r.request.kind) && r.request.x > 0 && r.request.drag == r.drawn_drag;
  const bool ended = r.dragging && r.drawn_drag <= r.ended_id && !more;
  LeaveCriticalSection(&r.lock);
  if (ended) finish_drag();
  if (q.repaint) {
    HDC dc = GethDC();
    const bool clip = !IsShadingOn() && dc;
    if (clip) IntersectClipRect(dc, q.rect.left, q.rect.top, q.rect.right, q.rect.bottom);
    apply_repaint();
    if (clip) SelectClipRgn(dc, nullptr);
  }
  if (r.view_count == 1 && r.cursor) {
    r.cursor(0, 0, 2);
    if (q.kind != kNone || redrawn) r.cursor(q.last_x, q.last_y, 1);
  }
  EnterCriticalSection(&r.lock);
  if (r.view_count == 1) {
    rubber_band_at_mouse();
    r.view_count = 0;
  }
  r.cursor_count = 0;
  LeaveCriticalSection(&r.lock);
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
DinamicCursorFn dinamic_cursor() {
  EnterDisplay();
  const DinamicCursorFn f = R().cursor;
  LeaveDisplay();
  return f;
}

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
  Request& q = r.request;
  const int kind = x == -1 ? kRepaint : code == b.zoom ? kZoom : code == b.pan ? kPan : code == b.rotate ? kRotate : kCursor;
  if (kind == kRepaint) {
    const RECT fresh = rect ? *rect : RECT{0, 0, 0, 0};
    q.rect = q.repaint ? unite(q.rect, fresh) : fresh;
    q.repaint = true;
    r.accumulated = q.rect;
  } else if (kind == kCursor) {
    // The cursor is drawn at the mouse after a waiting view step as well.
    if (!is_view(q.kind)) q.kind = kCursor;
  } else {
    // Moves with the keys of a binding after the drag ended, without a
    // press here (the button went down elsewhere), make a drag of their own.
    if (x > 0 && r.drag_id == r.ended_id) ++r.drag_id;
    // A step of its own unless it only moves the end of the waiting one.
    const bool same = x > 0 && q.kind == kind && q.x > 0 && q.drag == r.drag_id;
    if (x > 0 && !same) {
      q.from_x = r.have_last ? r.last_x : x;
      q.from_y = r.have_last ? r.last_y : y;
      q.drag = r.drag_id;
    }
    if (x > 0) {
      r.have_last = true;
      r.last_x = x;
      r.last_y = y;
    }
    q.kind = kind;
    q.x = x;
    q.y = y;
  }
  if (kind == kCursor) ++r.cursor_count;
  else ++r.view_count;
  LeaveCriticalSection(&r.lock);
  SetEvent(r.event);
  return 1;
}

int DrawReq() { return R().view_count; }

int ZorDrawingPending() { return R().running && (DrawCurReq() > 0 || R().busy) ? 1 : 0; }
int DrawCurReq() { return R().view_count + R().cursor_count; }

void SetDinamicCursor(DinamicCursorFn callback) {
  EnterDisplay();
  R().cursor = callback;
  LeaveDisplay();
}

void InvalidateGW() {
  if (HWND gw = GethWndGW()) InvalidateRect(gw, nullptr, FALSE);
}

// A step still waiting, or being drawn, ends the drag on the redraw
// thread after it; else the drag ends here.
void EndViewDrag() {
  Redraw& r = R();
  bool later = false;
  if (r.running) {
    EnterCriticalSection(&r.lock);
    r.ended_id = r.drag_id;
    r.have_last = false;
    later = r.applying || (is_view(r.request.kind) && r.request.x > 0);
    LeaveCriticalSection(&r.lock);
  }
  if (!later) finish_drag();
}

void BeginViewDrag(int buttons, int x, int y) {
  EndViewDrag();
  Redraw& r = R();
  if (!r.running) return;
  const int code = mouse_action_code(buttons);
  const MouseBindings b = r.bindings;
  EnterCriticalSection(&r.lock);
  ++r.drag_id;
  r.have_last = code == b.rotate || code == b.pan || code == b.zoom;
  r.last_x = x;
  r.last_y = y;
  LeaveCriticalSection(&r.lock);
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
  r.drag_id = r.ended_id = r.drawn_drag = 0;
  r.have_last = false;
  r.applying = false;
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

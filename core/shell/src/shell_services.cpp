#include "shell/shell_services.h"

#include <atomic>

#include "platform/window.h"
#include "shell/command_handlers.h"
#include "base/shell_state.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr UINT kCursorMessage = 1284;
// The graphic window's cursor shape: set by commands, read by the window
// thread.
struct CursorShape {
  std::atomic<int> shape{0};
};
std::atomic<int>& cursor() { return zor::model::session().state<CursorShape>().shape; }

}  // namespace

int cursor_shape() { return cursor(); }

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void RequestCursor(int shape) {
  if (HWND main = GethWnd()) PostMessageA(main, kCursorMessage, static_cast<WPARAM>(shape), 0);
}

void SetCursorShape(int shape) {
  shape = shape < 0 || shape > 4 ? 0 : shape;
  if (cursor().exchange(shape) == shape) return;
  // The cursor resources of the resource library are not carried: every
  // shape of the graphic window is the system's cross, busy its hourglass.
  HCURSOR main = LoadCursorA(nullptr, shape == 1 ? IDC_WAIT : IDC_ARROW);
  HCURSOR graphic = LoadCursorA(nullptr, shape == 1 ? IDC_WAIT : IDC_CROSS);
  if (HWND w = GethWnd()) SetClassLongPtrA(w, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(main));
  if (HWND w = GethWndGW()) SetClassLongPtrA(w, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(graphic));
  POINT p{};
  RECT r{};
  HWND gw = GethWndGW();
  const bool inside = gw && GetCursorPos(&p) && GetWindowRect(gw, &r) && PtInRect(&r, p);
  SetCursor(shape == 1 || inside ? graphic : LoadCursorA(nullptr, IDC_ARROW));
}

void UpdateUndoButtons() {
  if (IsMode2D() == 0) {
    Undo_UpdateButtons();
  } else if (auto fn = reinterpret_cast<void (*)()>(find_entry("SetUndoButton2D"))) {
    fn();
  }
}

}  // extern "C"

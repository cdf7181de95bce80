#include "shell/shell_services.h"

#include <atomic>

#include "platform/window.h"
#include "shell/command_handlers.h"
#include "base/shell_state.h"

namespace zor::shell {
namespace {

constexpr UINT kCursorMessage = 1284;
std::atomic<int> g_cursor{0};

}  // namespace

int cursor_shape() { return g_cursor; }

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void RequestCursor(int shape) {
  if (HWND main = GethWnd()) PostMessageA(main, kCursorMessage, static_cast<WPARAM>(shape), 0);
}

void SetCursorShape(int shape) { g_cursor = shape < 0 || shape > 4 ? 0 : shape; }

void UpdateUndoButtons() {
  if (IsMode2D() == 0) {
    Undo_UpdateButtons();
  } else if (auto fn = reinterpret_cast<void (*)()>(find_entry("SetUndoButton2D"))) {
    fn();
  }
}

}  // extern "C"

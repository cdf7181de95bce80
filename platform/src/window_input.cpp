// The pointer, cursor shapes, the caret, the clipboard and dialog units.
#include "platform/window_input.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/gdi.h"
#include "platform/screen.h"
#include "window_impl.h"

namespace {

// One instance serves the whole process, and every field is read and written under `mutex`. The
// functions below hold it for short stretches and release it before they call into the screen
// code.
struct InputState {
  std::mutex mutex;
  POINT cursor{0, 0};
  HCURSOR shape = reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_ARROW));
  plat::CaretState caret;
  std::string clipboard;
  bool clipboard_open = false;
  // The block GetClipboardData handed out: the clipboard owns it, as the
  // caller must not free it, until the next GetClipboardData.
  HGLOBAL handed_out = nullptr;
};

InputState& is() {
  static InputState* s = new InputState;  // threads may ask while the process exits
  return *s;
}

// A moveable block: its size before the bytes.
struct Block {
  // A memory handle points at this header and the caller's bytes start right after it, so stepping
  // one Block forward gives the data and the size can still be found from the handle.
  size_t size;
};

}  // namespace

namespace plat {

CaretState caret_of() {
  std::lock_guard lk(is().mutex);
  return is().caret;
}

std::string clipboard_text() {
  std::lock_guard lk(is().mutex);
  return is().clipboard;
}

// Works whether or not the clipboard is open, unlike SetClipboardData, and replaces the whole
// text.
void set_clipboard_text(const std::string& text) {
  std::lock_guard lk(is().mutex);
  is().clipboard = text;
}

}  // namespace plat

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  std::lock_guard lk(is().mutex);
  *point = is().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  std::lock_guard lk(is().mutex);
  is().cursor = POINT{x, y};
  return TRUE;
}

// Takes the topmost visible top-level window that holds the point, then descends one level per
// round until no child holds it. Right and bottom edges are exclusive: a window from 0 to 10 holds
// 9 but not 10. A disabled child is passed over, so its parent is returned, while a disabled
// top-level window can still be the answer.
HWND WindowFromPoint(POINT p) {
  auto order = plat::win::top_level_order();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    RECT r{};
    if (!IsWindowVisible(*it) || !GetWindowRect(*it, &r)) continue;
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
    HWND at = *it;
    for (bool deeper = true; deeper;) {
      deeper = false;
      std::vector<HWND> children;
      // The list is copied under the window lock and walked after its release. If the window has
      // gone meanwhile, the list stays empty and the descent ends here.
      plat::win::with(at, [&](plat::win::Window& w) { children = w.children; });
      for (auto c = children.rbegin(); c != children.rend(); ++c) {
        RECT cr{};
        if (!IsWindowVisible(*c) || !IsWindowEnabled(*c) || !GetWindowRect(*c, &cr)) continue;
        if (p.x >= cr.left && p.x < cr.right && p.y >= cr.top && p.y < cr.bottom) {
          at = *c;
          deeper = true;
          break;
        }
      }
    }
    return at;
  }
  return nullptr;
}

// Nothing is loaded: the name pointer itself becomes the handle, so the string must live as long
// as the handle is used. Null gives the arrow.
HCURSOR LoadCursorA(HINSTANCE, const char* name) { return reinterpret_cast<HCURSOR>(const_cast<char*>(name ? name : IDC_ARROW)); }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  {
    std::lock_guard lk(is().mutex);
    old = is().shape;
    is().shape = cursor;
  }
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard lk(is().mutex);
  return is().shape;
}

// Replaces whatever caret there was, since one caret serves all windows. It starts hidden at 0,0
// until ShowCaret, and a size of zero or less becomes 1 wide or 13 high.
BOOL CreateCaret(HWND hwnd, HANDLE, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  {
    std::lock_guard lk(is().mutex);
    is().caret = plat::CaretState{hwnd, POINT{0, 0}, width > 0 ? width : 1, height > 0 ? height : 13, false};
  }
  // Called after the block has released the mutex, which is not recursive: a caret_of call on this
  // thread from here would otherwise deadlock.
  plat::screen::changed();
  return TRUE;
}

BOOL DestroyCaret() {
  {
    std::lock_guard lk(is().mutex);
    is().caret = plat::CaretState{};
  }
  plat::screen::changed();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  {
    std::lock_guard lk(is().mutex);
    if (!is().caret.window) return FALSE;
    is().caret.pos = POINT{x, y};
  }
  plat::screen::changed();
  return TRUE;
}

// The point is written even when no window has a caret; the result tells whether it means
// anything.
BOOL GetCaretPos(POINT* point) {
  if (!point) return FALSE;
  std::lock_guard lk(is().mutex);
  *point = is().caret.pos;
  return is().caret.window != nullptr;
}

// A null window stands for whichever one has the caret. `shown` is a flag and not a count, so one
// ShowCaret undoes several HideCaret calls.
BOOL ShowCaret(HWND hwnd) {
  {
    std::lock_guard lk(is().mutex);
    if (!is().caret.window || (hwnd && hwnd != is().caret.window)) return FALSE;
    is().caret.shown = true;
  }
  plat::screen::changed();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  {
    std::lock_guard lk(is().mutex);
    if (!is().caret.window || (hwnd && hwnd != is().caret.window)) return FALSE;
    is().caret.shown = false;
  }
  plat::screen::changed();
  return TRUE;
}

// The flags are ignored. The extra zeroed byte keeps a text that fills the block exactly
// null-terminated.
HGLOBAL GlobalAlloc(UINT, size_t bytes) {
  auto* b = static_cast<Block*>(std::calloc(1, sizeof(Block) + bytes + 1));
  if (!b) return nullptr;
  b->size = bytes;
  return b;
}

void* GlobalLock(HGLOBAL memory) { return memory ? static_cast<Block*>(memory) + 1 : nullptr; }
BOOL GlobalUnlock(HGLOBAL memory) { return memory != nullptr; }

HGLOBAL GlobalFree(HGLOBAL memory) {
  std::free(memory);
  return nullptr;
}

// The open state is one flag for the process and records no owner, so a second open fails, even on
// the same thread, until CloseClipboard.
BOOL OpenClipboard(HWND) {
  std::lock_guard lk(is().mutex);
  if (is().clipboard_open) return FALSE;
  is().clipboard_open = true;
  return TRUE;
}

BOOL CloseClipboard() {
  std::lock_guard lk(is().mutex);
  const bool was = is().clipboard_open;
  is().clipboard_open = false;
  return was;
}

BOOL EmptyClipboard() {
  std::lock_guard lk(is().mutex);
  if (!is().clipboard_open) return FALSE;
  is().clipboard.clear();
  return TRUE;
}

// When this returns null the caller still owns the block. On success the block is freed here, and
// the returned handle is just a sign of success.
HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (format != CF_TEXT || !data) return nullptr;
  {
    std::lock_guard lk(is().mutex);
    if (!is().clipboard_open) return nullptr;
    const auto* b = static_cast<const Block*>(data);
    const char* text = reinterpret_cast<const char*>(b + 1);
    // Copying stops at the first null or at the block's end: a 10-byte block holding "abc" and
    // zeros stores 3 bytes.
    is().clipboard.assign(text, strnlen(text, b->size));
  }
  GlobalFree(data);  // the clipboard owns the data now; it keeps a copy
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (format != CF_TEXT) return nullptr;
  std::lock_guard lk(is().mutex);
  if (!is().clipboard_open) return nullptr;
  // The data stays valid until the next call: one block, held by the
  // clipboard whichever thread asked (a command's thread ends with it).
  HGLOBAL& held = is().handed_out;
  if (held) GlobalFree(held);
  // The spare zero byte of GlobalAlloc ends the text. An empty clipboard still gives a block,
  // holding an empty string.
  held = GlobalAlloc(GMEM_MOVEABLE, is().clipboard.size());
  if (held) std::memcpy(GlobalLock(held), is().clipboard.data(), is().clipboard.size());
  return held;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  std::lock_guard lk(is().mutex);
  return format == CF_TEXT && !is().clipboard.empty();
}

LONG GetDialogBaseUnits() {
  const SIZE u = plat::screen::look() ? plat::gdi::dialog_font_units() : SIZE{4, 8};
  return MAKELONG(static_cast<unsigned>(u.cx), static_cast<unsigned>(u.cy));
}

// Headless units are 4 by 8, which leaves the box unchanged. With units of 7 by 16, left 10
// becomes 70 / 4 = 17, the fraction dropped, and top 10 becomes 20.
BOOL MapDialogRect(HWND, RECT* rect) {
  if (!rect) return FALSE;
  const LONG units = GetDialogBaseUnits();
  const int cx = LOWORD(static_cast<uintptr_t>(units)), cy = HIWORD(static_cast<uintptr_t>(units));
  rect->left = rect->left * cx / 4;
  rect->right = rect->right * cx / 4;
  rect->top = rect->top * cy / 8;
  rect->bottom = rect->bottom * cy / 8;
  return TRUE;
}

/*
 * Wraps a TextBuffer in a window class, so that it can be driven by window messages. The window
 * creates its buffer in WM_CREATE, keeps the pointer in its user data and deletes it in
 * WM_DESTROY; the buffer's notifications go to the parent as WM_NOTIFY.
 */
#include "utils/text_buffer_window.h"

namespace utils {
namespace {

// Lets a caller that has fetched this function and the buffer pointer skip the message queue and
// window procedure.
LRESULT direct(void* buffer, UINT msg, WPARAM w, LPARAM l) { return static_cast<TextBuffer*>(buffer)->message(msg, w, l); }

LRESULT component_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto* b = reinterpret_cast<TextBuffer*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  switch (m) {
    case WM_CREATE: {
      auto* created = new TextBuffer([h](const EditNotification& n) {
        // The record lives on the stack, which is enough because SendMessageA returns only after
        // the parent has handled it.
        TextBufferNotify record{{h, UINT_PTR(GetDlgCtrlID(h)), UINT(n.code)}, n};
        SendMessageA(GetParent(h), WM_NOTIFY, WPARAM(GetDlgCtrlID(h)), reinterpret_cast<LPARAM>(&record));
      });
      SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      return 0;
    }
    case WM_DESTROY:
      delete b;
      SetWindowLongPtrA(h, GWLP_USERDATA, 0);
      return 0;
    case WM_CHAR:
      if (b) b->type(char(w));
      return 0;
    default: break;
  }
  // b is null before WM_CREATE and after WM_DESTROY; such messages fall through to the default
  // procedure.
  if (b && m == edit_msg::kGetDirectFunction) return reinterpret_cast<LRESULT>(&direct);
  if (b && m == edit_msg::kGetDirectPointer) return reinterpret_cast<LRESULT>(b);
  if (b && (m >= 2000 || m == edit_msg::kEmGetSel || m == edit_msg::kEmGetLineCount || m == edit_msg::kEmReplaceSel ||
            m == edit_msg::kEmGetLine || m == edit_msg::kEmLineFromChar))
    return b->message(m, w, l);
  return DefWindowProcA(h, m, w, l);
}

}  // namespace

bool register_text_buffer_class(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = component_proc;
  wc.hInstance = instance;
  wc.lpszClassName = kTextBufferClass;
  // A failed registration leaves the flag false, so the next call tries again.
  registered = RegisterClassA(&wc) != 0;
  return registered;
}

TextBuffer* text_buffer_of(HWND window) {
  char cls[64] = {};
  GetClassNameA(window, cls, sizeof cls);
  // Another class may keep anything in its user data, so the name is checked before the pointer is
  // cast.
  if (std::string_view(cls) != kTextBufferClass) return nullptr;
  return reinterpret_cast<TextBuffer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

}  // namespace utils

#pragma once
#include "utils/export.h"
// The text-editing component as a child window: class kTextBufferClass
// keeps a TextBuffer and answers its numbered messages; typed characters
// (WM_CHAR) go into it; its notifications reach the parent as WM_NOTIFY
// with a TextBufferNotify record. The direct function and pointer
// (edit_msg::kGetDirectFunction, kGetDirectPointer) reach the buffer
// without the window's message queue.
#include "platform/window.h"
#include "utils/text_buffer.h"

namespace utils {

inline constexpr const char* kTextBufferClass = "ZorTextBuffer";

struct TextBufferNotify {
  NMHDR hdr;  // code is the notification's code
  EditNotification n;
};

using TextBufferDirect = LRESULT (*)(void* buffer, UINT msg, WPARAM w, LPARAM l);

// Registers the window class once for the process; false when it cannot be.
UTILS_API bool register_text_buffer_class(HINSTANCE instance);

// The buffer of a component window (null for other windows).
UTILS_API TextBuffer* text_buffer_of(HWND window);

}  // namespace utils

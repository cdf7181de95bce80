/*
 * Keeps the cursor size as an integer in the registry; a missing or out-of-range value becomes 0
 * on reading and an out-of-range one is stored as 0.
 */
#include "shell/cursor_size.h"

#include "registry_values.h"
#include "shell/shell_services.h"

namespace {
constexpr const char* kSubkey = "\\GKS";
constexpr int kLargest = 4;
}  // namespace

extern "C" {

int GetCursorSize() {
  const int size = zor::shell::read_registry_int(kSubkey, "CursorSize").value_or(0);
  return size >= 0 && size <= kLargest ? size : 0;
}

void SetCursorSize(int size) {
  if (size < 0 || size > kLargest) size = 0;
  zor::shell::write_registry_int(kSubkey, "CursorSize", size);
  RequestCursor(0);
}

}  // extern "C"

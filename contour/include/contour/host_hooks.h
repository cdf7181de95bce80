#pragma once
#include "contour/export.h"
// The shell services the contour engine relies on: the Esc test, the status
// bar line and the numbered message texts. The host (the application shell)
// installs its functions here; until then Esc is never pending, status text
// is discarded and messages come from the engine's own small table.

struct ContourHostHooks {
  // 1 when the input status of the running command is negative (Esc,
  // cancelled, take back), else 0.
  int (*escHit)();
  // Text of a numbered message, used as a printf format. Null for none.
  const char* (*messageText)(int number);
  // Shows a finished line in the status bar; returns the status-bar result.
  int (*showStatus)(const char* line);
};

// Installs the hooks; a null member keeps the default for that service.
// Passing null restores all defaults.
CONTOUR_API void SetContourHostHooks(const ContourHostHooks* hooks);
CONTOUR_API ContourHostHooks GetContourHostHooks();

// The engine's calls into the host.
CONTOUR_API int ContourEscHit();
CONTOUR_API const char* ContourMessageText(int number);  // never null ("" when unknown)
CONTOUR_API int ContourShowStatus(const char* line);

// Numbered error messages shown to the user (201 out of memory, 702
// interrupted). The host installs its error window; null restores the
// default, which shows nothing.
CONTOUR_API void SetContourErrorHook(void (*show)(int number));
CONTOUR_API void ContourErrorMessage(int number);

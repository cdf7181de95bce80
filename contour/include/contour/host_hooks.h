#pragma once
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
void SetContourHostHooks(const ContourHostHooks* hooks);
ContourHostHooks GetContourHostHooks();

// The engine's calls into the host.
int ContourEscHit();
const char* ContourMessageText(int number);  // never null ("" when unknown)
int ContourShowStatus(const char* line);

// Numbered error messages shown to the user (201 out of memory, 702
// interrupted). The host installs its error window; null restores the
// default, which shows nothing.
void SetContourErrorHook(void (*show)(int number));
void ContourErrorMessage(int number);

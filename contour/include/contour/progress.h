#pragma once
#include "contour/export.h"
// The nested progress and cancellation stack shared by every long computation
// of the engine and the pass modules. A computation pushes a level, reports
// at it (or at a caller's level), and pops it. A report made while Esc is
// pending returns 10 at once. The line shown joins the level texts from the
// outermost inwards, at most once a second, as message 425.

struct ProgressLevel {
  int message;       // message number of the level's text
  int kind;          // 0 text, 1/2 one int, 3/4 two ints, 5 one double; -1 pushed
  int renewed;       // the level changed since the last shown line
  int a;
  int b;
  double value;
  double lastShown;  // the kind-5 value last shown
};

inline constexpr int kProgressLevels = 30;
inline constexpr int kProgressLineMessage = 425;

CONTOUR_API void ProgressPush();
CONTOUR_API void ProgressPop();
CONTOUR_API int ProgressStepAt(int depth, int message, int kind, int a, int b, double value);
CONTOUR_API int ProgressStep(int message, int kind, int a, int b, double value);
CONTOUR_API void SuppressProgressText();
CONTOUR_API void ResumeProgressText();
CONTOUR_API int ClearProgressText();
CONTOUR_API void ResetProgressStack();
CONTOUR_API int ResetEngineState();
// Tests: every module state of the engine (tolerances, progress stack,
// offset state and parameters) back as it was at load; hooks registered by
// other libraries stay.
CONTOUR_API void ResetContourEngine();

// Composes and shows the line (called by ProgressStepAt).
CONTOUR_API void ComposeProgressText();

// Read access for the host and tests.
CONTOUR_API int ProgressTop();                          // top index, -1 when empty

// The clock of the once-a-second refresh (whole seconds); null restores the
// system clock. Lets tests step time.
CONTOUR_API void SetProgressClock(long long (*clock)());

// The path accumulator registers how the engine reset clears its state.
CONTOUR_API void SetEngineResetHook(void (*hook)());

// Pushes a level on construction and pops it when the scope ends.
class ProgressScope {
 public:
  ProgressScope() { ProgressPush(); }
  ~ProgressScope() { ProgressPop(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
};

// Suppresses the progress line for the length of a scope.
class ProgressTextSuppressed {
 public:
  ProgressTextSuppressed() { SuppressProgressText(); }
  ~ProgressTextSuppressed() { ResumeProgressText(); }
  ProgressTextSuppressed(const ProgressTextSuppressed&) = delete;
  ProgressTextSuppressed& operator=(const ProgressTextSuppressed&) = delete;
};

#include "contour/progress.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "contour/host_hooks.h"
#include "contour/tolerances.h"
#include "engine_context.h"
#include "progress_internal.h"

namespace {

ProgressLevel (&gLevels)[kProgressLevels] = gContourEngine.progress.levels;
int& gTop = gContourEngine.progress.top;
int& gSuppress = gContourEngine.progress.suppress;
long long& gLastShown = gContourEngine.progress.lastShown;
long long (*&gClock)() = gContourEngine.progress.clock;
void (*&gResetHook)() = gContourEngine.progress.resetHook;

long long NowSeconds() { return gClock ? gClock() : static_cast<long long>(std::time(nullptr)); }

// Formats a numbered text with the arguments of its kind. The texts come
// from the resource library and are formats by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
int FormatLevel(char* out, size_t size, ProgressLevel& lv) {
  const char* fmt = ContourMessageText(lv.message);
  switch (lv.kind) {
    case 0: return std::snprintf(out, size, fmt, 0);
    case 1:
    case 2: return std::snprintf(out, size, fmt, lv.a);
    case 3:
    case 4: return std::snprintf(out, size, fmt, lv.a, lv.b);
    case 5: {
      double d = lv.value;
      if (std::trunc(lv.value) != std::trunc(lv.lastShown)) d = std::trunc(lv.value);
      lv.lastShown = d;
      return std::snprintf(out, size, fmt, d);
    }
    default:
      if (size) out[0] = '\0';
      return 0;
  }
}

int ShowLine(const char* line) {
  char buf[256];
  std::snprintf(buf, sizeof buf, ContourMessageText(kProgressLineMessage), line);
  return ContourShowStatus(buf);
}
#pragma GCC diagnostic pop

// Joins the level texts from the outermost inwards and shows the line. Kept
// out of line: its buffers make a large frame that the many steps between
// two lines should not pay for.
[[gnu::noinline]] void ShowComposedLine() {
  char line[128];
  std::memset(line, 0, sizeof line);
  size_t len = 0;
  for (int i = 0; i <= gTop && i < kProgressLevels; ++i) {
    char part[256];
    int n = FormatLevel(part, sizeof part, gLevels[i]);
    if (n > 0) {
      size_t take = std::strlen(part);
      if (len + take > 127) take = 127 - len;
      std::memcpy(line + len, part, take);
      len += take;
    }
    if (len >= 127 || gLevels[i].renewed) break;
  }
  ShowLine(line);
  for (int i = 0; i <= gTop && i < kProgressLevels; ++i) gLevels[i].renewed = 0;
}

// A line at most once a second, none while suppressed or with no level.
inline void ComposeIfDue() {
  if (gSuppress != 0 || gTop < 0) return;
  long long t = NowSeconds();
  if (std::llabs(t - gLastShown) < 1) return;
  gLastShown = t;
  ShowComposedLine();
}

// One step at the level `depth` below the top: the level notes what it
// reports and whether that renews it, then the line is shown when due.
inline int StepAt(int depth, int message, int kind, int a, int b, double value) {
  if (ContourEscHit()) return 10;
  int i = gTop - depth;
  if (i >= 0 && i < kProgressLevels && gTop < kProgressLevels) {
    ProgressLevel& lv = gLevels[i];
    if (kind != lv.kind || message != lv.message) lv.renewed = 1;
    if (!lv.renewed) {
      if ((kind == 1 || kind == 2) && a != lv.a) lv.renewed = 1;
      if ((kind == 3 || kind == 4) && (a != lv.a || b != lv.b)) lv.renewed = 1;
      // A kind-5 level is marked when its value has not moved.
      if (kind == 5 && !(std::fabs(lv.value - value) >= kEngineEps)) lv.renewed = 1;
    }
    lv.message = message;
    lv.kind = kind;
    lv.a = a;
    lv.b = b;
    lv.value = value;
  }
  ComposeIfDue();
  return 0;
}

}  // namespace

void ProgressPush() {
  ++gTop;
  if (gTop < kProgressLevels) {
    ProgressLevel& lv = gLevels[gTop];
    lv.kind = -1;
    lv.a = lv.b = 0;
    lv.value = 0.0;
    lv.lastShown = -1.0;
    lv.renewed = 0;
  }
}

void ProgressPop() {
  if (gTop > -1) --gTop;
}

int ProgressStepAt(int depth, int message, int kind, int a, int b, double value) {
  return StepAt(depth, message, kind, a, b, value);
}

int ProgressStep(int message, int kind, int a, int b, double value) {
  return StepAt(0, message, kind, a, b, value);
}

void ComposeProgressText() { ComposeIfDue(); }

void SuppressProgressText() { ++gSuppress; }

void ResumeProgressText() {
  if (gSuppress > 0) --gSuppress;
}

int ClearProgressText() { return ShowLine(""); }

void ResetProgressStack() {
  gTop = -1;
  gSuppress = 0;
}

int ResetEngineState() {
  gEngineTol.tolNinth = 1e-6;
  gEngineTol.tolThird = 1e-6;
  gEngineTol.tolAccuracy = 1e-6;
  gEngineTol.tolFar = 1e-6;
  if (gResetHook) gResetHook();
  gLastShown = 0;
  return 0;
}

int ProgressTop() { return gTop; }

const ProgressLevel* ProgressLevelAt(int i) {
  return i >= 0 && i < kProgressLevels ? &gLevels[i] : nullptr;
}

int ProgressSuppressCount() { return gSuppress; }

void SetProgressClock(long long (*clock)()) { gClock = clock; }

void SetEngineResetHook(void (*hook)()) { gResetHook = hook; }

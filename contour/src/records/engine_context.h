#pragma once
// The contour engine's module state in the records stage, in one context
// object: the engine tolerances and the progress stack. The modules keep
// their short names for their part of it (gEngineTol, ...), bound to the
// one context. The offsets keep theirs in the offset context
// (offset_context.h); ResetContourEngine puts both back as they were at
// load.
#include "contour/progress.h"
#include "contour/tolerances.h"

struct ProgressState {
  ProgressLevel levels[kProgressLevels]{};
  int top = -1;
  int suppress = 0;
  long long lastShown = 0;
  long long (*clock)() = nullptr;   // tests: a clock of their own
  void (*resetHook)() = nullptr;    // registered by the pass modules
};

struct ContourEngineContext {
  EngineTolerances tolerances = {1e-8, {1e-7}, {3e-7}, 9e-7, 3e-6};
  ProgressState progress;
};

// Constant-initialised, so the modules' bindings to it hold before any
// other library's start-up code runs.
extern ContourEngineContext gContourEngine;

// The reset of the contexts of the stages above the records, which the
// records cannot see: the offsets register it when the library is loaded,
// and ResetContourEngine calls it after putting this context back.
void RegisterStageReset(void (*reset)());

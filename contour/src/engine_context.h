#pragma once
// The contour engine's module state in one context object: the engine
// tolerances, the progress stack, the state of the piece-based offset and
// the stored offset parameters. The modules keep their short names for
// their part of it (gEngineTol, gOffsetII, ...), bound to the one context;
// ResetContourEngine puts the whole context back as it was at load.
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "offset_stages.h"

// The parameters kept by SetOffsetParams and its saved copy.
struct OffsetParams {
  double distance;
  double step;
  int mode;
  int levels;
  int cornerFlags;
  double cornerAngleMin;
  double cornerAngleMax;
};

struct OffsetParamsState {
  OffsetParams params{};
  OffsetParams saved{};
  int algorithm = 1;
  int option = 0;
};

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
  OffsetIIState offset{};
  OffsetIISideCheck sideCheck{};
  OffsetIICornerState corner{};
  OffsetParamsState offsetParams;
};

// Constant-initialised, so the modules' bindings to it hold before any
// other library's start-up code runs.
extern ContourEngineContext gContourEngine;

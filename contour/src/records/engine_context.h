#pragma once
// The contour engine's module state in the records stage, in one context
// object: the engine tolerances and the progress stack. The modules keep
// their short names for their part of it (gEngineTol, ...), bound to the
// one context. The offsets keep theirs in the offset context
// (offset_context.h); ResetContourEngine puts both back as they were at
// load.
#include <vector>

#include "contour/host_hooks.h"
#include "contour/progress.h"
#include "contour/tolerances.h"

struct CrossPiece;

struct ProgressState {
  ProgressLevel levels[kProgressLevels]{};
  int top = -1;
  int suppress = 0;
  long long lastShown = 0;
  long long (*clock)() = nullptr;   // tests: a clock of their own
  void (*resetHook)() = nullptr;    // registered by the pass modules
};

// What the host and the other libraries give the engine, and what lasts
// for the process: it stays when the engine is reset.
struct EngineHost {
  ContourHostHooks hooks{};            // null calls: the engine's own
  void (*errorHook)(int) = nullptr;    // shows a numbered error
  void (*stageReset)() = nullptr;      // see RegisterStageReset
  // The contour dump: how many were written, and whether the process wrote
  // one yet (its first starts the file afresh).
  int dumpCount = 0;
  bool dumped = false;
};

struct ContourEngineContext {
  EngineTolerances tolerances = {1e-8, {1e-7}, {3e-7}, 9e-7, 3e-6};
  ProgressState progress;
  // The point MarkContourSide noted beside a contour and its side, for
  // RestoreContourSide.
  double sideX = 0, sideY = 0;
  int side = 1;
  // The piece list of the running two-contour combination, which the
  // assembler reads.
  std::vector<CrossPiece>* combinePieces = nullptr;
  EngineHost host;
};

// Constant-initialised, so the modules' bindings to it hold before any
// other library's start-up code runs.
extern ContourEngineContext gContourEngine;

// The reset of the contexts of the stages above the records, which the
// records cannot see: the offsets register it when the library is loaded,
// and ResetContourEngine calls it after putting this context back.
void RegisterStageReset(void (*reset)());

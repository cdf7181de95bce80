#pragma once
// The offsets' module state in one context object: the state of the
// piece-based offset and the stored offset parameters, bound to their short
// names (gOffsetII, ...) by the modules as the engine context's parts are.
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

struct OffsetContext {
  OffsetIIState offset{};
  OffsetIISideCheck sideCheck{};
  OffsetIICornerState corner{};
  OffsetParamsState offsetParams;
};

// Constant-initialised, as the engine context is.
extern OffsetContext gOffsetContext;

#pragma once
// The pass modules' state in one context object: the path accumulator's
// path, cursor and header values, and the working state of pass module B.
// The modules keep their short names for their part (gPath, gPassB), bound
// to the one context; ResetPassModules puts it back as it was at load.
#include "pass_module_a_state.h"
#include "pass_module_b_state.h"
#include "passes/path_accumulator.h"
#include "passes/pass_module_c.h"

// The accumulator's state at load: no path, the filter on, no header values.
constexpr PathAccumulatorState MakeStartPathState() {
  PathAccumulatorState s{};
  s.lastCode = 100;
  s.filterOn = 1;
  s.headerMode = -1;
  s.optionA = -100000000.0;
  s.optionB = -100000000.0;
  s.frameGiven = -1;
  return s;
}

struct PassesContext {
  PathAccumulatorState path = MakeStartPathState();
  PassBState passB{};
  PassModuleCState passC{};
  PassAState passA{};
  // Where the cutting module's information messages go (the host's hook).
  void (*report_c)(int, const char*) = nullptr;
};

// Constant-initialised, so the modules' bindings to it hold before any
// start-up code runs.
extern PassesContext gPassesContext;

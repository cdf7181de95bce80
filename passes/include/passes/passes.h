#pragma once
// The pass generation modules: the path accumulator with its move codes,
// the "path.tmp" writer, the path clean-up and offset pocketing.
#include "passes/export.h"
#include "passes/move_codes.h"
#include "passes/pass_module_a.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "passes/path_cleanup.h"
#include "passes/path_tmp_writer.h"

// Tests: the pass modules' state (the accumulator's path, cursor and header
// values, pass module B's working state) and the engine's module state back
// as they were at load.
PASSES_API void ResetPassModules();

// A library that keeps its own instance of the pass modules (the path
// accumulator and modules A, B and C with their settings) holds one of
// these and swaps it in for as long as it drives the modules, and out
// again; a new instance is as the modules are at load.
struct PassesInstance;
PASSES_API PassesInstance* NewPassesInstance();
void FreePassesInstance(PassesInstance* instance);
// Exchanges the modules' current state with the instance's.
PASSES_API void SwapPassesInstance(PassesInstance* instance);

#pragma once
// The pass generation modules: the path accumulator with its move codes,
// the "path.tmp" writer, the path clean-up and offset pocketing.
#include "passes/move_codes.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "passes/path_cleanup.h"
#include "passes/path_tmp_writer.h"

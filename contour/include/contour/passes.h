#pragma once
// The pass generation modules: the path accumulator with its move codes,
// the "path.tmp" writer, the path clean-up and offset pocketing.
#include "contour/pass_module_b.h"
#include "contour/path_accumulator.h"
#include "contour/path_cleanup.h"
#include "contour/path_tmp_writer.h"

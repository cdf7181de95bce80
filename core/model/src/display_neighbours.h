#pragma once
// What the display calls in other parts of the system, through the core's
// entry table (display_neighbours.cpp).
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/opengl_display.h"

struct Obj3D;

extern "C" {

// The displayed direction arrows and the toolpath playback's marks.
void DrawDirectionArrows();
void RedrawPlaybackTool();
void RedrawPlaybackMarks();

}  // extern "C"

namespace zor::model {
void read_grid_parameters();
void reset_grid_for_tests();
}  // namespace zor::model

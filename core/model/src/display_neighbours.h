#pragma once
// What the display calls in other parts of the system, through the core's
// entry table (display_neighbours.cpp).
#include "model/curve_eval.h"
#include "model/entity_extent.h"

struct Obj3D;

extern "C" {

// Shaded display: one entity, the whole scene, the repaint from lists.
int DrawEntityGL(Obj3D* e);
void RedrawGL();
void RedrawGLKeepCurves();
// The displayed direction arrows and the toolpath playback's marks.
void DrawDirectionArrows();
void RedrawPlaybackTool();
void RedrawPlaybackMarks();

}  // extern "C"

namespace zor::model {
void read_grid_parameters();
void reset_grid_for_tests();
}  // namespace zor::model

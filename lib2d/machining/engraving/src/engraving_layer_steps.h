#pragma once
// Steps the layered engraving runs share: the builder's list put back, the
// offsets of the cells traced apart from it, the pass writer's tool
// geometry and the reach of a cell build.
#include "contour/records.h"
#include "lib2d/machining/engraving_layers.h"

namespace zor2d::engraving_steps {

// Why a run ended early.
enum class Stop { none, done, stopped, failed };
// A run the user stopped is said so (702); it and a failed run give no
// toolpath to confirm (0), others 1.
int Finished(Stop s);

// Makes `list` the builder's list again, its last contour current.
void install(BCnt* list);
// The offsets of the cells of `list` at the pass radius, apart from the
// list (which stays the builder's); null with *stopped set after Esc.
BCnt* trace(BCnt* list, const BCnt* except, bool* stopped);
void apply_tool_geometry();
// Orients and nests the builder's contours for a layered run (outers and
// islands, the link matrix, the outer contour kept only when asked) and sets
// the pass writer's tool geometry; returns the builder's list afterwards.
BCnt* orient_and_nest(BCnt* list, const LayerOptions& o, bool reverse);
// Frees what a run built (the rim ring, the cells, and for a fresh run the
// nesting and the builder's segments and points), empties the builder and
// clears *list.
void release_run(BCnt** list, bool stored);
// The cell reach per pass radius: 10 below a 90-degree corner angle, else 2.1.
double reach_factor();
// The first layer's link matrix reduced to the contours a cutter of the
// radius meets within the distance (message 950).
void unlink_first_layer(BCnt* list, double distance, double radius);

}  // namespace zor2d::engraving_steps

// The direction arrows and the playback marks are reached through the
// core's entry table; without them the display draws without them.
#include "display_neighbours.h"

#include "model/views.h"
#include "base/entry_table.h"

using zor::shell::call_if_registered;

extern "C" {

void DrawDirectionArrows() { call_if_registered("DrawDirectionArrows"); }
void RedrawPlaybackTool() { call_if_registered("RedrawPlaybackTool"); }
void RedrawPlaybackMarks() { call_if_registered("RedrawPlaybackMarks"); }

}  // extern "C"

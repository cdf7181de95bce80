#pragma once
// The hover highlight: while a command picks, the entity under the cursor
// is marked and drawn in the hover colour (shaded display: found by the
// OpenGL selection, and the cursor shows what kind of entity a click would
// take; wireframe display: found by the screen images).

#include "model/obj3d.h"

extern "C" {

// The entity under the cursor in shaded display, of any type and colour.
Obj3D* GlEntityAt(int x, int y);

// The rubber-band callback of the graphic window during a pick; acts when
// the cursor moved (mode 1) to (x, y).
void HoverTrackCursor(int x, int y, int mode);
// The same for the wireframe display, from the screen images.
void HoverTrackWire(int x, int y, int mode);
// Shaded display switched on (1) or off (0): the tracking follows the
// display while a pick runs.
void HoverTrackSwitch(int on);

}  // extern "C"

namespace zor::shell {
// Marks the entities the hits name (all of them, or the chosen one) with
// the hover bit and clears it on the others; true when any bit changed.
// buffer holds count OpenGL hit records {names, min, max, names...}; with
// set_cursor the cursor shows the kind of a single hit.
bool mark_hover(const unsigned* buffer, int count, bool set_cursor);
}  // namespace zor::shell

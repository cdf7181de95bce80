#pragma once
// The operations of the points panel that the core holds; the others are
// reached through the entry table under their names.

extern "C" {

// Picks a point entity (prompt 1) and a surface (prompt 8) and makes the
// point where the first projects along the work view onto the second,
// drawn and committed with its own undo step. Error 202 when it does not
// project. 1 to be asked again; 0 when a pick is refused.
int PointOntoSurfaceCommand();

}  // extern "C"

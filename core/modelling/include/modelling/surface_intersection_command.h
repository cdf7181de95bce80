#pragma once
// The curves panel's intersection of two surfaces or shells.

extern "C" {

// Picks a surface or shell (prompt 8) and a second one (prompt 14) and
// commits their intersection curves, refit to splines unless the
// "PlgAppr" setting is 0, in one undo step. 0 when a pick is refused, else
// 1 (to be asked again).
int IntersectSurfacesCommand();

}  // extern "C"

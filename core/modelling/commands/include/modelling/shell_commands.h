#pragma once
// The shell panel: shells built from picked or selected surfaces, surfaces
// taken out of them, shells dissolved, the sides of their surfaces shown
// and changed, surfaces and shells split by a curve, and untrimmed copies
// of trimmed surfaces. Every change is one undo step per run, the side
// changes included.
#include "model/obj3d.h"

extern "C" {

// Shows the surface's normal at (u, v) (a shell's surface at index, as its
// side in the shell) and the opposite one: 1 shown side, -1 opposite, 0
// cancelled.
int ConfirmSurfaceSide(Obj3D* entity, double u, double v, int index);
// Cuts the surface by the curve's image on it: the surface keeps one side,
// the returned new surface the other; null (the surface unchanged when the
// first trim failed) when the curve does not cut it.
Obj3D* SplitSurfaceByCurve(Obj3D* surface, Obj3D* curve);
int SplitByCurveCommand();
// Cuts a picked surface, or every surface of a picked shell, by a picked
// curve's image on it: variant 1 the image by nearest points, 0 along the
// work view's normal; the person chooses among several images and the
// side to keep. The trimmed copy replaces the entity in one undo step; a
// failed or cancelled cut on any surface commits nothing (0). 1 when the
// entity was replaced or nothing was cut (the panel asks again).
int TrimByCurveCommand(int variant);
int UntrimSurfaceCommand();
int ShellFromPickedSurfaces();
int ShellFromSelection();
int RemoveSurfaceFromShell();
int ExplodeShell();
int ReverseSurfacesInShell();
int EditShellOrientation();
int ReverseShell();

}  // extern "C"

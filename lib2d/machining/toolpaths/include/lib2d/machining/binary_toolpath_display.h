#pragma once
// Binary toolpaths (the turning operations) in the 2D window: the move
// chain drawn in the colours of its move codes with the lathe insert at
// its ends, and the moved or mirrored copy written as "path.tmp".
#include "lib2d/machining/path_element.h"

namespace zor2d {

// The colour and the drawing steps of a move of the code and length for
// an insert of the size (codes outside 0..5 count as 0).
int MoveCodeColour(int code);
int AnimationSteps(int code, double length, double size);
// An arc whose angle step would be below 0.01 radians is drawn as one
// straight move.
bool ArcDrawnStraight(double length, int steps, double radius);

// 1 drawn, 0 not a drawable binary file, -1 stopped by Esc; form gets the
// header's kind word.
int DrawBinaryToolpath(const char* path, int* form);

// The copy of a binary toolpath moved by (dx, dy), or mirrored in the line
// through (x0, y0) and (x1, y1), as "path.tmp": the cutter, the lathe
// values, the start point, the contours and the move chain, so that the
// copy can be recomputed. 1 when the whole source was read and written.
int TranslateBinaryToolpath(const char* path, double dx, double dy);
int MirrorBinaryToolpath(const char* path, double x0, double y0, double x1, double y1);

// Registers the drawing with the toolpath display.
void RegisterBinaryToolpathDrawer();

}  // namespace zor2d

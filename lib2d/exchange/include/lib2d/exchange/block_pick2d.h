#pragma once
// A block of drawing objects picked by the person and its box: the export
// the postprocessor composes a program with, and the extents measure.

extern "C" {
// Selects points, lines, arcs, splines, contours and texts; 1 with the box
// of the selection written, 0 with the four values untouched when nothing
// was selected.
int Get_2D_Block(double* xmin, double* xmax, double* ymin, double* ymax);
}

namespace zor2d {
// Repeatedly: a selection, its box marked on the drawing while message 119
// shows its corners and size; ends when nothing is selected.
void MeasureExtentsCommand();
void Zor2DRegisterBlockPick();
}  // namespace zor2d

#pragma once
// The rubber band of the graphic window: a rectangle (mode 1) or a line
// (mode 2) from an anchor to the mouse, drawn in exclusive-or so that
// drawing it twice erases it.

extern "C" {

// Erases the band, sets mode and anchor (graphic-window pixels; the mouse
// starts at the anchor) and draws it. Mode 0 ends the band.
void SetRCursor(int mode, int x, int y);
void GetRCursor(int* mode, int* x, int* y);
int IsRubberBandRect();
// The mouse moved to x, y: erases the band and draws it there.
void MoveRubberBand(int x, int y);
// Draws the band once more (after a redraw of the view it is drawn anew).
void DrawRubberBand();
// Takes the band off the picture (before the picture is drawn again); it
// stays set and is drawn again at the next move.
void HideRubberBand();

}  // extern "C"

namespace zor::shell {
// True while an odd number of drawings put the band on the screen.
bool rubber_band_visible();
}  // namespace zor::shell

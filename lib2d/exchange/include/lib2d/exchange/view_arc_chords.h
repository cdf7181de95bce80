#pragma once
// Arcs of the plot and metafile outputs as chords whose angular step
// follows the pixel size of the current 2D view, so that the exported
// precision follows the zoom at the time of export.

namespace zor2d {

// One pixel of the current 2D view in drawing units.
double ViewPixelSize();

// The points after A of the arc from A through M to E: the chord points
// and E; M and E for an arc too small for a step (over 1.5 radians); E
// alone when the points are collinear. Returns 0 (and hands over nothing)
// when the circle's radius is below 2^-23 (three points on one spot). The running point is turned
// step by step with 1 - v²/2 and v in place of cos v and sin v.
int ViewArcChords(double ax, double ay, double mx, double my, double ex, double ey,
                  void (*point)(double x, double y, void* user), void* user);

}  // namespace zor2d

#pragma once
// Arcs of the plot, metafile and PostScript outputs as chords whose
// angular step keeps each chord within the 2D tolerance of its arc,
// whatever the zoom of the view at the time of export.

namespace zor2d {

// The chord measure p of the step sqrt(p / r): 8 times the 2D tolerance,
// so that a chord's distance from its arc (r v^2 / 8) stays within it.
double ArcChordMeasure();

// The points after A of the arc from A through M to E: the chord points
// and E; M and E for an arc too small for a step (over 1.5 radians); E
// alone when the points are collinear. Returns 0 (and hands over nothing)
// when the circle's radius is below 2^-23 (three points on one spot). The running point is turned
// step by step with 1 - v²/2 and v in place of cos v and sin v.
int ViewArcChords(double ax, double ay, double mx, double my, double ex, double ey,
                  void (*point)(double x, double y, void* user), void* user);

}  // namespace zor2d

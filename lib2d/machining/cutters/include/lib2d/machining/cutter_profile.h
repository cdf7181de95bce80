#pragma once
// The side view of a milling cutter drawn to scale in a picture control of
// the tool dialogs: the cutting part (flanks at the taper angle, corner
// arcs, the tip flat) and, above it, the shank up to the total length.
#include <utility>
#include <vector>

#include "platform/win_types.h"

namespace zor2d {

struct CutterSizes {
  double diametr = 0.0;
  double radius = 0.0;   // corner radius
  double konus = 0.0;    // taper angle, degrees
  double length = 0.0;   // cutting length
  double length_max = 0.0;  // total length; a shank is drawn above the cutting length
};

// The outline of the cutting part from the top right corner round the tip to
// the top left corner, x across the axis, y up from the tip; empty when the
// sizes make no cutter (corner radius above half the diameter, flanks that
// would cross).
std::vector<std::pair<double, double>> CutterProfileOutline(const CutterSizes& s);

// Draws the cutter into the control, white behind it; the two diagonals in
// black when the outline is empty.
void DrawCutterProfile(HWND control, const CutterSizes& s);

}  // namespace zor2d

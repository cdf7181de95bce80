#pragma once
// The side view of a cutter of diameter D, corner radius R, length L and
// taper angle a (degrees) as the previous-cutter dialog draws it.
#include <vector>

#include "platform/gdi.h"

namespace zor::shell {

struct CutterOutline {
  std::vector<POINT> points;  // the closed outline in the picture's pixels
  bool filled;                // the sizes make a cutter that can be filled
};

// The drawing width: D, or 2 (D/2 - t - c + R) when the flank offset t is
// negative (the corners stand out beyond the top).
double CutterPictureWidth(double D, double R, double L, double a);

// The outline scaled to the rectangle with a margin of 6 pixels in the
// tighter direction and centred; the corner arcs as chords.
CutterOutline CutterPicture(double D, double R, double L, double a, const RECT& area);

// Draws it: a white background, the cutter in grey when it can be filled.
void DrawCutterPicture(HDC dc, const RECT& area, double D, double R, double L, double a);

}  // namespace zor::shell

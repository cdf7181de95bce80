#pragma once
// The axis symbol drawn in the lower left corner of the graphic window
// after every redraw: three axes and the letters X, Y and Z.
#include <array>
#include <vector>

namespace zor::model {

using Polyline2D = std::array<double, 10>;  // five (x, y) points

// The four polylines of the symbol (axes, then X, Y, Z) for a view and its
// window {x1, x2, y1, y2}; view 3 rotates model directions with rotate.
std::vector<Polyline2D> axis_marker_polylines(int view, const double window[4],
                                              void (*rotate)(const double p[3], double out[3]));

}  // namespace zor::model

extern "C" void DrawAxisMarker();

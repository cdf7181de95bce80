#pragma once
#include <vector>
#include "model/entity_data.h"
// The two tool-tilt graphs over the position along a guide: for each axis
// line placed along the guide, its position s (0..1) and unit direction d
// give a point (100 s, angle) of each graph, angles in degrees.

namespace zor::fiveaxis {

struct AxisAtPosition {
  double s = 0;
  Point3d d{0, 0, 1};
};

struct TiltAngles {
  double about_y = 0;  // asin(d.x)
  double about_x = 0;  // -atan(d.y / d.z); -90 sign(d.y) for a level axis
};

TiltAngles tilt_angles(const Point3d& d);

struct TiltGraphs {
  std::vector<Point3d> first, second;  // points (x, angle, 0)
};

// The entries ordered by s, entries at one position collapsed into the
// first met; both graphs span x = 0..100, their end angles held out to
// the ends. Without entries both graphs are empty.
TiltGraphs tilt_law_graphs(const std::vector<AxisAtPosition>& entries);

}  // namespace zor::fiveaxis

#pragma once
#include <vector>
#include "model/entity_data.h"
// The control points of a smooth cubic bridge between the ends of two
// curves: leaving each end along its outward derivative, optionally
// through a point between them.

namespace zor::fiveaxis {

struct BridgeEnds {
  Point3d e1, d1;  // first end and its outward derivative
  Point3d e2, d2;  // second end and its outward derivative
};

inline constexpr int kBridgeEndsMeet = 512;     // the ends coincide
inline constexpr int kBridgeThroughAtEnd = 515;  // the through point lies on an end

// 0 with the control points in out: four (one cubic span, tangent factors
// k1, k2) or, through the point, seven (two spans sharing the step
// |through - e1| / 3). Else the message number and out empty; eps is the
// distance under which points coincide.
int bridge_control_points(const BridgeEnds& ends, double k1, double k2, const Point3d* through, double eps,
                          std::vector<Point3d>& out);

}  // namespace zor::fiveaxis

#pragma once
#include "model/entity_data.h"
// The surface point under a point of a curve as the 5-axis strategies walk
// it: the search starts from the previous foot, and starts afresh when
// that lands farther than 0.01 from the point (another sheet of the
// surface, or the wrong side of a seam).

namespace zor::fiveaxis {

inline constexpr double kReprojectDistance5x = 0.01;

// (u, v) of the foot of P; first: no previous foot to start from. False
// when the first search finds none (a later one keeps the previous foot).
bool surface_foot_5x(const SurfaceData* s, const Point3d& P, bool first, double& u, double& v);

struct SurfaceFrame5x {
  Point3d S, N;  // surface point, unit normal ((0, 0, 1) where it has none)
};
SurfaceFrame5x surface_frame_5x(const SurfaceData* s, double u, double v);

}  // namespace zor::fiveaxis

#pragma once
// The curves that the wrap, development and offset commands make from the
// points they walked: a polyline of the points, kept as it is or smoothed,
// committed in an undo step of its own; and what those commands show on
// the way (progress, a point without a foot).
#include <vector>

#include "model/entity_data.h"

namespace zor::modelling {

inline constexpr int kErrNoMemory = 201;
inline constexpr int kErrNoFoot = 202;

// How the polyline of the points is kept.
enum class CurveFinish {
  Polyline,    // the polyline itself
  Smoothed,    // the smooth spline through its points
  Approximated // the spline that approximates it within the tolerance
};

// The polyline of the points (typed as a polyline, with its category's
// colour and style) finished as asked and committed in a new undo step,
// drawn. Null, and nothing committed, when fewer than two points are
// given or an entity cannot be made.
Obj3D* commit_walked_curve(const std::vector<Point3d>& points, CurveFinish finish);

// Status-bar message 311 with the percentage done.
void show_percent(double percent);

}  // namespace zor::modelling

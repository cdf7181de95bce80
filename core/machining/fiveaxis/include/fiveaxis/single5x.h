#pragma once
#include "fiveaxis/path5x_points.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
// The single-surface spiral: a band of a surface that closes on itself
// across u, between two closed curves on it, machined along the first
// curve, in a spiral across the band and along the second curve; the tool
// axis follows the surface normal turned by a lead angle and by a tilt
// that changes from the first curve to the second.

namespace zor::fiveaxis {

struct SingleParams5x {
  double diameter = 10, corner_radius = 5;
  int rows = 3;  // the first curve, rows - 2 spiral turns, the second curve
  double allowance = 0;
  double lead_angle = 2;  // degrees, about -X
  double tilt1 = 0, tilt2 = 0;  // degrees, at the first and second curve
  int lead_in_kind = 0, lead_out_kind = 0;
  double lead_in[3] = {}, lead_out[3] = {};
  double lead_in_clearance = 0, lead_out_clearance = 0;
  double step = 1;  // along the curves
};

struct SingleInput5x {
  const SurfaceData* surface = nullptr;
  int side = 1;
  Obj3D* curve1 = nullptr;
  Obj3D* curve2 = nullptr;
};

// The lead angle the tool takes for the one asked: never within 2 degrees
// of the normal, on the side asked (0 counts as positive).
double single_lead_angle(double asked);

// The tool axis at a surface point with unit normal N (already on the
// machining side): N's projection on the YZ plane turned about -X by the
// lead angle, then about -X x N by the tilt (degrees).
Point3d single_axis(const Point3d& N, double lead, double tilt);

// The worker: the path appended to *head; a Result5x code.
int single_5x_points(const SingleInput5x& in, const SingleParams5x& p, Path5xPoint** head);

}  // namespace zor::fiveaxis

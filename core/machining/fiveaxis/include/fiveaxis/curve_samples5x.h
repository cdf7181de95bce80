#pragma once
#include <vector>
#include "model/entity_data.h"
#include "model/obj3d.h"
// A curve as the 5-axis commands walk it: positions are fractions 0..1 of
// its length, and a point in space has the position of its nearest point
// on the curve.

namespace zor::fiveaxis {

struct CurveSamples5x {
  Obj3D* curve = nullptr;
  std::vector<double> params;  // entity parameters at equal length steps
  std::vector<Point3d> points;
  double length = 0;
  bool closed = false;  // its ends lie closer than the model tolerance

  // Samples the curve at least every step (at least 64 spans); false for a
  // curve of no length or when memory runs out.
  bool sample(Obj3D* c, double step);
  // The entity parameter at the fraction f of the curve's length.
  double param_at(double f) const;
  // The curve's point at the fraction f of its length.
  Point3d point_at(double f) const;
  // The unit tangent there (along the curve's direction); (0, 0, 1) where
  // the curve has none.
  Point3d tangent_at(double f) const;
  // The fraction of the curve's length at the point nearest to P.
  double fraction_of(const Point3d& P) const;
};

// 1 open, 2 closed (its ends closer than the model tolerance), 0 when the
// curve cannot be sampled.
int curve_closure(Obj3D* curve);

}  // namespace zor::fiveaxis

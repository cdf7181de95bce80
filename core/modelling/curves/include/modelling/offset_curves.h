#pragma once
// Offset curves of the curve utilities: along a surface (every offset
// point reached from the curve's foot by walking the distance over the
// surface square to the curve, with a fan of points around a sharp joint)
// and in the work plane (every point moved square to the work view's axis
// and to the tangent, with a sharp corner where the curve turns away from
// the offset side). Each curve gives one polyline in an undo step of its
// own; the selected curves stay as they are.
#include <vector>

#include "model/entity_data.h"
#include "model/surface_param.h"

namespace zor::modelling {

// A sample of the offset along a surface: the parameters and the point
// reached, and whether the curve point had a foot at all.
struct OffsetSample {
  double u = 0, v = 0;
  Point3d p{};
  bool found = true;
};

// The walk of one curve along the surface.
struct OffsetWalk {
  const SurfaceData* surface = nullptr;
  const CurveRecord* spline = nullptr;
  double u_max = 0, v_max = 0, t_max = 0;
  double side = 1;      // +1 or -1, the side chosen for the run
  double distance = 0;  // as given (below the tolerance: the tolerance)
  std::vector<double> t;
  std::vector<OffsetSample> samples;
  int count = 0;        // samples made
  bool corner = false;  // a fan around a joint is under way
  Point3d Dv{}, dD{};   // the fan's swept direction and its increment
  double foot_u = 0, foot_v = 0;
};

// Sample walk.count (t[0] = 0 for the first): 1 when computed (also when
// its curve point had no foot: found is then false), 0 after error 701
// (the tangent is undefined).
int OffsetSampleOnSurface(OffsetWalk& walk);

// The points of the planar offset of a spline by d square to the axis (a
// unit vector), side +1 along axis x the start tangent, -1 against it:
// false after error 316 (a direction undefined) or Esc.
bool planar_offset_points(const CurveRecord* c, double d, Point3d axis, double side, std::vector<Point3d>* out);

}  // namespace zor::modelling

extern "C" {

// The surface's point and derivatives at the parameters clamped into its
// domain, the point moved along the tangent plane by the parameters'
// overshoot, so that a walk may go on past the border.
void EvalSurfaceExtrapolated(double u, double v, const SurfaceData* s, double u_max, double v_max,
                             SurfacePointRecord* r);
// A line as its exact spline; a polyline (a point chain or a curve on a
// surface by its points in space) as smooth spline pieces through its
// points, a new piece at every vertex that turns by 0.95 rad or more, the
// pieces joined. A new pending entity, or null.
Obj3D* SmoothPolylineToSpline(Obj3D* curve);
// The offset of selected curves along the surface: 0 when the selection
// was refused, else 1.
int OffsetCurvesOnSurface(Obj3D* surface);
// The offset of selected curves in the work plane: 0 when the selection
// was refused, else 1.
int OffsetCurvesInWorkPlane();
// The planar offset of a spline by d square to the axis (a unit vector),
// the side asked at its start: a new pending polyline, or null.
Obj3D* PlanarOffsetCurve(Obj3D* curve, double d, const double axis[3]);

}  // extern "C"

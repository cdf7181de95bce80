#pragma once
// A curve lying on a surface developed into a horizontal plane, lengths
// kept in the two directions the wrap of planar curves uses: along the
// surface's u line through the base parameters (the developed Y axis) and
// along the sections of the surface square to the u direction (the X
// axis). The developed origin lies at the placement point and its Y axis
// follows the XY image of the u direction at the base.
#include <vector>

#include "model/entity_data.h"

namespace zor::modelling {

// What one development maps: the surface and its domain [0, U] x [0, V],
// the spline over [0, t_max], the placement point and the base parameters.
struct DevelopInputs {
  const SurfaceData* surface = nullptr;
  const CurveRecord* spline = nullptr;
  double U = 0, V = 0, t_max = 0;
  double xp = 0, yp = 0, zp = 0;
  double ub = 0, vb = 0;
};

// Entry i of every array belongs to the i-th developed point: its spline
// parameter, the u of the base-line point whose section reaches it, its
// foot on the surface, the developed point, and whether a foot was found.
struct DevelopWork {
  std::vector<double> t, W;
  std::vector<double> u, v;
  std::vector<Point3d> out;
  std::vector<char> found;
  // Room for n entries at least.
  void grow(int n);
};

// The change of u along the section that starts at (us, vs) and ends on
// the line v = vT, the section staying square to Su at (w, vT).
double SectionDeltaU(double w, double us, double vs, double vT, const SurfaceData* s, double T, double U, double V);

// Entry i of the work (the caller sets t[0] = 0 and grows the arrays): 1
// when computed, -1 when the curve point has no foot on the surface (the
// entry is kept out of the result, its parameter still advanced).
int DevelopPoint(DevelopWork& w, int i, double T, const DevelopInputs& in);

}  // namespace zor::modelling

extern "C" {

// Command 2317: a surface, a curve on it, a point on the surface that
// becomes the origin of the development and the point of the plane where
// it is placed; the developed curve is committed in an undo step. 1 when
// a curve was made, 0 when cancelled or the development failed.
int DevelopCurve();
// Command 2318: a picked surface offsets curves along it, the right button
// in the work plane instead. The result of the offset run, 0 on Esc.
int OffsetCurves();

}  // extern "C"

#pragma once
// Planar curves wrapped onto a surface with their lengths kept. The walk
// goes along a spline in steps of its parameter and maps every visited
// point, seen from above, onto the surface: the drawing is turned so that
// its Y axis follows the surface's u direction at the base parameters;
// distances along that axis are laid along the u line through the base,
// distances across it along the section of the surface square to the u
// direction at the end of the first leg. A walk that leaves the parameter
// domain gets a record exactly on the domain's edge.
#include <vector>

#include "model/entity_data.h"
#include "model/surface_param.h"

namespace zor::modelling {

// A mapped point: its surface parameters and the surface point.
struct WrapPoint {
  double u = 0, v = 0, x = 0, y = 0, z = 0;
};

// What one curve's wrap maps: the surface and its domain, the spline with
// its parameter range [0, t_max] in span units, the base point of the
// drawing (its x and y) and the base parameters on the surface.
struct WrapInputs {
  const SurfaceData* surface = nullptr;
  const CurveRecord* spline = nullptr;
  double u_max = 0, v_max = 0, t_max = 0;
  double x1 = 0, y1 = 0;
  double ub = 0, vb = 0;
};

// The walk of one curve: the spline parameter t[i] of every record and the
// records; a step writes entry i and reads entries i - 1, i - 2 and t[0].
struct WrapWork {
  std::vector<double> t;
  std::vector<WrapPoint> rec;
  int last = -1;
  // Room for n entries at least (new entries zero).
  void grow(int n);
};

// The turn a (radians, counter-clockwise) that brings the drawing's +Y
// axis onto the XY image of the surface's u direction at the base, and the
// handedness s (1 or -1) that keeps the drawing from being mirrored
// whichever way the v direction points.
struct WrapFrame {
  double a = 0, s = 1;
};
WrapFrame wrap_frame(const SurfaceData* surface, double ub, double vb);

// The surface's point record at (u, v) clamped into [0, u_max] x [0, v_max]
// (u and v of the record as asked).
SurfacePointRecord clamped_point(const SurfaceData* s, double u, double v, double u_max, double v_max);
// The rate du/dv that keeps a move over the surface square to R (the
// sections of the wrap and the development); the fallback where R stands
// square to Su, so that a section turning a right angle against R goes on.
double square_slope(Point3d R, const SurfacePointRecord& r, double fallback);

// Record i of the walk with the frame of the base and the global tolerance.
void WrapRecord(WrapWork& w, int i, const WrapInputs& in);
// The next parameter t[i] (chord-height steps over the spline's and the
// surface's curvatures, the last one exactly t_max) and record i; sets the
// last index to i - 1. Nothing more once t[i-1] reached t_max.
void WrapMapStep(WrapWork& w, int i, double T, const WrapInputs& in, WrapFrame f);
// Replaces record i, which crossed the domain's edge, by a Taylor step
// from record i - 1 that ends on the edge, and t[i] by its parameter.
void WrapBoundaryStep(WrapWork& w, int i, double T, const WrapInputs& in, WrapFrame f);

}  // namespace zor::modelling

extern "C" {

// Command 2316: a surface, planar curves, a base point in the plane of the
// drawing and a target point on the surface; each stretch of a wrapped
// curve inside the trimmed region is committed in an undo step of its
// own. 1 when every curve was wrapped, 0 when cancelled or a step failed.
int WrapCurvesOnSurface();
// The foot of a point given on a picked surface, committed as a point in
// an undo step of its own. 1, or 0 when cancelled or no foot was found.
int ProbeFootPoint();

}  // extern "C"

#pragma once
// A polyline lying on or near a surface mapped into the surface's
// parameter plane: an adaptive walk along the polyline that projects its
// points (the step halved while the parameters jump by more than a fifth
// of a smooth piece, doubled while they move less than a tenth), chords
// refined until they stay within the global tolerance of the polyline, and
// the result thinned again. The curve projection runs it once for every
// stretch between seams and poles.
//
// Checks report through the kernel assertion (unit "PROJCRV") and go on.
#include <functional>
#include <vector>

#include "kernel/vector3.h"
#include "model/entity_data.h"

namespace zor::modelling {

// Surface points with their parameters, three parallel arrays.
struct ProjectedPolyline {
  std::vector<Point3d> points;
  std::vector<double> u, v;
  int count() const { return static_cast<int>(points.size()); }
  void clear() { points.clear(), u.clear(), v.clear(); }
};

// A surface point with its parameters and the polyline parameter t it
// stands for.
struct ProjectionNode {
  Vector3 P;
  double u, v, t;
};
using MiddleNode = std::function<ProjectionNode(const ProjectionNode&, const ProjectionNode&)>;
// Inserts nodes made by `middle` between neighbours (always between the
// two nodes of a pair, unless it lands on the first one's parameters)
// until every node lies within tol of the chord of its neighbours; legs
// shorter than 0.001 in t are not split.
void RefineProjectionNodes(std::vector<ProjectionNode>& nodes, double tol, const MiddleNode& middle);

// The polyline point at t in [0, n - 1] (vertex k at t = k).
void PolylinePointAt(const Point3d* points, int n, double t, double out[3]);
// The largest sampling steps for the surface's kind.
void SampleStepLimits(const SurfaceData* s, double* du_max, double* dv_max);
// Start parameters for projecting P: the nearest point of a grid of at
// least three samples per smooth piece in each direction.
void FindStartParam(const SurfaceData* s, const double P[3], double* u, double* v);
// Projects the polyline point at t from (u0, v0), then from FindStartParam
// when that fails; nonzero on success, (u, v) the last try's.
int ProjectPolyPoint(const SurfaceData* s, const Point3d* points, int n, double t, double u0, double v0, double* u,
                     double* v);
// How far b lies from a, in smooth pieces of direction dir (0 u, 1 v):
// 2.0 beyond the neighbouring piece.
double ParamJump(const SurfaceData* s, double a, double b, int dir);
// The step search of the walk from t with the step dt: the parameter jump
// (ju, jv) at t + dt comes from `probe`. The step that ended the search,
// or 0.01 after 8 tries without an end. *ended: 0 no end, 1 the step
// settled, 2 it grew (the last probe was at the shorter step).
double ChooseWalkStep(double t, int n, double dt, const std::function<void(double, double*, double*)>& probe,
                      int* ended);
// The projected polyline; (u0, v0) are the parameters of its first point.
void ProjectPolyline(const SurfaceData* s, const Point3d* points, int n, double u0, double v0, ProjectedPolyline& out);
// Thins the arrays: chords stay within tol of the points in space, within
// tol_uv in the parameter plane, and the surface point at the middle of a
// chord's parameters within 5 tol of the chord.
void SimplifyProjection(const SurfaceData* s, ProjectedPolyline& p, double tol, double tol_uv);
// ProjectPolyline on the vertices i0 .. i1 (backwards when i0 > i1).
void ProjectPolylineRange(const SurfaceData* s, const Point3d* points, int i0, int i1, double u0, double v0,
                          ProjectedPolyline& out);

}  // namespace zor::modelling

#pragma once
// A surface bridging the gap between two surfaces along a curve on each:
// cubic cross curves leave each surface along a chosen tangent and meet
// the other, longitudinal curves run through points of the cross curves,
// and the net of both families is the bridge.
#include <vector>

#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::modelling {

// One side of the bridge.
struct BridgeEdge {
  Obj3D* surface = nullptr;
  const SurfaceData* s = nullptr;
  double u_range = 0, v_range = 0;
  Obj3D* W = nullptr;  // spline of (u, v) points, t in [0, 1]
  Obj3D* C = nullptr;  // the 3D curve along W
  int direction = 1;   // -1: both curves were reversed
  int mode = 0;        // tangent mode 0..5 (-Su, +Su, -Sv, +Sv, -D, +D)
};

// A cross section: parameters on both edge curves and its line.
struct BridgeSection {
  double t1 = 0, t2 = 0;
  Obj3D* line = nullptr;
};

// The values of the parameter dialog.
struct BridgeParams {
  double a1 = 0.2, a2 = 0.2, e = 1.0;
  int n1 = 10, n2 = 10;
};

// The section table of the running command, ascending in t1.
std::vector<BridgeSection>& bridge_sections();
// Inserts a section before the first with a greater t1; false (nothing
// added) when one lies within 0.001 in either parameter.
bool AddBridgeSection(double t1, double t2, Obj3D* line);
// Removes the inner section whose line this is; false for the first and
// last sections and for other lines.
bool DeleteBridgeSection(Obj3D* line);
// The cross and longitudinal curves of the bridge (pending) for the
// table's sections; false when a curve cannot be made.
bool BuildBridgeCurves(const BridgeEdge edge[2], const BridgeParams& p, double M, const double t_max[2][2],
                       std::vector<Obj3D*>* cross, std::vector<Obj3D*>* along);

}  // namespace zor::modelling

extern "C" {

// Operation 7 of the surfaces panel: 1 surface committed, 0 otherwise.
int BridgeSurface();
int BridgeSurfaceBuild();
// The surface point at W(t) and the unit vector across the curve in the
// surface (n x the curve's tangent).
void CrossTangentOnSurface(Obj3D* W, const SurfaceData* s, double t, double point[3], double across[3]);
// The t of W whose surface point is nearest to P from t0: 1 converged, -1
// after 500 iterations (*t the last value both times).
int ParamOfPointOnUVCurve(Obj3D* W, const SurfaceData* s, double t0, const double P[3], double* t);

}  // extern "C"

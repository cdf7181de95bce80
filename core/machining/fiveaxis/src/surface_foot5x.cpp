/*
 * Finds the foot of a point on a surface, and the surface point with its unit normal at given
 * parameters. Feet are chained: a call starts from the u, v of the last one and searches afresh
 * when that fails or lands too far off.
 */
#include "fiveaxis/surface_foot5x.h"

#include "model/point_projection.h"
#include "model/surface_normal.h"
#include "model/vec3.h"

namespace zor::fiveaxis {

bool surface_foot_5x(const SurfaceData* s, const Point3d& P, bool first, double& u, double& v) {
  double p[3] = {P.x, P.y, P.z};
  if (!first && ProjectPointToSurface(s, p, &u, &v, kStartGiven) == kProjFound) {
    double S[3], N[3];
    SurfaceNormalEval(s, u, v, S, N);
    if (model::len(model::operator-(model::P3(S), P)) <= kReprojectDistance5x) return true;
  }
  double u2 = u, v2 = v;
  // Only the first point can fail; a later one goes on with the u, v it has at this stage.
  if (ProjectPointToSurface(s, p, &u2, &v2, kStartNearest) != kProjFound) return !first;
  u = u2, v = v2;
  return true;
}

SurfaceFrame5x surface_frame_5x(const SurfaceData* s, double u, double v) {
  double S[3], N[3];
  SurfaceNormalEval(s, u, v, S, N);
  Point3d n = model::P3(N);
  // A normal without length gives way to +Z, so callers get a unit vector.
  if (!(vec3_normalize(&n) > 0)) n = {0, 0, 1};
  return {model::P3(S), n};
}

}  // namespace zor::fiveaxis

#pragma once
// Test surfaces: planes over [0, 20]^2, level or sloping along x, as
// bilinear spline surfaces with their display lines and extent.
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/model_services.h"
#include "model/spline_surface.h"

namespace zor::strategies::test {

// The plane over [0, 20]^2 (u along x, v along y) at height `low` where x
// is 0 and `high` where x is 20.
inline Obj3D* MakeSlope(double low, double high) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSpline;
  s->u_range = s->v_range = 1;
  const double pts[] = {0, 0, low, 0, 20, low, 20, 0, high, 20, 20, high};
  const double w[] = {1, 1, 1, 1};
  const double knots[] = {0, 0, 1, 1};
  s->h.spline.surface = model::make_spline_surface(pts, w, knots, 1, 2, knots, 1, 2);
  s->h.spline.u_interval[1] = s->h.spline.v_interval[1] = 1;
  model::build_surface_display(e);
  Obj3D_UpdateExtent(e);
  return e;
}

inline Obj3D* MakePlane(double height) { return MakeSlope(height, height); }

}  // namespace zor::strategies::test

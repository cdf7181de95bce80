#pragma once
// A test surface: the plane z = height over [0, 20]^2 as a bilinear spline
// surface with its display lines and extent.
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/model_services.h"
#include "model/spline_surface.h"

namespace zor::strategies::test {

inline Obj3D* MakePlane(double height) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSpline;
  s->u_range = s->v_range = 1;
  const double pts[] = {0, 0, height, 0, 20, height, 20, 0, height, 20, 20, height};
  const double w[] = {1, 1, 1, 1};
  const double knots[] = {0, 0, 1, 1};
  s->h.spline.surface = model::make_spline_surface(pts, w, knots, 1, 2, knots, 1, 2);
  s->h.spline.u_interval[1] = s->h.spline.v_interval[1] = 1;
  model::build_surface_display(e);
  Obj3D_UpdateExtent(e);
  return e;
}

}  // namespace zor::strategies::test

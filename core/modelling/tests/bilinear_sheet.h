#pragma once
// Test surfaces: a bilinear B-spline or NURBS surface entity through four
// corners (point (i, j) at pts + 3·(2i + j)) on the unit parameter square.
#include "model/entity_data.h"
#include "model/spline_surface.h"

namespace modelling_test {

inline Obj3D* make_bilinear_sheet(const double pts[12], const double weights[4]) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSpline;
  s->u_range = s->v_range = 1;
  const double knots[] = {0, 0, 1, 1};
  s->h.spline.surface = zor::model::make_spline_surface(pts, weights, knots, 1, 2, knots, 1, 2);
  s->h.spline.u_interval[1] = s->h.spline.v_interval[1] = 1;
  return e;
}

}  // namespace modelling_test

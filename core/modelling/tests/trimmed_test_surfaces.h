#pragma once
// Test planes of the fillet tests, optionally with a rectangular hole in
// their parameter square.
#include "intersection_surfaces.h"
#include "model/entity_data.h"

namespace fillet_test {

// The plane o + s a + t b over s, t in [0, 1].
inline Obj3D* plane_entity(const double o[3], const double a[3], const double b[3]) {
  return intersection_test::make_surface(intersection_test::plane(o, a, b));
}

// The same plane with the hole [u0, u1] x [v0, v1] of its parameters.
inline Obj3D* plane_with_hole(const double o[3], const double a[3], const double b[3], double u0, double v0, double u1,
                              double v1) {
  Obj3D* e = plane_entity(o, a, b);
  const double hole[] = {u0, v0, 0, u1, v0, 0, u1, v1, 0, u0, v1, 0, u0, v0, 0};  // counter-clockwise
  const double outer[] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0};         // clockwise
  Obj3D_AttachToSurface(Obj3D_PolylineFromPoints(hole, 5), e);
  Obj3D_AttachToSurface(Obj3D_PolylineFromPoints(outer, 5), e);
  e->type |= kTypeTrimmed;
  return e;
}

}  // namespace fillet_test

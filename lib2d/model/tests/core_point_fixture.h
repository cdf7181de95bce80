#pragma once
// A shown point of the core's model above a detail whose plane lies at
// z = 10 (x along the model's x axis), in the mode that shows core objects.
#include <algorithm>

#include "lib2d/detail.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/obj3d.h"
#include "base/shell_state.h"

inline Obj3D* shown_core_point_above(Detail* d, double x, double y, double z) {
  zor::shell::set_mode(1);
  const double plane[9] = {0, 0, 10, 0, 0, 1, 1, 0, 0};
  std::copy(plane, plane + 9, d->plane);
  Obj3D* p = Obj3D_CreatePointInModel(x, y, z);
  if (p) Obj3D_SetFlags(p, kStateVisible);
  return p;
}

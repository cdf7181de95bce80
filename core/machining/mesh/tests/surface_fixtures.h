#pragma once
// Surface entities whose grids are known: a sheet with a fold along
// u = 0.5, a half cylinder and a sheet of zero width. Owned by the caller
// (Obj3D_Delete).
#include <memory>

#include "model/entity_data.h"
#include "model/entity_ops.h"

namespace zor::mesh::test {

struct EntityDeleter {
  void operator()(Obj3D* e) const { Obj3D_Delete(e); }
};
using Entity = std::unique_ptr<Obj3D, EntityDeleter>;

// z = height * (1 - |2u - 1|) over x = u, y = v: two flat halves meeting
// in a fold at u = 0.5 (a knot of the surface in u).
Obj3D* MakeFoldedSheet(double height);
// Three flat strips meeting in folds at u = 1/3 and u = 2/3.
Obj3D* MakeZigzagSheet(double height);
// The same fold at v = 1 fading out linearly to a flat edge at v = 0.
Obj3D* MakeFadingFold(double height);
// The half cylinder of radius r and length 1 round the z axis: u runs
// along the axis, v round it.
Obj3D* MakeHalfCylinder(double r);
// A sheet whose parameter range in u is only `width` wide.
Obj3D* MakeNarrowSheet(double width);

}  // namespace zor::mesh::test

#pragma once
// What the mesh tests share: allocation failures on demand and a plane
// surface entity to evaluate loops on.
#include "model/entity_data.h"

namespace zor::mesh::test {

// The next n allocations of the mesh code fail.
void FailNextAllocations(int n);

// The plane z = 0 over [0, 1] x [0, 1]: (u, v) evaluates to (u, v, 0).
// Owned by the caller (Obj3D_Delete).
Obj3D* MakeUnitPlane();

}  // namespace zor::mesh::test

#pragma once
// What the mesh tests share: allocation failures on demand, a plane
// surface entity to evaluate loops on and meshes put into a model by hand.
#include "mesh/ent_meshes.h"
#include "model/entity_data.h"

namespace zor::mesh::test {

// The next n allocations of the mesh code fail.
void FailNextAllocations(int n);

// The plane z = 0 over [0, 1] x [0, 1]: (u, v) evaluates to (u, v, 0).
// Owned by the caller (Obj3D_Delete).
Obj3D* MakeUnitPlane();

// Appends a mesh made by hand to the model with its running facet offset.
void AppendMeshTo(EntMeshes& model, SurfaceMesh* m);

}  // namespace zor::mesh::test

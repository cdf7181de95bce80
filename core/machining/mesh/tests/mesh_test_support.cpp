/*
 * Builds by hand what the mesh tests need: allocations that fail, a ruled unit square and meshes
 * appended to a model.
 */
#include "mesh_test_support.h"

#include <cstdlib>

#include "model/entity_ops.h"
#include "platform/fault_injection.h"

namespace zor::mesh::test {

void FailNextAllocations(int n) { plat::fault::fail_times(plat::fault::Point::allocation, 0, n); }

namespace {

CurveRecord* Straight(Point3d a, Point3d b) {
  CurveRecord* r = zor::model::new_curve_record(4);
  for (int i = 0; i < 4; ++i) {
    // Runs through 0, 1/3, 2/3 and 1, so both ends are among the points.
    const double f = i / 3.0;
    r->points[i] = Point3d{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
  }
  return r;
}

}  // namespace

Obj3D* MakeUnitPlane() {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRuled;
  s->u_range = 1;
  s->v_range = 1;
  // Both curves run along +x, at y = 0 and y = 1, so that u gives x and v gives y.
  s->h.ruled.first = Straight({0, 0, 0}, {1, 0, 0});
  s->h.ruled.second = Straight({0, 1, 0}, {1, 1, 0});
  return e;
}

void AppendMeshTo(EntMeshes& model, SurfaceMesh* m) {
  model.Meshes = static_cast<SurfaceMesh**>(std::realloc(model.Meshes, sizeof(SurfaceMesh*) * (model.MeshCount + 1)));
  // One entry more than meshes: entry k + 1 is the facet total through mesh k. Entry 0 must
  // already be there.
  model.FacetOffsets = static_cast<int*>(std::realloc(model.FacetOffsets, sizeof(int) * (model.MeshCount + 2)));
  model.Meshes[model.MeshCount] = m;
  m->Index = model.MeshCount;
  model.FacetOffsets[model.MeshCount + 1] = model.FacetOffsets[model.MeshCount] + m->FacetCount;
  ++model.MeshCount;
}

}  // namespace zor::mesh::test

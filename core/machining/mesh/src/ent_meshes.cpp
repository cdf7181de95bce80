/*
 * Manages the storage of a mesh set, which owns its meshes and starts with a single zero facet
 * offset.
 */
#include "mesh/ent_meshes.h"

#include "base/messages.h"

namespace zor::mesh {

namespace {
constexpr const char kCtorNoMemory[] = " Память не выделена ! (EntMeshes())";
}

EntMeshes::EntMeshes() {
  FacetOffsets = static_cast<int*>(MeshAlloc(sizeof(int)));
  if (FacetOffsets)
    FacetOffsets[0] = 0;
  else
    gprintf(kCtorNoMemory);
}

EntMeshes::~EntMeshes() { ReleaseMeshes(); }

// Leaves FacetOffsets null, so MakeEmpty allocates it again before the set is reused; the nulled
// pointers make a second release harmless.
void EntMeshes::ReleaseMeshes() {
  std::free(FacetOffsets);
  FacetOffsets = nullptr;
  if (Meshes) {
    for (int i = 0; i < MeshCount; ++i) delete Meshes[i];
    std::free(Meshes);
  }
  Meshes = nullptr;
  MeshCount = 0;
}

int EntMeshes::MakeEmpty() {
  ReleaseMeshes();
  BoxMin = BoxMax = SparePoint = MeshPoint{0.0, 0.0, 0.0};
  FacetOffsets = static_cast<int*>(MeshAlloc(sizeof(int)));
  if (!FacetOffsets) return 1;
  FacetOffsets[0] = 0;
  return 0;
}

}  // namespace zor::mesh

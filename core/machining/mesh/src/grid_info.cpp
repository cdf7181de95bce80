/*
 * Keeps the three parallel arrays of a GridInfo allocated and freed as one, so entry i of each
 * belongs to the same slot and Count is the length of all three. A resize throws the old entries
 * away, while a grow first copies the leading ones into new blocks. Both return 1 when memory runs
 * out, and the object is then empty.
 */
#include "mesh/step_length.h"
#include "base/messages.h"

namespace zor::mesh {

namespace {

// Three arrays of k entries, or none at all.
bool AllocGridArrays(int k, int*& mesh, int*& facet, float*& top) {
  mesh = detail::AllocBlock<int>(k);
  facet = detail::AllocBlock<int>(k);
  top = detail::AllocBlock<float>(k);
  if (mesh && facet && top) return true;
  std::free(mesh);
  std::free(facet);
  std::free(top);
  mesh = facet = nullptr;
  top = nullptr;
  return false;
}

}  // namespace

GridInfo::GridInfo(int k) {
  if (k <= 0) return;
  if (AllocGridArrays(k, MeshIndex, FacetIndex, TopZ))
    Count = k;
  else
    gprintf(" Windows не выделил память ! (GridInfo::GridInfo(int k))");
}

GridInfo::~GridInfo() { Release(); }

void GridInfo::Release() {
  std::free(MeshIndex);
  std::free(FacetIndex);
  std::free(TopZ);
  MeshIndex = FacetIndex = nullptr;
  TopZ = nullptr;
  Count = 0;
}

int GridInfoResize(GridInfo& g, int k) {
  if (k == g.Count) return 0;
  g.Release();
  if (k <= 0) return 0;
  if (!AllocGridArrays(k, g.MeshIndex, g.FacetIndex, g.TopZ)) return 1;
  g.Count = k;
  return 0;
}

int GridInfoGrow(GridInfo& g, int k) {
  if (k == g.Count) return 0;
  if (k <= 0) {
    g.Release();
    return 0;
  }
  int *mesh, *facet;
  float* top;
  if (!AllocGridArrays(k, mesh, facet, top)) {
    g.Release();
    return 1;
  }
  // Going from 5 entries to 3 keeps the first 3; from 3 to 5 keeps all 3.
  const int keep = std::min(g.Count, k);
  for (int i = 0; i < keep; ++i) {
    mesh[i] = g.MeshIndex[i];
    facet[i] = g.FacetIndex[i];
    top[i] = g.TopZ[i];
  }
  g.Release();
  g.MeshIndex = mesh;
  g.FacetIndex = facet;
  g.TopZ = top;
  g.Count = k;
  return 0;
}

}  // namespace zor::mesh

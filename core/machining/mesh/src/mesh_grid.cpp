#include "mesh/mesh_grid.h"

namespace zor::mesh {

MeshGrid::~MeshGrid() { MeshGridClear(); }

void MeshGrid::MeshGridClear() {
  if (Cells) {
    for (int i = 0; i < Columns; ++i) delete[] Cells[i];
    std::free(Cells);
  }
  delete[] FacetPlaneZ;
  delete[] FacetNormalXY;
  delete[] FacetBounds;
  delete[] FacetStamp;
  if (EdgeStamp) {
    for (int m = 0; m < MeshCount; ++m) delete[] EdgeStamp[m];
    std::free(EdgeStamp);
  }
  Model = nullptr;
  MeshCount = 0;
  Eps = 0.0;
  Columns = Rows = 0;
  Cells = nullptr;
  Allowance = 0.0;
  FacetPlaneZ = nullptr;
  FacetNormalXY = nullptr;
  FacetBounds = nullptr;
  FacetStamp = nullptr;
  EdgeStamp = nullptr;
  QueryStamp = 0;
}

void MeshGrid::ClearQueryStamps() {
  QueryStamp = 0;
  if (!FacetStamp) return;
  for (int m = 0; m < MeshCount; ++m) {
    IntArray& stamps = FacetStamp[m];
    // An edge is stamped from its neighbour too, whose own stamp may be
    // unset: every edge stamp is cleared, not only those of tested facets.
    for (int f = 0; f < stamps.count; ++f) {
      stamps[f] = 0;
      if (!EdgeStamp || !EdgeStamp[m]) continue;
      IntArray& edges = EdgeStamp[m][f];
      for (int k = 0; k < edges.count; ++k) edges[k] = 0;
    }
  }
}

void MeshGrid::MeshGridSetLevelBand(double z) {
  const double level = z - Allowance;
  ZTop = level + 20.0 * Eps + OffsetCutter.CornerR;
  ZBottom = level - 20.0 * Eps;
}

}  // namespace zor::mesh

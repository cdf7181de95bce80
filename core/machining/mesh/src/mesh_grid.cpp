/*
 * Frees the cutter surface grid and readies the state its queries work with. The last running
 * totals in FacetBase and EdgeBase size a query's two stamp tables, one slot per facet and one per
 * facet edge. PrepareQuery also resets the height band to the whole grid's, so a narrower band has
 * to be set after it.
 */
#include "mesh/mesh_grid.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace zor::mesh {

MeshGrid::~MeshGrid() { MeshGridClear(); }

void MeshGrid::MeshGridClear() {
  if (Cells) {
    // Columns must keep its value until this loop is done; a column not yet filled is null, which
    // delete[] accepts.
    for (int i = 0; i < Columns; ++i) delete[] Cells[i];
    std::free(Cells);
  }
  delete[] FacetPlaneZ;
  delete[] FacetNormalXY;
  delete[] FacetBounds;
  Model = nullptr;
  MeshCount = 0;
  Eps = 0.0;
  Columns = Rows = 0;
  Cells = nullptr;
  Allowance = 0.0;
  FacetPlaneZ = nullptr;
  FacetNormalXY = nullptr;
  FacetBounds = nullptr;
  std::vector<int>().swap(FacetBase);
  std::vector<int>().swap(EdgeBase);
  MostFacetPoints = 0;
  std::vector<int>().swap(Query.FacetStamp);
  std::vector<int>().swap(Query.EdgeStamp);
  Query.QueryStamp = 0;
  Query.LastColumn = Query.LastRow = -1;
}

void MeshGrid::ClearQueryStamps() {
  Query.QueryStamp = 0;
  // An edge is stamped from its neighbour too, whose own stamp may be
  // unset: every edge stamp is cleared, not only those of tested facets.
  std::fill(Query.FacetStamp.begin(), Query.FacetStamp.end(), 0);
  std::fill(Query.EdgeStamp.begin(), Query.EdgeStamp.end(), 0);
}

void MeshGrid::MeshGridSetLevelBand(double z) { SetLevelBand(Query, z); }

void MeshGrid::SetLevelBand(MeshGridQuery& q, double z) const {
  const double level = z - Allowance;
  // With z 10, Allowance 0.5, Eps 0.001 and CornerR 3 the level is 9.5 and the band runs from 9.48
  // to 12.52.
  q.ZTop = level + 20.0 * Eps + OffsetCutter.CornerR;
  q.ZBottom = level - 20.0 * Eps;
}

bool MeshGrid::StampsFit(const MeshGridQuery& q) const {
  const std::size_t facets = FacetBase.empty() ? 0 : static_cast<std::size_t>(FacetBase.back());
  const std::size_t edges = EdgeBase.empty() ? 0 : static_cast<std::size_t>(EdgeBase.back());
  return q.FacetStamp.size() == facets && q.EdgeStamp.size() == edges;
}

int MeshGrid::SizeStamps(MeshGridQuery& q) const {
  const std::size_t facets = FacetBase.empty() ? 0 : static_cast<std::size_t>(FacetBase.back());
  const std::size_t edges = EdgeBase.empty() ? 0 : static_cast<std::size_t>(EdgeBase.back());
  try {
    q.FacetStamp.assign(facets, 0);
    q.EdgeStamp.assign(edges, 0);
  } catch (const std::bad_alloc&) {
    // Both tables are released, so a failure never leaves one sized without the other.
    std::vector<int>().swap(q.FacetStamp);
    std::vector<int>().swap(q.EdgeStamp);
    return 1;
  }
  q.QueryStamp = 0;
  return 0;
}

int MeshGrid::PrepareQuery(MeshGridQuery& q) const {
  if (SizeStamps(q)) return 1;
  // The point buffer only grows, so a query prepared again for smaller facets keeps its room.
  if (MostFacetPoints > q.FacetPoints.count && PointArrayResize(q.FacetPoints, MostFacetPoints)) return 1;
  q.ZTop = ZTop;
  q.ZBottom = ZBottom;
  q.LastColumn = q.LastRow = -1;
  return 0;
}

}  // namespace zor::mesh

#pragma once
// The planar cell grid over a triangle model that answers drop-cutter
// queries, with the cutter, the cutter grown by the allowance and the
// per-facet tables and scratch of the query. Building and querying it
// belong to the cutter surface grid; this holds its members and upkeep.
#include "mesh/step_length.h"

namespace zor::mesh {

class MeshGrid {
 public:
  MeshGrid() = default;
  MeshGrid(const MeshGrid&) = delete;
  MeshGrid& operator=(const MeshGrid&) = delete;
  virtual ~MeshGrid();

  // Deletes the cells and the per-facet tables and returns to empty.
  void MeshGridClear();
  // Query numbers start again at 1; every stamp of a tested facet and its
  // edges is zeroed.
  void ClearQueryStamps();
  // The height band of the queries around level z.
  void MeshGridSetLevelBand(double z);

  const EntMeshes* Model = nullptr;  // not owned
  int MeshCount = 0;
  double Eps = 0.0;
  double OriginX = 0.0, OriginY = 0.0;
  double CellSize = 0.0, InvCellSize = 0.0, RadiusInCells = 0.0;
  double NoContactZ = 0.0;
  int Columns = 0, Rows = 0;
  GridInfo** Cells = nullptr;  // Columns new[] blocks of Rows cells (vector malloc'd)
  StepLength Cutter;
  StepLength OffsetCutter;
  double Allowance = 0.0;
  DoubleArray* FacetPlaneZ = nullptr;    // new[] block, one array per mesh
  DoubleArray* FacetNormalXY = nullptr;  // -1 marks a vertical facet
  IntArray* FacetStamp = nullptr;
  IntArray** EdgeStamp = nullptr;        // per mesh a new[] block, one array per facet
  double OffsetRadius = 0.0, OffsetRadius2 = 0.0;
  double FlatNzLimit = 0.0;
  double QueryX = 0.0, QueryY = 0.0;
  double BestZ = 0.0;
  double Scratch[12] = {};
  int QueryStamp = 0;
  double ZTop = 0.0, ZBottom = 0.0;
  int LastColumn = 0, LastRow = 0;
  int ContactMesh = -1, ContactFacet = -1;
  MeshPoint ContactPoint{0.0, 0.0, 0.0};
  int FacetPointCount = 0;
  PointArray FacetPoints;
};

}  // namespace zor::mesh

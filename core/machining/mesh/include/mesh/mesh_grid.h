#pragma once
// The planar cell grid over a triangle model that answers drop-cutter
// queries, with the cutter, the cutter grown by the allowance and the
// per-facet tables and scratch of the query. Building and querying it
// belong to the cutter surface grid; this holds its members and upkeep.
#include <vector>

#include "base/export.h"
#include "mesh/step_length.h"

namespace zor::mesh {

// A facet that may touch the cutter in one query, with the highest tip it
// could give.
struct MeshGridCandidate {
  double bound;
  double top;
  int mesh, facet, column, row;
};

// What the drop queries of one thread work in, and what the last one
// found. The grid itself is only read by a query, so that queries with
// queries of their own run at once on several threads.
struct MeshGridQuery {
  // The stamps of the facets and edges met, so that each is tested once
  // per query: by facet (the grid's FacetBase[mesh] + facet) and by edge
  // (EdgeBase[that facet] + side). Sized by MeshGrid::PrepareQuery.
  std::vector<int> FacetStamp;
  std::vector<int> EdgeStamp;
  int QueryStamp = 0;
  double QueryX = 0.0, QueryY = 0.0;
  double BestZ = 0.0;
  // The height band of the queries: a contact above ZTop ends the search
  // (only whether a level is passed matters there); facets below ZBottom
  // are not looked at.
  double ZTop = 0.0, ZBottom = 0.0;
  // The cell of the last contact, where the next query starts (-1 none).
  int LastColumn = -1, LastRow = -1;
  int ContactMesh = -1, ContactFacet = -1;
  MeshPoint ContactPoint{0.0, 0.0, 0.0};
  int FacetPointCount = 0;
  PointArray FacetPoints;
  std::vector<MeshGridCandidate> Candidates;
};

class ZOR3D_API MeshGrid {
 public:
  MeshGrid() = default;
  MeshGrid(const MeshGrid&) = delete;
  MeshGrid& operator=(const MeshGrid&) = delete;
  virtual ~MeshGrid();

  // Deletes the cells and the per-facet tables and returns to empty.
  void MeshGridClear();
  // Query numbers of the grid's own queries start again at 1; every stamp
  // of a tested facet and its edges is zeroed.
  void ClearQueryStamps();
  // The height band of the grid's own queries around level z.
  void MeshGridSetLevelBand(double z);
  // The same for a query of another thread.
  void SetLevelBand(MeshGridQuery& q, double z) const;
  // Makes a query of another thread ready for this grid: its stamps sized
  // and cleared, the grid's band, no starting cell. 0; 1 out of memory.
  int PrepareQuery(MeshGridQuery& q) const;

  // Lays the grid over the model for the cutter (bulge accuracy / 20,
  // diameter D, corner radius R, taper height h, taper angle alpha in
  // radians, length L) grown by the allowance; the cell edge is factor x
  // the side of the model's mean facet square. An earlier build is
  // released first. 0; 1 out of memory (what was built stays for
  // MeshGridClear); 2 no model, a model without facets or a grown cutter
  // of negative diameter or taper height.
  int MeshGridBuild(const EntMeshes* model, double accuracy, double allowance, double D, double R, double h,
                    double alpha, double L, double factor);
  // Lowers the grown cutter at (point[0], point[1]): point[2] the tip
  // height plus the allowance; kind 0 nothing touched (point[2] is then
  // NoContactZ + Allowance), 1 a face, 2 an edge, 3 a vertex. ContactMesh,
  // ContactFacet and ContactPoint (z with the allowance) name the contact.
  // Always 0. The grid's own query; the second form with a prepared query
  // of the calling thread, whose contact fields then name the contact.
  int MeshGridDrop(int* kind, double point[3]);
  int MeshGridDrop(MeshGridQuery& q, int* kind, double point[3]) const;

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
  DoubleArray* FacetBounds = nullptr;    // per facet its plan box and top: xmin, xmax, ymin, ymax, zmax
  // The first facet of each mesh (MeshCount + 1 entries) and the first edge
  // of each facet (one more than the facets), for the query stamps.
  std::vector<int> FacetBase, EdgeBase;
  // The most vertices of a facet: a query's facet points are sized for it
  // when it is made ready, so that no drop allocates.
  int MostFacetPoints = 0;
  double OffsetRadius = 0.0, OffsetRadius2 = 0.0;
  double FlatNzLimit = 0.0;
  // The band of a query made ready for the grid.
  double ZTop = 0.0, ZBottom = 0.0;
  // The grid's own query: the one-thread form of MeshGridDrop.
  MeshGridQuery Query;

 private:
  struct Contact;
  struct EdgeHit {
    bool hit = false;
    double radius = 0.0, tip = 0.0;
    double cx = 0.0, cy = 0.0, cz = 0.0;
  };
  int BuildFacetTables();
  int BuildCells();
  bool StampsFit(const MeshGridQuery& q) const;
  // The query's stamps sized for the grid and zeroed. 0; 1 out of memory.
  int SizeStamps(MeshGridQuery& q) const;
  void GatherCell(MeshGridQuery& q, int i, int j) const;
  bool FacetBound(const MeshGridQuery& q, int m, int t, double top, double* bound) const;
  void TestFacet(MeshGridQuery& q, const MeshGridCandidate& c, Contact& best) const;
  void TestCandidates(MeshGridQuery& q, Contact& best) const;
  bool TestFacetEdges(MeshGridQuery& q, int m, int t, int count, int i, int j, Contact& best) const;
  EdgeHit EdgeContact(const MeshGridQuery& q, const MeshPoint& A, const MeshPoint& B) const;
  EdgeHit FinishEdgeContact(const MeshGridQuery& q, const MeshPoint& A, const MeshPoint& B, double e, double dx,
                            double dy, double sigma, double radius) const;
  EdgeHit CornerArcContact(const MeshGridQuery& q, const MeshPoint& A, const MeshPoint& B, double e, double dx,
                           double dy, double m, bool* tried) const;
  EdgeHit RimContact(const MeshGridQuery& q, const MeshPoint& A, const MeshPoint& B, double e, double dx, double dy,
                     double inv, double rim, double rimZ, bool* decided) const;
};

// Crossing parity of the ray from (x, y) towards -x over the first count
// points of the polygon: 1 inside, 0 outside, -1 on its boundary within tol.
int PointInPolygonXY(double x, double y, int count, const PointArray& polygon, double tol);
// Crossing of the edge P-Q with the cell side y = Y, x0 <= x <= x1: 0
// none, +1 or -1 by the sign of the edge's extent across it, 2 along it;
// *t and *at the crossing's parameter and x.
int EdgeCrossesRowSide(const MeshPoint& P, const MeshPoint& Q, double Y, double x0, double x1, double eps, double* t,
                       double* at);
// The same for the side x = X, y0 <= y <= y1.
int EdgeCrossesColumnSide(const MeshPoint& P, const MeshPoint& Q, double X, double y0, double y1, double eps, double* t,
                          double* at);

}  // namespace zor::mesh

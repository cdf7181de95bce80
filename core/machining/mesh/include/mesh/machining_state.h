#pragma once
// The machining state of the running 3D strategy: the global model, the
// effective cutter and its profiles, the cell grid, the per-facet tables and
// the pass engines' work arrays. It exists once, in one context object; only
// one strategy runs at a time and nothing here is reentrant.
#include "base/export.h"
#include "mesh/ent_meshes.h"

struct EntListNode;

namespace zor::mesh {

// The cutter as a chain of arcs and straight segments in (radius, height
// above the tip). A segment radius above ArcLimit makes it straight.
struct CutterProfile {
  int NodeCount = 0;
  double* NodeR = nullptr;
  double* NodeZ = nullptr;
  double* SegRho = nullptr;
  double* SegCX = nullptr;
  double* SegCZ = nullptr;
  double* SinStart = nullptr;
  double* SinEnd = nullptr;
  double MaxR = 0.0;
};

// Frees the seven tables of a profile and empties it.
void FreeProfileTables(CutterProfile& p);

// A facet's extent in plan.
struct FacetPlanBox {
  double xmin, xmax, ymin, ymax;
};

struct FacetRef {
  int mesh;
  int facet;
};

// The facets whose box overlaps one cell, highest facet top first.
struct GridCell {
  int count = 0;
  FacetRef* refs = nullptr;
};

// Per pass of the strategy that mills between two boundaries: the length
// along the computed pass against the pass parameter at each entry. The
// strategy fills the blocks (malloc'd); FreeProfileTables() frees them.
struct PassParamTables {
  int TableCount = 0;
  int* TableSizes = nullptr;
  double** TableLength = nullptr;
  double** TableParam = nullptr;
};

// The current cutter of the 3D strategies (taper angle in degrees).
struct StrategyCutter {
  double D = 10.0;
  double R = 0.0;
  double L = 50.0;
  double Taper = 0.0;
};

// What the 3D strategies' dialogs set for their approach moves: the
// accuracy (the pull's offset) and the slow-approach length.
struct StrategyMoves {
  double Accuracy = 0.1;
  double SlowLen = 1.0;
};

struct MachiningState {
  MachiningState();
  ~MachiningState();
  MachiningState(const MachiningState&) = delete;
  MachiningState& operator=(const MachiningState&) = delete;

  EntMeshes Model;          // the global model of the running strategy
  StrategyCutter Cutter;    // what the strategies hand over
  StrategyMoves Moves;

  // Cutter and job.
  double Accuracy = 0.0;
  double Allowance = 0.0;
  int PassOption = 0;
  double CutterD = 0.0, CutterR = 0.0, CutterL = 0.0;
  double TaperSin = 0.0, TaperCos = 1.0;
  MeshPoint WorkBoxMin{0.0, 0.0, 0.0}, WorkBoxMax{0.0, 0.0, 0.0};
  double BoxBottom = 0.0, BoxTop = 0.0, ModelBottom = 0.0, FloorZ = 0.0;
  double LowestResult = 0.0, HighestResult = 0.0;
  double CutterRadius = 0.0, FlatRadius = 0.0;
  int ProfileHasFlat = 0;
  double ProfileStepTol = 0.0, MinStep = 0.0;
  int ReworkActive = 0;
  int NoRounding = 0;
  double OutlineStep = 0.0;
  // The tolerance of the last mesh contour run (a quarter of Accuracy).
  double ContourTolerance = 0.0;
  Obj3D* OutlineCurve = nullptr;
  // The outline the preparation built (OutlineCurve names it while it is
  // current): the state owns it until the next preparation.
  Obj3D* OwnedOutline = nullptr;

  // Cell grid.
  double CellSize = 0.0;
  MeshPoint GridOrigin{0.0, 0.0, 0.0}, GridFar{0.0, 0.0, 0.0};
  int Columns = 0, Rows = 0;
  GridCell** Cells = nullptr;  // Columns columns of Rows cells
  int CellColumns = 0;         // columns Cells was built with

  // Facet tables: one block per mesh, indexed by facet.
  int FacetTableMeshes = 0;    // meshes the height tables were built for
  int CentroidMeshes = 0;      // meshes FacetCentroid was built for
  MeshPoint** FacetCentroid = nullptr;
  FacetPlanBox** FacetBox = nullptr;  // with FacetCentroid: the queries' box test
  double** FacetTop = nullptr;
  double** FacetBottom = nullptr;
  int** FacetStamp = nullptr;
  int QueryStamp = 0;

  // The last height query: where it stood, the best height and the point
  // of the facet that gave it.
  double QueryX = 0.0, QueryY = 0.0;
  MeshPoint QueryPoint{0.0, 0.0, 0.0};
  double BestZ = 0.0;
  MeshPoint ContactPoint{0.0, 0.0, 0.0};

  // Flags of the pass engines, set by their entry operations.
  int ClipAtTop = 0;         // cut the passes above HighestResult
  int EdgeContactCheck = 0;  // edge contacts must pass the outline test
  int SimplifyPasses = 1;    // thin the samples of a pass
  int PassOutputMode = 2;    // 2: normals beside the positions, 3: contacts
  int PassResultCount = 0;   // records of PassResults in use

  // Work arrays of the height queries and the pass engines.
  PointArray FacetPoints;
  PointArray ContactPoints;
  Item32Array PassResults;
  PointArray PassResultContacts;
  Item32Array SectionPoints;
  PointArray SectionContacts;
  Item32Array RunPoints;
  PointArray RunContacts;
  EntListNode* PassPolylines = nullptr;
  EntListNode* PassNormals = nullptr;

  // Rest machining: the previous (rework) cutter, the stamps of its height
  // queries (a table of their own, so that a stamp of the main cutter's
  // queries is never taken for one of these) and the last result lists.
  double ReworkD = 0.0, ReworkR = 0.0, ReworkL = 0.0, ReworkTaper = 0.0;
  double ReworkAllowance = 0.0;
  double ReworkFloorZ = 0.0;
  int ReworkQueryStamp = 0;
  int ReworkStampMeshes = 0;
  int** ReworkStamp = nullptr;
  EntListNode* ReworkResultPolylines = nullptr;
  EntListNode* ReworkResultNormals = nullptr;

  // Cutter profiles; Active copies one of the other two and owns nothing.
  CutterProfile MainProfile, ReworkProfile, ActiveProfile;

  PassParamTables PassTables;
  // 0 while the profile tables are being built, 1 after a build that
  // succeeded (and before any).
  int ProfileBuilt = 1;
};

// The one machining state.
ZOR3D_API MachiningState& MeshMachining();
// Tests: drops the state with everything it owns and starts afresh.
ZOR3D_API void ResetMeshMachining();

// Frees the cells of the grid (Cells null afterwards).
void FreeCellGrid(MachiningState& s);
// Frees the four per-facet tables (all null afterwards).
void FreeFacetTables(MachiningState& s);
// The next stamp of a counter over a stamp table of its own (one block per
// mesh, meshes blocks). Before the counter would overflow every facet's
// stamp starts again, so that no old stamp can match a new query.
int NextStamp(int& counter, int** table, int meshes, const EntMeshes& model);
// The stamp of a new height query of the main cutter.
int NextQueryStamp(MachiningState& s);

// Frees the cell grid, the facet tables, the profiles, the pass lists and
// the meshes; the global model is empty again (FacetOffsets = {0}). The
// cutter scalars, Columns, Rows and OutlineCurve keep their values.
int Clear_EntMeshes_All();

}  // namespace zor::mesh

#pragma once
// How the height queries and the pass engines walk the cell grid: the
// cells under the cutter, each facet once per query, and the facet as the
// contact computation sees it (its vertices made planar with its normal).
#include <cmath>

#include "mesh/machining_state.h"
#include "mesh/plan_geometry.h"

namespace zor::mesh {

// Columns [i0, i1) and rows [j0, j1) of the cells within r of (x, y).
struct CellWindow {
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
};
CellWindow WindowAt(const MachiningState& s, double x, double y, double r);

// Gathers facet f's vertices into pts (grown, never shrunk); their count,
// or 0 when the facet cannot be read (no such facet, a bad index, no room).
int GatherFacet(const SurfaceMesh& mesh, int f, PointArray& pts);
// The facet's normal, normalised unless it is too short, turned upwards.
MeshPoint UpNormal(const SurfaceMesh& mesh, int f);
// The same; false when it is degenerate.
bool FacetUpNormal(const SurfaceMesh& mesh, int f, MeshPoint* n);
// Projects the points onto the plane through centroid with normal n, so
// that a polygon that is not quite planar becomes planar.
void ProjectToPlane(MeshPoint* pts, int k, const MeshPoint& n, const MeshPoint& centroid);

// The facet's centroid and plan box as BuildCellGrid stored them; null
// when the tables were not built for its mesh.
inline const MeshPoint* StoredCentroid(const MachiningState& s, int m, int f) {
  return s.FacetCentroid && m < s.CentroidMeshes && s.FacetCentroid[m] ? &s.FacetCentroid[m][f] : nullptr;
}
inline const FacetPlanBox* StoredPlanBox(const MachiningState& s, int m, int f) {
  return s.FacetBox && m < s.CentroidMeshes && s.FacetBox[m] ? &s.FacetBox[m][f] : nullptr;
}
// Plan box of k >= 1 points.
FacetPlanBox PlanBoxOf(const MeshPoint* V, int k);
// True when (x, y) lies in the box widened by margin on every side.
inline bool InWidenedBox(const FacetPlanBox& b, double x, double y, double margin) {
  return !(x < b.xmin - margin || x > b.xmax + margin || y < b.ymin - margin || y > b.ymax + margin);
}

// How much nearer the axis the edge search may find an edge than its plan
// distance (it moves an edge that only grazes the rim inwards), with
// rounding: the height bounds of facets and edges allow for it.
inline double RimShiftMargin(const MachiningState& s) { return 0.02 * s.Accuracy + kTinyLength; }

// TriangleContactZ for a query that only wants a contact strictly above
// floor: edges that cannot rise above it are not searched, which leaves
// every contact above it as TriangleContactZ finds it. The bound holds
// only for a profile that rises outwards (ProfileRisesOutwards): for any
// other the caller passes -HUGE_VAL, which searches every edge.
void TriangleContactAbove(int* code, double* height, MeshPoint& q, MeshPoint* contact, const MeshPoint& n,
                          const MeshPoint* V, int k, double floor);
// Plan distance from q to the segment A-B.
double SegmentPlanDistance(const MeshPoint& q, const MeshPoint& A, const MeshPoint& B);
// True when the profile's height never falls as the radius grows (every
// built-in cutter): a point at plan distance d from the axis then meets
// the cutter no lower than its own z - ProfileZAtRadius(d).
bool ProfileRisesOutwards(const CutterProfile& p);

// Calls visit(mesh, facet) for every facet of the window's cells in their
// stored order (highest facet first), skipping a facet already met in this
// query (stamp); visit returns false to leave the cell.
// The stamps are those of the main cutter's queries unless a table of
// another query kind (one block per mesh) is given.
template <class Visit>
void ForEachWindowFacet(MachiningState& s, const CellWindow& w, int stamp, Visit&& visit, int** stamps = nullptr) {
  if (!stamps) stamps = s.FacetStamp;
  if (!s.Cells || !stamps) return;
  const EntMeshes& model = s.Model;
  for (int i = w.i0; i < w.i1; ++i) {
    const GridCell* column = s.Cells[i];
    if (!column) continue;
    for (int j = w.j0; j < w.j1; ++j) {
      const GridCell& cell = column[j];
      for (int e = 0; e < cell.count; ++e) {
        const FacetRef ref = cell.refs[e];
        if (ref.mesh >= model.MeshCount || ref.mesh >= s.FacetTableMeshes ||
            ref.facet >= model.Meshes[ref.mesh]->FacetCount)
          continue;
        int& seen = stamps[ref.mesh][ref.facet];
        if (seen == stamp) continue;
        seen = stamp;
        if (!visit(ref.mesh, ref.facet)) break;
      }
    }
  }
}

// BoundaryContactCheck with the facet's points gathered into `points`.
int BoundaryContactCheckWith(PointArray& points, int mesh, int facet, double x, double y, double z);

// The best contact of one drop of the cutter.
struct GridDrop {
  double z = 0.0;       // the tip height, or the start height when none
  int found = 0;
  int kind = -100;      // contact code of the best contact
  int mesh = -1000, facet = -1000;
  MeshPoint contact{0.0, 0.0, 0.0};
};

// Lowers the cutter at (x, y) onto the facets of the grid (a new query
// stamp): the highest contact strictly above startZ.
void DropOnGrid(MachiningState& s, double x, double y, double startZ, GridDrop& out);

// Which cutter a drop lowers (the active profile gives its shape): its
// radius, and the stamp table with the stamp of this query.
struct DropCutterKind {
  double radius;
  int** stamps;
  int stamp;
  PointArray* points = nullptr;  // the scratch of the facet's points (null: the state's)
};
void DropOnGridWith(MachiningState& s, double x, double y, double startZ, const DropCutterKind& kind, GridDrop& out);

}  // namespace zor::mesh

// The outline test of the pass engines: an edge contact on a side of the
// mesh that has no neighbour, close to the model's outline, is where the
// cutter would roll over the model's edge.
#include "grid_scan.h"
#include "mesh/drop_cutter.h"
#include "model/entity_data.h"

namespace zor::mesh {

namespace {

// Plan distance from (x, y) to the model's outline (1e12 without one).
double OutlineDistance(Obj3D* outline, double x, double y) {
  const CurveRecord* curve = CurveOf(outline);
  if (!curve || curve->count < 1) return 1e12;
  static_assert(sizeof(Point3d) == sizeof(MeshPoint), "a curve's points are read as mesh points");
  return PolygonDistance2D(curve->count, reinterpret_cast<const MeshPoint*>(curve->points), x, y);
}

}  // namespace

int BoundaryContactCheck(int mesh, int facet, double x, double y, double z) {
  return BoundaryContactCheckWith(MeshMachining().FacetPoints, mesh, facet, x, y, z);
}

int BoundaryContactCheckWith(PointArray& points, int mesh, int facet, double x, double y, double z) {
  const MachiningState& s = MeshMachining();
  const EntMeshes& model = s.Model;
  if (mesh < 0 || mesh >= model.MeshCount) return 1;
  const SurfaceMesh& m = *model.Meshes[mesh];
  if (facet < 0 || facet >= m.FacetCount) return 1;
  const int k = GatherFacet(m, facet, points);
  if (k < 3) return 1;
  const int* neighbours = m.Facets[facet]->b;
  MeshPoint* V = points.data;
  // The facet as the drop saw it: a degenerate normal leaves the vertices
  // where they are.
  const MeshPoint n = UpNormal(m, facet);
  if (const MeshPoint* centroid = StoredCentroid(s, mesh, facet)) ProjectToPlane(V, k, n, *centroid);
  const double near = 0.05 * s.Accuracy;
  bool onBoundary = false;
  for (int i = 0; i < k && !onBoundary; ++i) {
    const MeshPoint& a = V[i == k - 1 ? 0 : i];
    const MeshPoint& b = V[i == k - 1 ? k - 1 : i + 1];
    onBoundary = neighbours[i] < 0 && SegmentDistance3D(a.x, a.y, a.z, b.x, b.y, b.z, x, y, z) < near;
  }
  if (!onBoundary) return 1;
  return OutlineDistance(s.OutlineCurve, x, y) < 0.5 * s.OutlineStep + 2.0 * s.Accuracy ? 0 : 1;
}

}  // namespace zor::mesh

// The raw cell mesh of a surface: one four-corner facet per grid cell,
// linked to its neighbours across every inner edge, and the first facet of
// every knot patch. Vertices are shared inside a patch only, so that the
// two sides of a crease keep their own normals.
#include <algorithm>
#include <cmath>

#include "mesh/ent_meshes.h"
#include "mesh/param_grid.h"
#include "modelling/surface_isolines.h"

namespace zor::mesh {

namespace {

class CellBuilder {
 public:
  explicit CellBuilder(SurfaceMesh& m) : m_(m) {}
  int Run();

 private:
  int NewVertex(double u, double v, double nu, double nv);
  int Patch(int pu, int pv);
  int Cell(int i, int j, int iFirst, int jFirst, int jLast);
  void Link(int f, int edge, int g, int gEdge);
  void FacetNormal(int f, double uA, double uB, double vA, double vB);

  SurfaceMesh& m_;
  IntTripleArray work_{4};
  int capacity_ = 0;
  // Where each facet of the last column of the previous u patch lies, and
  // the top facet of each column of the patch below, by grid row / column.
  int* leftFacet_ = nullptr;
  int* belowFacet_ = nullptr;
};

// The vertex at a grid corner, its normal taken just inside the cell so
// that a crease on the cell's border does not blur it.
int CellBuilder::NewVertex(double u, double v, double nu, double nv) {
  if (m_.VertexCount > capacity_ - 10) {
    capacity_ += 1000;
    if (Point2ArrayGrow(m_.VertexParams, capacity_)) return -1;
    if (m_.VertexNormalsOn == 1 && Float3ArrayGrow(m_.VertexNormals, capacity_)) return -1;
  }
  const int k = m_.VertexCount;
  m_.VertexParams[k] = Point2{u, v};
  if (m_.VertexNormalsOn == 1) {
    const MeshPoint n = UnitSurfaceNormal(m_.Surface, nu, nv);
    m_.VertexNormals[k] = Float3{static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
  }
  ++m_.VertexCount;
  return k;
}

void CellBuilder::Link(int f, int edge, int g, int gEdge) {
  work_.b[edge] = g;
  work_.c[edge] = gEdge;
  m_.Facets[g]->b[gEdge] = f;
  m_.Facets[g]->c[gEdge] = edge;
}

void CellBuilder::FacetNormal(int f, double uA, double uB, double vA, double vB) {
  const SurfaceData* s = m_.Surface;
  const MeshPoint p00 = SurfacePoint(s, uA, vA), p01 = SurfacePoint(s, uA, vB);
  const MeshPoint p11 = SurfacePoint(s, uB, vB), p10 = SurfacePoint(s, uB, vA);
  const MeshPoint d1 = MeshPointSub(p11, p00), d2 = MeshPointSub(p01, p10);
  MeshPoint n = Vec3Cross(d1, d2);
  const double l1 = Vec3Length(d1), l2 = Vec3Length(d2), ln = Vec3Length(n);
  if (l1 <= m_.ZeroTol || l2 <= m_.ZeroTol || ln / (l1 * l2) <= 0.001) {
    // Nearly parallel diagonals say nothing of the plane of the cell.
    double raw[3] = {0.0, 0.0, 0.0};
    n = SurfaceNormal(s, 0.5 * (uA + uB), 0.5 * (vA + vB), raw) ? MeshPoint{raw[0], raw[1], raw[2]} : MeshPoint{};
    Vec3NormalizeInPlace(n);
  } else {
    n = MeshPoint{n.x / ln, n.y / ln, n.z / ln};
  }
  m_.FacetNormals[f] = Float3{static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
}

int CellBuilder::Cell(int i, int j, int iFirst, int jFirst, int jLast) {
  const double uA = m_.LinesU[i], uB = m_.LinesU[i + 1], vA = m_.LinesV[j], vB = m_.LinesV[j + 1];
  const double iu = std::min(0.25 * (uB - uA), m_.UvInset), iv = std::min(0.25 * (vB - vA), m_.UvInset);
  const int f = m_.FacetCount, rows = jLast - jFirst;
  for (int k = 0; k < 4; ++k) work_.b[k] = work_.c[k] = -1;
  IntTripleArray** F = m_.Facets;
  // Corner 0: new at the patch's first cell, else from the cell below or
  // to the left.
  if (i == iFirst && j == jFirst)
    work_.a[0] = NewVertex(uA, vA, uA + iu, vA + iv);
  else
    work_.a[0] = j > jFirst ? F[f - 1]->a[3] : F[f - rows]->a[1];
  work_.a[1] = j == jFirst ? NewVertex(uB, vA, uB - iu, vA + iv) : F[f - 1]->a[2];
  if (j != 0) Link(f, 0, j > jFirst ? f - 1 : belowFacet_[i], 2);
  work_.a[2] = NewVertex(uB, vB, uB - iu, vB - iv);
  work_.a[3] = i == iFirst ? NewVertex(uA, vB, uA + iu, vB - iv) : F[f - rows]->a[2];
  if (i != 0) Link(f, 3, i > iFirst ? f - rows : leftFacet_[j], 1);
  for (int k = 0; k < 4; ++k)
    if (work_.a[k] < 0) return 1;
  IntTripleArray* facet = MeshNew<IntTripleArray>(work_);
  if (!facet || facet->count != 4) {
    delete facet;
    return 1;
  }
  F[f] = facet;
  if (m_.FacetNormalsOn) FacetNormal(f, uA, uB, vA, vB);
  ++m_.FacetCount;
  return 0;
}

int CellBuilder::Patch(int pu, int pv) {
  const int iFirst = m_.KnotLineU[pu], iLast = m_.KnotLineU[pu + 1];
  const int jFirst = m_.KnotLineV[pv], jLast = m_.KnotLineV[pv + 1];
  m_.PatchU0 = m_.KnotsU[pu], m_.PatchU1 = m_.KnotsU[pu + 1];
  m_.PatchV0 = m_.KnotsV[pv], m_.PatchV1 = m_.KnotsV[pv + 1];
  m_.PatchFacetStart[m_.KnotIntervalsV * pu + pv] = m_.FacetCount;
  for (int i = iFirst; i < iLast; ++i) {
    for (int j = jFirst; j < jLast; ++j) {
      if (Cell(i, j, iFirst, jFirst, jLast) != 0) return 1;
      const int f = m_.FacetCount - 1;
      if (j == jLast - 1) belowFacet_[i] = f;
      if (i == iLast - 1) leftFacet_[j] = f;
    }
  }
  return 0;
}

int CellBuilder::Run() {
  if (work_.count != 4) return 1;
  const int cells = std::max(0, (m_.LineCountV - 1) * (m_.LineCountU - 1));
  if (ResetObjectVector(&m_.Facets, &m_.FacetCapacity, cells) != 0) return 1;
  m_.FacetCount = 0;
  if (m_.FacetNormalsOn == 1 && Float3ArrayGrow(m_.FacetNormals, m_.FacetCapacity)) return 1;
  capacity_ = (m_.KnotIntervalsV - 1 + m_.LineCountV) * (m_.LineCountU - 1 + m_.KnotIntervalsU);
  if (Point2ArrayGrow(m_.VertexParams, capacity_)) return 1;
  if (m_.VertexNormalsOn == 1 && Float3ArrayGrow(m_.VertexNormals, capacity_)) return 1;
  if (IntArrayResize(m_.PatchFacetStart, m_.KnotIntervalsU * m_.KnotIntervalsV + 1)) return 1;
  IntArray left(m_.LineCountV), below(m_.LineCountU);
  if (left.count != m_.LineCountV || below.count != m_.LineCountU) return 1;
  leftFacet_ = left.data;
  belowFacet_ = below.data;
  // Patches in u (outer) and v (inner): the patch below a facet in the
  // first row of a v patch is the one visited just before.
  for (int pu = 0; pu < m_.KnotIntervalsU; ++pu)
    for (int pv = 0; pv < m_.KnotIntervalsV; ++pv)
      if (Patch(pu, pv) != 0) return 1;
  m_.PatchFacetStart[m_.KnotIntervalsU * m_.KnotIntervalsV] = m_.FacetCount;
  return 0;
}

}  // namespace

int SurfaceMesh::BuildGridCells(int facetNormalsOn, int vertexNormalsOn) {
  if (!Surface || !LinesU || !LinesV || LineCountU == 0 || LineCountV == 0) return 0;
  FacetNormalsOn = facetNormalsOn;
  VertexNormalsOn = vertexNormalsOn;
  Reversed = 0;
  return CellBuilder(*this).Run();
}

int EntMeshes::AppendSurfaceMesh(Obj3D* entity, int facetNormalsOn, int vertexNormalsOn, double mergeAccuracy,
                                 double chordAccuracy, double maxEdgeLength) {
  auto** meshes = static_cast<SurfaceMesh**>(MeshAlloc(sizeof(SurfaceMesh*) * static_cast<std::size_t>(MeshCount + 1)));
  if (!meshes) return 1;
  std::copy(Meshes, Meshes + MeshCount, meshes);
  meshes[MeshCount] = nullptr;
  std::free(Meshes);
  Meshes = meshes;
  int* offsets = static_cast<int*>(MeshAlloc(sizeof(int) * static_cast<std::size_t>(MeshCount + 2)));
  if (!offsets) return 1;
  if (FacetOffsets)
    std::copy(FacetOffsets, FacetOffsets + MeshCount + 1, offsets);
  else
    std::fill(offsets, offsets + MeshCount + 1, 0);
  std::free(FacetOffsets);
  FacetOffsets = offsets;
  SurfaceMesh* mesh = MeshNew<SurfaceMesh>();
  if (!mesh) return 1;
  Meshes[MeshCount] = mesh;
  mesh->Index = MeshCount;
  int r = mesh->BuildParamGrid(entity, mergeAccuracy, chordAccuracy, maxEdgeLength);
  if (r != 0) return r;
  r = mesh->BuildGridCells(facetNormalsOn, vertexNormalsOn);
  if (r != 0) return r;
  ++MeshCount;
  FacetOffsets[MeshCount] = FacetOffsets[MeshCount - 1] + mesh->FacetCount;
  return 0;
}

}  // namespace zor::mesh

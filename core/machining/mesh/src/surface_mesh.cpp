/*
 * Releases a mesh's curves, facets and block storage, and gathers the parameter points of a facet.
 * A facet index of zero or more addresses the vertex arrays, and a negative one the extra arrays
 * at -i. Entry 0 of the extra arrays is therefore never addressed, and the constructor reserves
 * it.
 */
#include "mesh/surface_mesh.h"

namespace zor::mesh {

SurfaceParamGrid::~SurfaceParamGrid() { FreeLines(); }

void SurfaceParamGrid::FreeLines() {
  std::free(LinesU);
  std::free(LinesV);
  LinesU = nullptr;
  LinesV = nullptr;
}

SurfaceMesh::SurfaceMesh() {
  Point2ArrayResize(ExtraParams, 1);
  PointArrayResize(ExtraVertices, 1);
  Float3ArrayResize(ExtraNormals, 1);
}

namespace {

template <class T>
void FreeBlocks(BlockVector<T>& v) {
  if (v.Blocks) {
    for (int i = 0; i < v.Capacity; ++i) std::free(v.Blocks[i]);
    std::free(v.Blocks);
  }
  // Cleared so that a second release, such as the destructor's after an explicit call, finds
  // nothing to free.
  v = BlockVector<T>{};
}

}  // namespace

void SurfaceMesh::ReleaseTopology() {
  FreeCurveVector(&Loops, &LoopCapacity);
  FreeObjectVector(&Facets, &FacetCapacity);
  FreeBlocks(TaggedBlocks);
  FreeBlocks(RecordBlocks);
  std::free(ZLineVisited);
  ZLineVisited = nullptr;
  ZLineVisitedCount = 0;
  ZLineGeneration = 0;
}

SurfaceMesh::~SurfaceMesh() { ReleaseTopology(); }

int SurfaceMesh::FacetParamPoints(int facet, Point2Array& pts, int* n) const {
  *n = 0;
  if (facet < 0 || facet >= FacetCount || !Facets || !Facets[facet]) return 0;
  const IntTripleArray& f = *Facets[facet];
  // The array is only enlarged here, so *n, not pts.count, tells how many points are valid.
  if (f.count > pts.count && Point2ArrayResize(pts, f.count) != 0) return 1;
  for (int k = 0; k < f.count; ++k) {
    const int i = f.a[k];
    if (i >= 0)
      pts.data[k] = i < VertexParams.count ? VertexParams.data[i] : Point2{0.0, 0.0};
    else
      pts.data[k] = -i < ExtraParams.count ? ExtraParams.data[-i] : Point2{0.0, 0.0};
  }
  *n = f.count;
  return 0;
}

}  // namespace zor::mesh

// The neighbour links of the facets of a surface mesh: the check that every
// link holds both ways over one shared edge.
#include <algorithm>
#include <cmath>

#include "mesh/surface_mesh.h"

namespace zor::mesh {

namespace {

Point2 CornerParams(const SurfaceMesh& m, int vertex) {
  if (vertex >= 0) return vertex < m.VertexParams.count ? m.VertexParams[vertex] : Point2{1e300, 1e300};
  return -vertex < m.ExtraParams.count ? m.ExtraParams[-vertex] : Point2{1e300, 1e300};
}

bool Apart(const Point2& a, const Point2& b, double tol) {
  return !(std::fabs(a.u - b.u) < tol && std::fabs(a.v - b.v) < tol);
}

}  // namespace

int SurfaceMesh::FindFacetLinkFault(int* facet, int* edge) const {
  const int lowest = -std::max(1, LoopCount);
  for (int f = 0; f < FacetCount; ++f) {
    const IntTripleArray* F = Facets[f];
    for (int k = 0; k < (F ? F->count : 0); ++k) {
      *facet = f;
      *edge = k;
      const int g = F->b[k], e = F->c[k];
      if (g < lowest) return 1;
      if (g < 0) continue;
      if (g >= FacetCount || !Facets[g] || e < 0 || e >= Facets[g]->count) return 1;
      const IntTripleArray* G = Facets[g];
      if (G->b[e] != f || G->c[e] != k) return 1;
      // The shared edge runs the other way round in the neighbour.
      const Point2 p0 = CornerParams(*this, F->a[k]), p1 = CornerParams(*this, F->a[(k + 1) % F->count]);
      const Point2 q0 = CornerParams(*this, G->a[e]), q1 = CornerParams(*this, G->a[(e + 1) % G->count]);
      if (Apart(p0, q1, UvSnapTol) || Apart(p1, q0, UvSnapTol)) return 1;
    }
  }
  *facet = *edge = -1;
  return 0;
}

}  // namespace zor::mesh

// The neighbour links of the facets of a surface mesh: the check that every
// link holds both ways over one shared edge, and their upkeep while a cut
// rebuilds the facet list.
#include <algorithm>
#include <cmath>
#include <functional>

#include "base/messages.h"
#include "mesh/surface_mesh.h"
#include "mesh_cut.h"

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

int SurfaceMesh::CheckFacetLinks(const char* message) const {
  int facet = -1, edge = -1;
  if (FindFacetLinkFault(&facet, &edge) != 0) gprintf("%s", message ? message : "");
  return 0;
}

}  // namespace zor::mesh

// ---- Links while a cut rebuilds the facet list

namespace zor::mesh {

IntTripleArray* MeshCutter::Named(int code) const {
  if (code >= 0) return code >= current_ && code < m_.FacetCount ? m_.Facets[code] : nullptr;
  const int k = -10 - B - code;
  return k >= 0 && k < nf_.count ? nf_.facets[k] : nullptr;
}

void RelinkNewFacet(const NewFacetList& nf, int k, int B, const std::function<IntTripleArray*(int)>& named) {
  const IntTripleArray& F = *nf.facets[k];
  for (int e = 0; e < F.count; ++e) {
    IntTripleArray* G = named(F.b[e]);
    const int ge = F.c[e];
    if (!G || ge < 0 || ge >= G->count) continue;
    G->b[ge] = FacetCode(B, k);
    G->c[ge] = e;
  }
}

void FinishNewFacetCodes(NewFacetList& nf, int B) {
  for (int k = 0; k < nf.count; ++k) {
    IntTripleArray& F = *nf.facets[k];
    for (int e = 0; e < F.count; ++e) {
      // An old facet still named was dropped: the edge now lies on the loop.
      if (F.b[e] <= -10 - B)
        F.b[e] = -10 - B - F.b[e];
      else if (F.b[e] >= 0)
        F.b[e] = -B;
    }
  }
}

void MeshCutter::RelinkFacetNeighbours(int k) {
  RelinkNewFacet(nf_, k, B, [this](int code) { return Named(code); });
}

void MeshCutter::FinishFacetCodes() { FinishNewFacetCodes(nf_, B); }

void MeshCutter::CopyFacetVertices(int f, int first, int last, Piece& piece) const {
  const IntTripleArray& F = *m_.Facets[f];
  for (int i = first; i <= last; ++i) {
    const int k = ((i % F.count) + F.count) % F.count;
    if (!piece.empty()) {
      const Point2 p = Param(piece.back().a), q = Param(F.a[k]);
      if (std::fabs(p.u - q.u) < m_.UvSnapTol && std::fabs(p.v - q.v) < m_.UvSnapTol) continue;
    }
    piece.push_back(Corner{F.a[k], F.b[k], F.c[k]});
  }
}

namespace {

// Puts vertex x after corner k of facet F: the edges after it move up by
// one and the facets across them learn their new numbers; the new edge
// k + 1 takes edge k's neighbour.
int InsertCorner(IntTripleArray& F, int k, int x, const std::function<IntTripleArray*(int)>& named) {
  const int n = F.count;
  if (IntTripleArrayGrow(F, n + 1)) return 1;
  for (int j = n; j > k + 1; --j) {
    F.a[j] = F.a[j - 1];
    F.b[j] = F.b[j - 1];
    F.c[j] = F.c[j - 1];
    if (IntTripleArray* G = named(F.b[j]))
      if (F.c[j] >= 0 && F.c[j] < G->count) G->c[F.c[j]] = j;
  }
  F.a[k + 1] = x;
  F.b[k + 1] = F.b[k];
  F.c[k + 1] = F.c[k];
  return 0;
}

}  // namespace

int MeshCutter::InsertEdgeVertex(int f, int k, double u, double v) {
  IntTripleArray& F = *m_.Facets[f];
  const int x = NewExtraInPatch(u, v);
  if (x == 0) return 1;
  const int gcode = F.b[k], ge = F.c[k];
  IntTripleArray* G = Named(gcode);
  const auto named = [this](int code) { return Named(code); };
  // The vertex in the facet across the edge: a second one when the edge
  // lies on the border of the knot patch, with the normal of the other side.
  int y = x;
  if (G && ge >= 0 && ge < G->count) {
    const Point2 p = Param(F.a[k]), q = Param(F.a[(k + 1) % F.count]);
    const double t = m_.UvSnapTol;
    const auto along = [&](double a, double b, double line) {
      return std::fabs(a - line) < t && std::fabs(b - line) < t;
    };
    const DoubleArray &KU = m_.KnotsU, &KV = m_.KnotsV;
    const int iu = m_.PatchIndexU, iv = m_.PatchIndexV;
    int pu = -1, pv = -1;
    if (along(p.u, q.u, m_.PatchU0) && iu > 0) pu = iu - 1, pv = iv;
    else if (along(p.u, q.u, m_.PatchU1) && iu + 2 < KU.count) pu = iu + 1, pv = iv;
    else if (along(p.v, q.v, m_.PatchV0) && iv > 0) pu = iu, pv = iv - 1;
    else if (along(p.v, q.v, m_.PatchV1) && iv + 2 < KV.count) pu = iu, pv = iv + 1;
    if (pu >= 0) {
      y = NewExtra(u, v, KU[pu], KU[pu + 1], KV[pv], KV[pv + 1]);
      if (y == 0) return 1;
    }
  }
  if (InsertCorner(F, k, x, named)) return 1;
  if (!G || ge < 0 || ge >= G->count) return 0;
  if (InsertCorner(*G, ge, y, named)) return 1;
  // Edge k now meets the neighbour's second half and edge k + 1 its first.
  F.c[k] = ge + 1;
  F.c[k + 1] = ge;
  G->c[ge] = k + 1;
  G->c[ge + 1] = k;
  return 0;
}

}  // namespace zor::mesh

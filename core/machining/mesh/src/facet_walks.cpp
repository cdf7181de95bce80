// Walks over the facet neighbourhood of a surface mesh: the facets around
// a vertex, the facets at a point, a facet corner's point and normal, and
// the corners where the vertex normals of neighbouring facets break.
#include <cmath>

#include "mesh/surface_mesh.h"

namespace zor::mesh {

namespace {

// Walks from facet to facet through the edge links b and c, collecting what lies around a vertex
// or a point. The result list doubles as the record of visited facets, which Listed checks to end
// the recursion, so callers set the count to 0 before a fresh walk. FindNormalBreaks runs such a
// walk at each corner and compares the normals that FacetCornerPoint returns.
bool Listed(const IntArray* list, int count, int f) {
  for (int i = 0; i < count; ++i)
    if (list->data[i] == f) return true;
  return false;
}

int Append(IntArray* list, int* count, int value, int step) {
  if (*count >= list->count && IntArrayGrow(*list, *count + step)) return 1;
  list->data[(*count)++] = value;
  return 0;
}

}  // namespace

int SurfaceMesh::FacetsAroundCornerWithIndex(int corner, int facet, int* count, IntArray* facets,
                                             IntArray* corners) const {
  if (Listed(facets, *count, facet)) return 0;
  const int at = *count;
  if (Append(facets, count, facet, 10)) return 1;
  if (corners) {
    // The count has already moved on, so a copy of the old one puts the corner at the same index
    // as its facet.
    int n = at;
    if (Append(corners, &n, corner, 10)) return 1;
  }
  // A code that names no facet, as at a border, is listed too but ends the walk there.
  if (facet < 0 || facet >= FacetCount || !Facets[facet]) return 0;
  const IntTripleArray& f = *Facets[facet];
  const int k = corner, km1 = corner == 0 ? f.count - 1 : corner - 1;
  const int g = f.b[k];
  // The neighbour runs along the shared edge the other way, so the vertex is at the end of its
  // edge: edge 3 of four gives corner 0. Across the edge before the corner, it is at the start.
  const int gCorner = g >= 0 && g < FacetCount && Facets[g] ? (f.c[k] + 1) % Facets[g]->count : 0;
  if (FacetsAroundCornerWithIndex(gCorner, g, count, facets, corners)) return 1;
  const int h = f.b[km1];
  return FacetsAroundCornerWithIndex(h >= 0 ? f.c[km1] : 0, h, count, facets, corners);
}

int SurfaceMesh::FacetsAroundCorner(int corner, int facet, int* count, IntArray* list) const {
  return FacetsAroundCornerWithIndex(corner, facet, count, list, nullptr);
}

int SurfaceMesh::FacetsAtPoint(double* tol, MeshPoint* p, int facet, int* count, IntArray* list) const {
  if (Listed(list, *count, facet)) return 0;
  if (facet < 0 || facet >= FacetCount || !Facets[facet]) return Append(list, count, facet, 10);
  const IntTripleArray& f = *Facets[facet];
  bool added = false;
  for (int k = 0; k < f.count; ++k) {
    const int v = f.a[k];
    const MeshPoint& q = v >= 0 ? Vertices[v] : ExtraVertices[-v];
    if (std::fabs(q.x - p->x) > *tol || std::fabs(q.y - p->y) > *tol || std::fabs(q.z - p->z) > *tol) continue;
    // A facet is listed once even if several corners match, but the walk goes on from each of
    // them.
    if (!added) {
      if (Append(list, count, facet, 10)) return 1;
      added = true;
    }
    const int km1 = k == 0 ? f.count - 1 : k - 1;
    if (FacetsAtPoint(tol, p, f.b[k], count, list) || FacetsAtPoint(tol, p, f.b[km1], count, list)) return 1;
  }
  return 0;
}

int SurfaceMesh::FacetCornerPoint(int* corner, int* facet, MeshPoint* point, MeshPoint* normal) const {
  if (*facet < 0 || *facet >= FacetCount || !Facets[*facet]) return 2;
  const IntTripleArray& f = *Facets[*facet];
  if (*corner < 0 || *corner >= f.count) return 3;
  const int v = f.a[*corner];
  *point = v >= 0 ? Vertices[v] : ExtraVertices[-v];
  *normal = MeshPoint{0.0, 0.0, 0.0};
  if (VertexNormalsOn) {
    const Float3Array& normals = v >= 0 ? VertexNormals : ExtraNormals;
    const int i = v >= 0 ? v : -v;
    if (i < normals.count) *normal = MeshPoint{normals[i].x, normals[i].y, normals[i].z};
  }
  return 0;
}

int SurfaceMesh::FindNormalBreaks(int* count, IntArray* facets, IntArray* corners) const {
  *count = 0;
  IntArray around, aroundCorners;
  for (int f = 0; f < FacetCount; ++f) {
    if (!Facets[f]) continue;
    for (int k = 0; k < Facets[f]->count; ++k) {
      int n = 0;
      if (FacetsAroundCornerWithIndex(k, f, &n, &around, &aroundCorners)) return 1;
      MeshPoint p{}, nf{};
      int kk = k, ff = f;
      FacetCornerPoint(&kk, &ff, &p, &nf);
      bool broken = false;
      for (int i = 0; i < n && !broken; ++i) {
        int g = around[i], c = aroundCorners[i];
        // A pair of facets is compared from its lower number, where the break is reported; this
        // also drops negative border codes.
        if (g <= f) continue;
        MeshPoint q{}, ng{};
        if (FacetCornerPoint(&c, &g, &q, &ng)) continue;
        // Components are compared singly: normals differing by 0.06 in x count as a break, by 0.04
        // in each they do not.
        broken = std::fabs(nf.x - ng.x) >= 0.05 || std::fabs(nf.y - ng.y) >= 0.05 || std::fabs(nf.z - ng.z) >= 0.05;
      }
      if (!broken) continue;
      // The shared count rises after both appends succeed, which keeps facets and corners paired.
      int m = *count;
      if (Append(facets, &m, f, 100)) return 1;
      m = *count;
      if (Append(corners, &m, k, 100)) return 1;
      ++*count;
    }
  }
  return 0;
}

}  // namespace zor::mesh

// The display meshes of surfaces and shells: the model asks for them
// through the builder, walker and deleter registered here when the core is
// loaded, since it cannot see the mesh types itself.
#include <cmath>
#include <new>
#include <vector>

#include "mesh/ent_meshes.h"
#include "model/eval_services.h"
#include "model/model_services.h"

namespace zor::mesh {

namespace {

void* BuildDisplayMesh(EntListNode* list, double gridStep, double accuracy) {
  auto* mesh = new (std::nothrow) EntMeshes();
  if (!mesh) return nullptr;
  // Convex facets with both kinds of normals: the drawing lights each
  // corner by its vertex normal.
  if (mesh->TriangulateEntities(0, list, 1, 2, 1, gridStep, accuracy, 0) != 0) {
    delete mesh;
    return nullptr;
  }
  return mesh;
}

void FreeDisplayMesh(void* mesh) { delete static_cast<EntMeshes*>(mesh); }

// The normal of a polygon by Newell's rule, for facets that carry none.
void PolygonNormal(const std::vector<double>& xyz, int n, double out[3]) {
  double x = 0, y = 0, z = 0;
  for (int i = 0; i < n; ++i) {
    const double* p = &xyz[static_cast<std::size_t>(3 * i)];
    const double* q = &xyz[static_cast<std::size_t>(3 * ((i + 1) % n))];
    x += (p[1] - q[1]) * (p[2] + q[2]);
    y += (p[2] - q[2]) * (p[0] + q[0]);
    z += (p[0] - q[0]) * (p[1] + q[1]);
  }
  const double l = std::sqrt(x * x + y * y + z * z);
  out[0] = l > 1e-100 ? x / l : 0;
  out[1] = l > 1e-100 ? y / l : 0;
  out[2] = l > 1e-100 ? z / l : 1;
}

int WalkDisplayMesh(const void* object, model::MeshPolygonSink sink, void* target) {
  const auto* model = static_cast<const EntMeshes*>(object);
  std::vector<double> xyz, normals;
  for (int i = 0; i < model->MeshCount; ++i) {
    const SurfaceMesh& m = *model->Meshes[i];
    for (int f = 0; f < m.FacetCount; ++f) {
      const IntTripleArray* F = m.Facets[f];
      const int n = F ? F->count : 0;
      if (n < 1) continue;
      xyz.resize(static_cast<std::size_t>(3 * n));
      normals.resize(static_cast<std::size_t>(3 * n));
      for (int k = 0; k < n; ++k) {
        const int x = F->a[k];
        const MeshPoint p = x >= 0 ? m.Vertices[x] : m.ExtraVertices[-x];
        xyz[static_cast<std::size_t>(3 * k)] = p.x;
        xyz[static_cast<std::size_t>(3 * k + 1)] = p.y;
        xyz[static_cast<std::size_t>(3 * k + 2)] = p.z;
      }
      double facet[3];
      const bool hasFacet = m.FacetNormalsOn && f < m.FacetNormals.count;
      if (hasFacet) {
        facet[0] = m.FacetNormals[f].x, facet[1] = m.FacetNormals[f].y, facet[2] = m.FacetNormals[f].z;
      } else {
        PolygonNormal(xyz, n, facet);
      }
      for (int k = 0; k < n; ++k) {
        const int x = F->a[k];
        const Float3Array& vn = x >= 0 ? m.VertexNormals : m.ExtraNormals;
        const int at = x >= 0 ? x : -x;
        const bool own = m.VertexNormalsOn && at < vn.count &&
                         (vn[at].x != 0.0f || vn[at].y != 0.0f || vn[at].z != 0.0f);
        // A turned-over mesh has its vertex normals negated already.
        const double corner[3] = {own ? vn[at].x : facet[0], own ? vn[at].y : facet[1], own ? vn[at].z : facet[2]};
        for (int c = 0; c < 3; ++c) normals[static_cast<std::size_t>(3 * k + c)] = corner[c];
      }
      if (sink(target, n, xyz.data(), normals.data()) != 1) return 0;
    }
  }
  return 1;
}

[[maybe_unused]] const bool g_registered = [] {
  model::set_mesh_builder(BuildDisplayMesh);
  model::set_mesh_deleter(FreeDisplayMesh);
  model::set_mesh_walker(WalkDisplayMesh);
  return true;
}();

}  // namespace

}  // namespace zor::mesh

// Speed of the waterline sections. The model is a hemisphere of radius 40
// triangulated into about 10^3, 10^4 and 10^5 facets.
// - BM_ZlevelGrid: the Z-level grid of a ball D 10 at accuracy 0.05 (ms
//   per grid);
// - BM_ZlevelSections: 100 sections of that grid from the top down (ms per
//   section in the counter);
// - BM_FacetSection beside BM_CgalSlicer: one plane section off the facets
//   (MeshZLevelLines: march, joining, simplification and arc fit) and
//   CGAL's Polygon_mesh_slicer on the same mesh, its AABB tree built inside
//   the timing as a single section needs it.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include <chrono>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "mesh/zlevel.h"
#include "mesh_models.h"

namespace {

using namespace zor::mesh;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

constexpr double kRadius = 40.0;
constexpr double kAccuracy = 0.05;

// rings x sectors: about 2 x rings x sectors facets.
test::Triangles Model(int facets) {
  const int rings = static_cast<int>(std::sqrt(facets / 4.0));
  return test::Hemisphere(kRadius, rings, 2 * rings);
}


void BM_ZlevelGrid(benchmark::State& state) {
  const test::Triangles t = Model(static_cast<int>(state.range(0)));
  EntMeshes& model = test::TriangulatedModelOf(t);
  for (auto _ : state) {
    Zlevel z;
    if (z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 10, 5, 0, 0, 40, 1) != 0) state.SkipWithError("grid");
    benchmark::DoNotOptimize(z.NodeZ);
  }
  state.counters["facets"] = static_cast<double>(t.size());
  ResetMeshMachining();
}

void BM_ZlevelSections(benchmark::State& state) {
  const test::Triangles t = Model(static_cast<int>(state.range(0)));
  EntMeshes& model = test::TriangulatedModelOf(t);
  Zlevel z;
  if (z.Calculate_Setka(nullptr, &model, kAccuracy, 0, 10, 5, 0, 0, 40, 1) != 0) {
    state.SkipWithError("grid");
    return;
  }
  int lines = 0;
  const auto from = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int k = 0; k < 100; ++k) {
      int count = 0;
      ZLevelLine* list = nullptr;
      if (z.ZLevelSections(kRadius * (k + 0.5) / 100, &count, &list) != 0) state.SkipWithError("section");
      lines += count;
      delete list;
    }
  }
  state.counters["facets"] = static_cast<double>(t.size());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  state.counters["ms_per_section"] = seconds * 1000 / (static_cast<double>(state.iterations()) * 100);
  benchmark::DoNotOptimize(lines);
  ResetMeshMachining();
}

void BM_FacetSection(benchmark::State& state) {
  const test::Triangles t = Model(static_cast<int>(state.range(0)));
  EntMeshes& model = test::TriangulatedModelOf(t);
  for (auto _ : state) {
    int count = 0;
    ZLevelLine* list = nullptr;
    if (model.MeshZLevelLines(17.0, &count, &list) != 0 || count != 1) state.SkipWithError("section");
    delete list;
  }
  state.counters["facets"] = static_cast<double>(t.size());
  ResetMeshMachining();
}

void BM_CgalSlicer(benchmark::State& state) {
  const test::Triangles t = Model(static_cast<int>(state.range(0)));
  CgalMesh mesh;
  std::map<std::tuple<double, double, double>, CgalMesh::Vertex_index> index;
  auto vertex = [&](const MeshPoint& p) {
    auto [it, added] = index.emplace(std::make_tuple(p.x, p.y, p.z), CgalMesh::Vertex_index());
    if (added) it->second = mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z));
    return it->second;
  };
  for (const test::Triangle& tri : t) mesh.add_face(vertex(tri.a), vertex(tri.b), vertex(tri.c));
  for (auto _ : state) {
    CGAL::Polygon_mesh_slicer<CgalMesh, Kernel> slicer(mesh);
    std::vector<std::vector<Kernel::Point_3>> polylines;
    slicer(Kernel::Plane_3(0, 0, 1, -17.0), std::back_inserter(polylines));
    if (polylines.size() != 1) state.SkipWithError("section");
    benchmark::DoNotOptimize(polylines);
  }
  state.counters["facets"] = static_cast<double>(t.size());
}

}  // namespace

BENCHMARK(BM_ZlevelGrid)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlevelSections)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FacetSection)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalSlicer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

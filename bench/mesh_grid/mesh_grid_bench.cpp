// Speed of the cutter surface grid and of the outline builder, each beside
// its anchor in one process.
//
// BM_GridDrop: MeshGridDrop at 10^5 seeded points of a wavy part of 200 x
// 200 triangulated into 10^3 to 10^6 facets (flat, ball and bull-nose D 10
// at accuracy 0.01), beside the brute-force search of the tests (every
// triangle, edge and vertex against the cutter's shape) at as many of the
// same points as fit about 2 x 10^8 facet tests. Reported: queries per
// second of both, their ratio (target 20 from 10^4 facets) and the largest
// height difference (the grid's cutter carries a dome of 0.05 x accuracy).
//
// BM_Outline: the outline of the same part traced by the outline builder
// (cutter D 4, accuracy 0.05) beside Clipper's offset, by the same radius,
// of the union of the projected facets (10^3 to 10^5 facets). Reported:
// both times and their ratio (target: the builder no slower from 10^4).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "drop_reference.h"
#include "mesh/outline_builder.h"
#include "mesh_models.h"
#include "model/ent_list.h"
#include "model/entity_ops.h"
#ifdef ZOR_HAVE_CLIPPER
#include <clipper.hpp>
#endif

namespace {

using namespace zor::mesh;
using Clock = std::chrono::steady_clock;

constexpr int kQueries = 100000;
constexpr double kHalf = 100.0;

double Wave(double x, double y) { return 8 * std::sin(x / 17) * std::cos(y / 23) + 0.002 * (x * x - y * y); }

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

EntMeshes& WavyModel(int cells, test::Triangles* stored) {
  ResetMeshMachining();
  *stored = test::AddTriangleMesh(test::HeightGrid(kHalf, cells, Wave));
  EntMeshes& model = MeshMachining().Model;
  MeshPoint lo{1e12, 1e12, 1e12}, hi{-1e12, -1e12, -1e12};
  for (const test::Triangle& t : *stored)
    for (const MeshPoint& p : {t.a, t.b, t.c}) {
      lo = MeshPoint{std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
      hi = MeshPoint{std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
  model.BoxMin = lo;
  model.BoxMax = hi;
  return model;
}

void BM_GridDrop(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const double R = static_cast<double>(state.range(1));
  test::Triangles stored;
  EntMeshes& model = WavyModel(cells, &stored);
  MeshGrid grid;
  if (grid.MeshGridBuild(&model, 0.01, 0.0, 10.0, R, R, 0.0, 30.0, 1.0) != 0) {
    state.SkipWithError("grid not built");
    return;
  }
  std::mt19937 rng(86);
  std::uniform_real_distribution<double> along(-kHalf, kHalf);
  std::vector<double> xs(kQueries), ys(kQueries), heights(kQueries);
  std::vector<int> kinds(kQueries);
  for (int i = 0; i < kQueries; ++i) xs[i] = along(rng), ys[i] = along(rng);
  double gridSeconds = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kQueries; ++i) {
      double p[3] = {xs[i], ys[i], 0.0};
      grid.MeshGridDrop(&kinds[i], p);
      heights[i] = p[2];
    }
    gridSeconds = Seconds(start);
    benchmark::DoNotOptimize(heights.data());
  }
  const test::ReferenceCutter reference{10.0, R};
  const int bruteCount =
      static_cast<int>(std::min(static_cast<double>(kQueries), std::max(50.0, 2e8 / static_cast<double>(stored.size()))));
  double worst = 0.0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < bruteCount; ++i) {
    bool found = false;
    const double z = test::ReferenceDropZ(stored, reference, xs[i], ys[i], &found);
    if (found && kinds[i] != 0) worst = std::fmax(worst, std::fabs(z - heights[i]));
  }
  const double bruteSeconds = Seconds(start);
  const double gridRate = kQueries / gridSeconds, bruteRate = bruteCount / bruteSeconds;
  state.counters["facets"] = static_cast<double>(stored.size());
  state.counters["grid_qps"] = gridRate;
  state.counters["brute_qps"] = bruteRate;
  state.counters["ratio"] = gridRate / bruteRate;
  state.counters["max_diff"] = worst;
  ResetMeshMachining();
}
// 22, 71, 224 and 707 cells per side: about 10^3, 10^4, 10^5 and 10^6 facets.
BENCHMARK(BM_GridDrop)
    ->ArgsProduct({{22, 71, 224, 707}, {0, 5, 2}})
    ->ArgNames({"cells", "R"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Outline(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  test::Triangles stored;
  EntMeshes& model = WavyModel(cells, &stored);
  const double D = 4.0, a = 0.05;
  double builderSeconds = 0.0;
  int points = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    OutlineBuilder b;
    int result = -5;
    if (b.BuildEntMeshes(nullptr, &model, D, a, 0, 0.0) == 0) {
      EntListNode* list = b.OutlineAtLevel(&result);
      builderSeconds = Seconds(start);
      points = b.PointCount;
      for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
      EntList_Free(&list);
    }
    if (result != 0) state.SkipWithError("no outline");
  }
  state.counters["facets"] = static_cast<double>(stored.size());
  state.counters["builder_ms"] = builderSeconds * 1e3;
  state.counters["points"] = points;
#ifdef ZOR_HAVE_CLIPPER
  // Clipper: the union of the projected facets, offset by the same radius
  // (the builder's cutter radius and allowance) with round joins.
  const double scale = 1e4;
  const double radius = D / 2.0 + std::fmin(a / 2.0, 0.2) / 2.0;
  const Clock::time_point start = Clock::now();
  ClipperLib::Clipper clipper;
  for (const test::Triangle& t : stored) {
    ClipperLib::Path p;
    for (const MeshPoint& v : {t.a, t.b, t.c})
      p.push_back(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(v.x * scale)),
                                       static_cast<ClipperLib::cInt>(std::llround(v.y * scale))));
    clipper.AddPath(p, ClipperLib::ptSubject, true);
  }
  ClipperLib::Paths merged, grown;
  clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::ClipperOffset offset;
  offset.ArcTolerance = a / 4.0 * scale;
  offset.AddPaths(merged, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  offset.Execute(grown, radius * scale);
  const double clipperSeconds = Seconds(start);
  state.counters["clipper_ms"] = clipperSeconds * 1e3;
  state.counters["ratio"] = clipperSeconds / builderSeconds;
#endif
  ResetMeshMachining();
}
// 10^3 to 10^5 facets: Clipper's union of 10^6 triangles runs for minutes.
BENCHMARK(BM_Outline)->Arg(22)->Arg(71)->Arg(224)->ArgName("cells")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

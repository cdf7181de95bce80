// Speed of the drop-cutter: the cell-grid query DropCutterZ beside the
// brute-force search of the tests (every triangle, edge and vertex against
// the cutter's shape, no grid) in one process. The model is a wavy part of
// 200 x 200 triangulated into 10^3 to 10^6 facets; the cutters are a flat
// end, a ball and a bull-nose (D 10, R 2) at accuracy 0.01. The grid drops
// the cutter at 10^5 seeded points; the brute force at as many of the same
// points as fit a budget of about 2 x 10^8 facet tests. Reported: queries
// per second of both, their ratio, and the largest height difference over
// the points both computed (the edge search stops at 0.1 x accuracy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "drop_reference.h"
#include "mesh/drop_cutter.h"
#include "mesh_models.h"

namespace {

using namespace zor::mesh;
using Clock = std::chrono::steady_clock;

constexpr int kGridQueries = 100000;
constexpr double kHalf = 100.0;

double Wave(double x, double y) { return 8 * std::sin(x / 17) * std::cos(y / 23) + 0.002 * (x * x - y * y); }

struct Query {
  double x, y;
};

std::vector<Query> Points(int n) {
  std::mt19937 rng(78);
  std::uniform_real_distribution<double> along(-kHalf, kHalf);
  std::vector<Query> q(static_cast<std::size_t>(n));
  for (Query& p : q) p = Query{along(rng), along(rng)};
  return q;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// state.range(0): grid cells per side (2 cells^2 facets); range(1): the
// corner radius (0 flat, 5 ball, 2 bull-nose).
void BM_DropCutter(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  const double R = static_cast<double>(state.range(1));
  ResetMeshMachining();
  const test::Triangles stored = test::AddTriangleMesh(test::HeightGrid(kHalf, cells, Wave));
  test::Job job;
  job.D = 10;
  job.R = R;
  job.boxBottom = -30;
  if (test::PrepareTriangleModel(job) != 1) {
    state.SkipWithError("out of memory");
    return;
  }
  const std::vector<Query> points = Points(kGridQueries);
  std::vector<double> heights(points.size());
  double gridSeconds = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    int status = 0;
    for (std::size_t i = 0; i < points.size(); ++i) heights[i] = DropCutterZ(&status, points[i].x, points[i].y);
    gridSeconds = Seconds(start);
    benchmark::DoNotOptimize(heights.data());
  }

  const MachiningState& s = MeshMachining();
  const test::ReferenceCutter reference{s.CutterD, s.CutterR};
  const std::size_t bruteCount =
      std::min(points.size(), static_cast<std::size_t>(std::max(50.0, 2e8 / static_cast<double>(stored.size()))));
  double worst = 0.0;
  const Clock::time_point start = Clock::now();
  for (std::size_t i = 0; i < bruteCount; ++i) {
    bool found = false;
    const double z = test::ReferenceDropZ(stored, reference, points[i].x, points[i].y, &found);
    const double expected = std::fmax(found ? z : s.FloorZ, s.LowestResult);
    worst = std::fmax(worst, std::fabs(expected - heights[i]));
  }
  const double bruteSeconds = Seconds(start);

  const double gridRate = static_cast<double>(points.size()) / gridSeconds;
  const double bruteRate = static_cast<double>(bruteCount) / bruteSeconds;
  state.counters["facets"] = static_cast<double>(stored.size());
  state.counters["grid_qps"] = gridRate;
  state.counters["brute_qps"] = bruteRate;
  state.counters["ratio"] = gridRate / bruteRate;
  state.counters["brute_points"] = static_cast<double>(bruteCount);
  state.counters["max_diff"] = worst;
  ResetMeshMachining();
}
// 22, 71, 224 and 707 cells per side: about 10^3, 10^4, 10^5 and 10^6 facets.
BENCHMARK(BM_DropCutter)
    ->ArgsProduct({{22, 71, 224, 707}, {0, 5, 2}})
    ->ArgNames({"cells", "R"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The complete pocket side by side with Clipper 6.4 in one process: the
// rounded pocket of n vertices (rounded_pocket.h), tool diameter 6, step
// 2.4. The engine offsets it into layers until it is empty and runs pass
// module B, with its clean-up of the material the layers leave, over them;
// Clipper offsets the same polylines to the same layers (round joins, arc
// tolerance 1e-4, in micrometres) until one is empty. Both are timed in CPU
// time for all they do, building their input and freeing what they made
// included. At the end a table gives both times and their ratio (engine /
// Clipper), with the engine's layers and Clipper's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "clipper.hpp"
#include "contour/engine.h"
#include "contour/offset.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "rounded_pocket.h"

namespace {

constexpr double kR = 3, kStep = 2.4;
constexpr double kScale = 1e6;  // Clipper works on integers: micrometres

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Row {
  double engine = 0, clipper = 0;  // seconds per run
  int engineLayers = 0, clipperLayers = 0;
};
std::map<int, Row>& Table() {
  static std::map<int, Row> t;
  return t;
}

// The layers the engine made: the contours of a layer share its number.
int LayerCount(const BCnt* loops) {
  std::set<int> ids;
  for (const BCnt* c = loops; c; c = c->next) ids.insert(c->id);
  return static_cast<int>(ids.size());
}

// Offsets, pass module B, freeing: the complete pocket. The layer count, or
// -1 when a step failed.
int EnginePocket(int n) {
  BCnt* source = rounded_pocket::Contours(n);
  BCnt* clearance = nullptr;
  BCnt* loops = nullptr;
  BCnt* path = nullptr;
  CloneBCntList(source, &clearance);
  int layers = -1;
  if (OffsetContoursAlt(0, 1e-6, 1, 0, 1000, kR, kStep, rounded_pocket::kPi - 0.001, 0.0,
                        &source, &loops) == 0) {
    layers = LayerCount(loops);
    PassModuleBInit(1, 0, 1, 2 * kR, 0.0, 4 * kR, 0, kStep, 0, 0, 0, 0, 0.0, 0.0);
    if (PassModuleBRun(clearance, loops, &path) != kPassBDone) layers = -1;
  }
  PathPointsFree(&path);
  FreeBCntList(&loops);
  FreeBCntList(&clearance);
  FreeBCntList(&source);
  return layers;
}

// Clipper's layers of the same polylines until one is empty: their count.
int ClipperPocket(int n) {
  const auto shapes = rounded_pocket::Points(n);
  ClipperLib::ClipperOffset co(2.0, 1e-4 * kScale);
  for (const auto& pts : shapes) {
    ClipperLib::Path p;
    for (const auto& [x, y] : pts)
      p.push_back({static_cast<ClipperLib::cInt>(std::llround(x * kScale)),
                   static_cast<ClipperLib::cInt>(std::llround(y * kScale))});
    co.AddPath(p, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  }
  std::vector<ClipperLib::Paths> layers;
  for (int k = 0; k < 1000; ++k) {
    ClipperLib::Paths out;
    co.Execute(out, -(kR + k * kStep) * kScale);
    if (out.empty()) break;
    layers.push_back(std::move(out));
  }
  return static_cast<int>(layers.size());
}

// range(0): n; range(1): 1 engine, 0 Clipper.
void BM_CompletePocket(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool engine = state.range(1) != 0;
  PassModuleBSetCleanUp(1);
  double total = 0;
  int layers = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    layers = engine ? EnginePocket(n) : ClipperPocket(n);
    total += CpuSeconds() - t0;
    if (layers < 0) state.SkipWithError("the pocket failed");
  }
  Row& row = Table()[n];
  const double mean = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
  (engine ? row.engine : row.clipper) = mean;
  (engine ? row.engineLayers : row.clipperLayers) = layers;
  state.counters["layers"] = layers;
}

void PrintTable() {
  std::printf("\n%-30s %12s %12s %9s %14s\n", "complete pocket", "engine ms", "Clipper ms",
              "ratio", "layers e / C");
  for (const auto& [n, r] : Table())
    std::printf("n=%-28d %12.3f %12.3f %9.3g %8d / %d\n", n, r.engine * 1e3, r.clipper * 1e3,
                r.clipper > 0 ? r.engine / r.clipper : 0, r.engineLayers, r.clipperLayers);
}

}  // namespace

BENCHMARK(BM_CompletePocket)
    ->ArgsProduct({{1000, 3000, 10000}, {1, 0}})
    ->ArgNames({"n", "engine"})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}

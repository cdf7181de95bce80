// Speed of the layer engine. The part is a hemisphere of radius 20 on a
// 60 x 60 plate; its section at each height is a polygon of n vertices
// grown by the cutter's radius (ball D 6), the stock the plate's outline.
// - BM_LayerEngine: 100 layers from the top down, offset passes, every
//   layer added and driven to "path.tmp" (ms a layer in the counter);
// - BM_RegionStepEngine beside BM_RegionStepClipper: one layer's region
//   step, the plate minus the section and the offset loops one step apart
//   that fill what is left, by the engine as its offset mode makes them
//   (the region's contours turned so that the loops lie inside, at the
//   allowance and then one step apart until nothing is left) and by Clipper
//   on the same polygons (vertices and loops made in the counters);
// - BM_CombineStepEngine beside BM_CombineStepClipper: the combine step of
//   adding a layer alone (the plate minus the section, as regions).
// The allocator is set up as in bench/contour_clipper for both sides (no
// block mapped by itself, no free memory given back unasked), so that the
// runs time the operations rather than the page faults of memory the heap
// gave back between them; ZOR_BENCH_SYSTEM_HEAP=1 keeps glibc's defaults.
#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "base/shell_state.h"
#include "strategies/layer_engine.h"
#include "test_util.h"
#include "toolpath/path_list.h"

namespace {

using namespace zor::strategies;
namespace fs = std::filesystem;

constexpr double kRadius = 20.0;
constexpr double kCutterRadius = 3.0;
constexpr double kHalfPlate = 30.0;
constexpr double kStep = 4.0;
constexpr double kAllowance = 0.4;
constexpr double kScale = 1e6;  // Clipper's integer grid: 1 nm

bool SteadyAllocator() {
  if (const char* keep = std::getenv("ZOR_BENCH_SYSTEM_HEAP"); keep && *keep == '1') return false;
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  return true;
}
[[maybe_unused]] const bool kSteadyAllocator = SteadyAllocator();

// The section at height z (0 at the plate) grown by the cutter's radius,
// clockwise as the engine takes part sections.
std::vector<Pt> Section(int n, double z) {
  const double r = std::sqrt(std::max(0.0, kRadius * kRadius - z * z)) + kCutterRadius;
  std::vector<Pt> pts;
  for (int i = 0; i <= n; ++i) {
    const double a = -2 * M_PI * (i % n) / n;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

LayerMillSetup Setup() {
  LayerMillSetup s;
  s.combine_tolerance = 0.02;
  s.mode = kLayerOffset;
  s.step = kStep;
  s.boundary_allowance = kAllowance;
  s.entry_flags = 2;
  return s;
}

// The engine writes "path.tmp" into the current folder: the runs use a
// folder of their own.
class RunFolder {
 public:
  RunFolder() : before_(fs::current_path()) {
    dir_ = fs::temp_directory_path() / ("zor_layer_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
    ZorSetTolerance(0.01);
    auto& s = zor::toolpath::path_writer_settings();
    s.D = 2 * kCutterRadius;
    s.R = kCutterRadius;
  }
  ~RunFolder() {
    LayerMillFree();
    zor::toolpath::free_path_list();
    fs::current_path(before_);
    fs::remove_all(dir_);
  }

 private:
  fs::path before_, dir_;
};

void BM_LayerEngine(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RunFolder folder;
  int layers = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    LayerMillSetParams(Setup());
    LayerMillSetArea(nullptr, MakeRect(-kHalfPlate, -kHalfPlate, kHalfPlate, kHalfPlate));
    for (int i = 0; i < 100; ++i) {
      int exhausted = 0;
      LayerMillAddLayer(kRadius - 0.2 * (i + 1), MakeContour(MakePolyline(Section(n, kRadius - 0.2 * (i + 1)))),
                        nullptr, nullptr, &exhausted);
    }
    int status = 0;
    double z = 0;
    do {
      if (ZLevelLayerDriver(&status, &z) != kLayerOk) state.SkipWithError("engine failed");
    } while (status == 0);
    LayerMillFree();
    zor::toolpath::free_path_list();
    layers += 100;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms_per_layer"] = 1000.0 * seconds / std::max(layers, 1);
}

void BM_RegionStepEngine(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RunFolder folder;
  LayerMillSetParams(Setup());
  size_t loops = 0;
  for (auto _ : state) {
    LayerMillSetArea(nullptr, MakeRect(-kHalfPlate, -kHalfPlate, kHalfPlate, kHalfPlate));
    int exhausted = 0;
    LayerMillAddLayer(0.0, MakeContour(MakePolyline(Section(n, 0.0))), nullptr, nullptr, &exhausted);
    loops = 0;
    for (const BCntRegion* r = layer_mill_state().layers->regions; r; r = r->next) {
      BCnt* made = nullptr;
      if (OffsetModeRegionLoops(r, &made) != kLayerOk) state.SkipWithError("region step failed");
      for (const BCnt* c = made; c; c = c->next) ++loops;
      FreeBCntList(&made);
    }
    benchmark::DoNotOptimize(loops);
    LayerMillFree();
    LayerMillSetParams(Setup());
  }
  state.counters["vertices"] = n;
  state.counters["loops"] = static_cast<double>(loops);
}

// Section's last point repeats its first: Clipper's paths close by
// themselves.
ClipperLib::Path ClipperPath(const std::vector<Pt>& pts) {
  ClipperLib::Path p;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    p.push_back({static_cast<ClipperLib::cInt>(std::llround(pts[i].x * kScale)),
                 static_cast<ClipperLib::cInt>(std::llround(pts[i].y * kScale))});
  return p;
}

void BM_RegionStepClipper(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const ClipperLib::Path part = ClipperPath(Section(n, 0.0));
  const ClipperLib::cInt h = std::llround(kHalfPlate * kScale);
  const ClipperLib::Path plate = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  size_t loops = 0;
  for (auto _ : state) {
    ClipperLib::Clipper c;
    c.AddPath(plate, ClipperLib::ptSubject, true);
    c.AddPath(part, ClipperLib::ptClip, true);
    ClipperLib::Paths regions;
    c.Execute(ClipperLib::ctDifference, regions, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ClipperLib::ClipperOffset co(2.0, 1e-4 * kScale);
    co.AddPaths(regions, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    loops = 0;
    for (int k = 0;; ++k) {
      ClipperLib::Paths out;
      co.Execute(out, -(kAllowance + k * kStep) * kScale);
      if (out.empty()) break;
      loops += out.size();
    }
    benchmark::DoNotOptimize(loops);
  }
  state.counters["vertices"] = n;
  state.counters["loops"] = static_cast<double>(loops);
}

// The combine step alone: one layer added (the plate minus the section,
// grouped into regions) beside Clipper's difference of the same polygons.
void BM_CombineStepEngine(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RunFolder folder;
  LayerMillSetParams(Setup());
  LayerMillSetArea(nullptr, MakeRect(-kHalfPlate, -kHalfPlate, kHalfPlate, kHalfPlate));
  const std::vector<Pt> section = Section(n, 0.0);
  for (auto _ : state) {
    state.PauseTiming();
    BCnt* part = MakeContour(MakePolyline(section));
    state.ResumeTiming();
    int exhausted = 0;
    LayerMillAddLayer(0.0, part, nullptr, nullptr, &exhausted);
    benchmark::DoNotOptimize(layer_mill_state().layers);
    state.PauseTiming();
    LayerMillSetParams(Setup());
    LayerMillSetArea(nullptr, MakeRect(-kHalfPlate, -kHalfPlate, kHalfPlate, kHalfPlate));
    state.ResumeTiming();
  }
  state.counters["vertices"] = n;
}

void BM_CombineStepClipper(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const ClipperLib::Path part = ClipperPath(Section(n, 0.0));
  const ClipperLib::cInt h = std::llround(kHalfPlate * kScale);
  const ClipperLib::Path plate = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  for (auto _ : state) {
    ClipperLib::Clipper c;
    c.AddPath(plate, ClipperLib::ptSubject, true);
    c.AddPath(part, ClipperLib::ptClip, true);
    ClipperLib::PolyTree regions;
    c.Execute(ClipperLib::ctDifference, regions, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    benchmark::DoNotOptimize(regions.Total());
  }
  state.counters["vertices"] = n;
}

BENCHMARK(BM_LayerEngine)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionStepEngine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionStepClipper)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombineStepEngine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombineStepClipper)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

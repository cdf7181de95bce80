// The heavy jobs of the 3D strategies on one thread beside the same job on
// every core, in one process. The part is a wavy sheet of 200 x 200
// triangulated into about 10^6 facets (range 0: cells per side, two facets
// a cell); the cutter a ball D 10.
// - BM_ZlevelGridThreads: the Z-level grid at accuracy 0.05 (the node
//   heights and the samples along the grid lines);
// - BM_ZlevelSectionsThreads: that grid cut at 64 heights from the top
//   down (ZLevelSectionsAt);
// - BM_PassBatchThreads: 200 zigzag passes across the part at accuracy
//   0.01 (RunPassBatch, the drop-cutter along each pass);
// - BM_GridBuildThreads: the drop queries' grid alone (the facet tables
//   and the cells with their facets), the part of the Z-level grid that
//   comes before its drops.
// Each runs the job with ZOR_THREADS=1 and with the machine's count (or
// range 1 when given) and reports both wall times, their ratio
// ("speedup"), the threads and whether the results are byte for byte the
// same ("same" 1). The machine is shared: the load average when the run
// began is reported too ("load"), and the cores each run had (its CPU
// time over its wall time, "t1_cores" and "tN_cores"). The drop grid is
// built once on one thread and once on every core before the timed runs:
// memory the process has freed is faster to have than fresh pages, and
// the run that came first would otherwise take what building the part
// freed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "mesh/mesh_grid.h"
#include "mesh/pass_engine.h"
#include "mesh/zlevel.h"
#include "mesh_models.h"
#include "platform/work_pool.h"

namespace {

using namespace zor::mesh;
using Clock = std::chrono::steady_clock;

constexpr double kHalf = 100.0;

double Wave(double x, double y) { return 8 * std::sin(x / 17) * std::cos(y / 23) + 0.002 * (x * x - y * y); }

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double Load() {
  double one = -1.0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &one) != 1) one = -1.0;
    std::fclose(f);
  }
  return one;
}

void UseThreads(int n) { setenv("ZOR_THREADS", std::to_string(n).c_str(), 1); }

int ManyThreads(const benchmark::State& state) {
  return state.range(1) > 0 ? static_cast<int>(state.range(1)) : plat::work_thread_count(0);
}

EntMeshes& SheetModel(int cells) {
  return test::TriangulatedModelOf(test::HeightGrid(kHalf, cells, Wave));
}

// The heap of the calling thread and of the pool's workers as a
// Z-level grid leaves it (see above).
void WarmHeap(EntMeshes& model, int threads) {
  for (const int n : {1, threads}) {
    UseThreads(n);
    MeshGrid g;
    g.MeshGridBuild(&model, 0.05 * 2 / 3, 0, 10, 5, 5, 0, 40, 1.0);
  }
}

bool SameGrid(const Zlevel& a, const Zlevel& b) {
  if (a.NX != b.NX || a.NY != b.NY) return false;
  for (int i = 0; i <= a.NX; ++i) {
    if (std::memcmp(a.NodeZ[i], b.NodeZ[i], sizeof(double) * static_cast<std::size_t>(a.NY + 1)) != 0 ||
        std::memcmp(a.XLineFirst[i], b.XLineFirst[i], sizeof(int) * static_cast<std::size_t>(a.NY + 1)) != 0 ||
        a.XLineS[i].count != b.XLineS[i].count ||
        std::memcmp(a.XLineS[i].data, b.XLineS[i].data, sizeof(double) * static_cast<std::size_t>(a.XLineS[i].count)) ||
        std::memcmp(a.XLineZ[i].data, b.XLineZ[i].data, sizeof(double) * static_cast<std::size_t>(a.XLineZ[i].count)))
      return false;
  }
  for (int j = 0; j <= a.NY; ++j)
    if (a.YLineS[j].count != b.YLineS[j].count ||
        std::memcmp(a.YLineS[j].data, b.YLineS[j].data, sizeof(double) * static_cast<std::size_t>(a.YLineS[j].count)) ||
        std::memcmp(a.YLineZ[j].data, b.YLineZ[j].data, sizeof(double) * static_cast<std::size_t>(a.YLineZ[j].count)))
      return false;
  return true;
}

// The CPU time of the whole process, every thread.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void Report(benchmark::State& state, double one, double many, int threads, bool same, double load, double cores1,
            double cores) {
  state.counters["t1_cores"] = cores1;
  state.counters["tN_cores"] = cores;
  state.counters["t1_s"] = one;
  state.counters["tN_s"] = many;
  state.counters["threads"] = threads;
  state.counters["speedup"] = many > 0 ? one / many : 0.0;
  state.counters["same"] = same ? 1 : 0;
  state.counters["load"] = load;
}

bool SameDropGrid(const MeshGrid& a, const MeshGrid& b) {
  if (a.Columns != b.Columns || a.Rows != b.Rows || a.EdgeBase != b.EdgeBase || a.MeshCount != b.MeshCount ||
      a.MostFacetPoints != b.MostFacetPoints)
    return false;
  for (int m = 0; m < a.MeshCount; ++m) {
    const std::size_t n = static_cast<std::size_t>(a.FacetPlaneZ[m].count);
    if (std::memcmp(a.FacetPlaneZ[m].data, b.FacetPlaneZ[m].data, n * sizeof(double)) ||
        std::memcmp(a.FacetNormalXY[m].data, b.FacetNormalXY[m].data, n * sizeof(double)) ||
        std::memcmp(a.FacetBounds[m].data, b.FacetBounds[m].data, 5 * n * sizeof(double)))
      return false;
  }
  for (int i = 0; i < a.Columns; ++i)
    for (int j = 0; j < a.Rows; ++j) {
      const GridInfo &p = a.Cells[i][j], &q = b.Cells[i][j];
      const std::size_t n = static_cast<std::size_t>(p.Count);
      if (p.Count != q.Count || (n && (std::memcmp(p.MeshIndex, q.MeshIndex, n * sizeof(int)) ||
                                       std::memcmp(p.FacetIndex, q.FacetIndex, n * sizeof(int)) ||
                                       std::memcmp(p.TopZ, q.TopZ, n * sizeof(float)))))
        return false;
    }
  return true;
}

// One object made on one thread and another on `threads` by the same
// call (0 when it succeeds), both timed on a warmed heap, then reported
// with whether they are the same.
template <class T>
void OneBesideMany(benchmark::State& state, int threads, EntMeshes& model, const std::function<int(T&)>& make,
                   bool (*same_as)(const T&, const T&)) {
  WarmHeap(model, threads);
  const double load = Load();
  double one = 0, many = 0, cpu = 0, cores = 0, cores1 = 0;
  bool same = true;
  for (auto _ : state) {
    T a, b;
    UseThreads(1);
    const double cpu1 = CpuSeconds();
    Clock::time_point t = Clock::now();
    if (make(a) != 0) state.SkipWithError("one thread");
    one = Seconds(t);
    cores1 = (CpuSeconds() - cpu1) / one;
    UseThreads(threads);
    cpu = CpuSeconds();
    t = Clock::now();
    if (make(b) != 0) state.SkipWithError("every core");
    many = Seconds(t);
    cores = (CpuSeconds() - cpu) / many;
    same = same && same_as(a, b);
  }
  unsetenv("ZOR_THREADS");
  Report(state, one, many, threads, same, load, cores1, cores);
}

void BM_ZlevelGridThreads(benchmark::State& state) {
  EntMeshes& model = SheetModel(static_cast<int>(state.range(0)));
  OneBesideMany<Zlevel>(state, ManyThreads(state), model, [&](Zlevel& z) {
    return z.Calculate_Setka(nullptr, &model, 0.05, 0, 10, 5, 0, 0, 40, 1);
  }, SameGrid);
  state.counters["facets"] = model.FacetOffsets[model.MeshCount];
  ResetMeshMachining();
}

// The grid the Z-level grid builds for its drops (accuracy 0.05 as above).
void BM_GridBuildThreads(benchmark::State& state) {
  EntMeshes& model = SheetModel(static_cast<int>(state.range(0)));
  OneBesideMany<MeshGrid>(state, ManyThreads(state), model, [&](MeshGrid& g) {
    return g.MeshGridBuild(&model, 0.05 * 2 / 3, 0, 10, 5, 5, 0, 40, 1.0);
  }, SameDropGrid);
  ResetMeshMachining();
}

bool SameLines(const ZLevelLine* a, const ZLevelLine* b) {
  for (; a && b; a = a->Next, b = b->Next) {
    if (a->count != b->count || a->Z != b->Z) return false;
    const std::size_t n = static_cast<std::size_t>(a->count) + 1;
    if (std::memcmp(a->X, b->X, n * sizeof(double)) || std::memcmp(a->Y, b->Y, n * sizeof(double))) return false;
  }
  return !a && !b;
}

void BM_ZlevelSectionsThreads(benchmark::State& state) {
  const int threads = ManyThreads(state);
  EntMeshes& model = SheetModel(static_cast<int>(state.range(0)));
  Zlevel z;
  UseThreads(threads);
  if (z.Calculate_Setka(nullptr, &model, 0.05, 0, 10, 5, 0, 0, 40, 1) != 0) {
    state.SkipWithError("grid");
    return;
  }
  constexpr int kLevels = 64;
  std::vector<double> heights(kLevels);
  for (int k = 0; k < kLevels; ++k) heights[static_cast<std::size_t>(k)] = 9.5 - 18.0 * k / kLevels;
  const double load = Load();
  double one = 0, many = 0, cpu = 0, cores = 0, cores1 = 0;
  bool same = true;
  int lines = 0;
  for (auto _ : state) {
    std::vector<ZLevelLine*> a(kLevels), b(kLevels);
    std::vector<int> ca(kLevels), cb(kLevels);
    const double cpu1 = CpuSeconds();
    Clock::time_point t = Clock::now();
    if (z.ZLevelSectionsAt(heights.data(), kLevels, 1, a.data(), ca.data()) != 0) state.SkipWithError("sections");
    one = Seconds(t);
    cores1 = (CpuSeconds() - cpu1) / one;
    cpu = CpuSeconds();
    t = Clock::now();
    if (z.ZLevelSectionsAt(heights.data(), kLevels, threads, b.data(), cb.data()) != 0) state.SkipWithError("sections");
    many = Seconds(t);
    cores = (CpuSeconds() - cpu) / many;
    lines = 0;
    for (int k = 0; k < kLevels; ++k) {
      same = same && ca[static_cast<std::size_t>(k)] == cb[static_cast<std::size_t>(k)] &&
             SameLines(a[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k)]);
      lines += ca[static_cast<std::size_t>(k)];
      delete a[static_cast<std::size_t>(k)];
      delete b[static_cast<std::size_t>(k)];
    }
  }
  unsetenv("ZOR_THREADS");
  state.counters["lines"] = lines;
  Report(state, one, many, threads, same, load, cores1, cores);
  ResetMeshMachining();
}

bool SamePieces(const PassOutcome& a, const PassOutcome& b) {
  if (a.status != b.status || a.pieces.size() != b.pieces.size()) return false;
  for (std::size_t k = 0; k < a.pieces.size(); ++k) {
    const PassPiece &p = a.pieces[k], &q = b.pieces[k];
    if (p.positions.size() != q.positions.size() || p.seconds.size() != q.seconds.size()) return false;
    if (std::memcmp(p.positions.data(), q.positions.data(), p.positions.size() * sizeof(MeshPoint)) ||
        std::memcmp(p.seconds.data(), q.seconds.data(), p.seconds.size() * sizeof(MeshPoint)))
      return false;
  }
  return true;
}

void BM_PassBatchThreads(benchmark::State& state) {
  const int threads = ManyThreads(state);
  ResetMeshMachining();
  const test::Triangles t = test::AddTriangleMesh(test::HeightGrid(kHalf, static_cast<int>(state.range(0)), Wave));
  test::Job job;
  job.D = 10;
  job.R = 5;
  job.accuracy = 0.01;
  job.boxBottom = -30;
  if (test::PrepareTriangleModel(job) != 1) {
    state.SkipWithError("out of memory");
    return;
  }
  constexpr int kPasses = 200;
  std::vector<PassRequest> passes;
  for (int k = 0; k < kPasses; ++k) {
    const double y = -kHalf + 2 * kHalf * (k + 0.5) / kPasses;
    const double x0 = k % 2 ? kHalf : -kHalf;
    passes.push_back(PassRequest{BatchEntry::kSegment, MeshPoint{x0, y, 0}, MeshPoint{x0, y, 0}, MeshPoint{-x0, y, 0}, 0});
  }
  const double load = Load();
  double one = 0, many = 0, cpu = 0, cores = 0, cores1 = 0;
  bool same = true;
  std::size_t points = 0;
  for (auto _ : state) {
    std::vector<PassOutcome> a(kPasses), b(kPasses);
    const double cpu1 = CpuSeconds();
    Clock::time_point t0 = Clock::now();
    if (RunPassBatch(passes, 1, [&](int i, PassOutcome& o) {
          a[static_cast<std::size_t>(i)] = std::move(o);
          return true;
        }) != 1)
      state.SkipWithError("passes");
    one = Seconds(t0);
    cores1 = (CpuSeconds() - cpu1) / one;
    cpu = CpuSeconds();
    t0 = Clock::now();
    if (RunPassBatch(passes, threads, [&](int i, PassOutcome& o) {
          b[static_cast<std::size_t>(i)] = std::move(o);
          return true;
        }) != 1)
      state.SkipWithError("passes");
    many = Seconds(t0);
    cores = (CpuSeconds() - cpu) / many;
    points = 0;
    for (int k = 0; k < kPasses; ++k) {
      same = same && SamePieces(a[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k)]);
      for (const PassPiece& p : a[static_cast<std::size_t>(k)].pieces) points += p.positions.size();
    }
  }
  state.counters["facets"] = static_cast<double>(t.size());
  state.counters["points"] = static_cast<double>(points);
  Report(state, one, many, threads, same, load, cores1, cores);
  ResetMeshMachining();
}

// 707 cells per side: about 10^6 facets; 224: 10^5 (quicker runs). The
// grid and its build also on 2 and 4 threads, for the speed-up curve.
void SpeedUpCurve(benchmark::internal::Benchmark* b) {
  b->Args({707, 0})->Args({707, 2})->Args({707, 4})->Args({224, 0})->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ZlevelGridThreads)->Apply(SpeedUpCurve);
BENCHMARK(BM_GridBuildThreads)->Apply(SpeedUpCurve);
BENCHMARK(BM_ZlevelSectionsThreads)->Args({707, 0})->Args({224, 0})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassBatchThreads)->Args({707, 0})->Args({224, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

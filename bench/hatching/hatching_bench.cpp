// Hatching a region side by side with Clipper 6.4 in one process, on the
// same input: a wavy closed outline of n vertices (n = 10^3, 10^4, 10^5)
// around a round island of n / 4 vertices, hatched with 1000 parallel lines
// at 0 degrees. The engine side builds the contour list and runs HatchBCnts
// (which consumes it); Clipper clips the same 1000 lines as open paths
// against the same polygons (even-odd) and takes the open paths out of its
// tree. Both count their segments with the clock stopped. At the end a
// table gives both times and their ratio (hatching / Clipper).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "clipper.hpp"
#include "contour/engine.h"
#include "lib2d/machining/hatching.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1e6;
constexpr int kLines = 1000;

struct Pt {
  double x, y;
};

// A wavy outline of radius about 100 and a round island of radius 30.
std::vector<std::vector<Pt>> Region(int n) {
  std::vector<Pt> outer, island;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * kPi * k / n;
    const double r = 100 + 5 * std::sin(40 * a);
    outer.push_back({r * std::cos(a), r * std::sin(a)});
  }
  const int m = n / 4;
  for (int k = 0; k < m; ++k) {
    const double a = -2 * kPi * k / m;
    island.push_back({30 * std::cos(a), 30 * std::sin(a)});
  }
  return {outer, island};
}

BCnt* EngineContours(const std::vector<std::vector<Pt>>& region) {
  BCnt* head = nullptr;
  BCnt* cursor = nullptr;
  for (const auto& ring : region) {
    BCntElement* chain = nullptr;
    BCntElement* cur = nullptr;
    for (size_t k = 0; k <= ring.size(); ++k) {
      const Pt& p = ring[k % ring.size()];
      AddBCntElement(&cur, 0, k ? 1 : 0, 0, p.x, p.y, 0, 0, 0, 0, 0, 0, 0, 0);
      if (!chain) chain = cur;
    }
    AddBCnt(&cursor, 0, chain, nullptr, 0);
    UpdateBCnt(cursor);
    if (!head) head = cursor;
  }
  return head;
}

double Spacing() { return 210.0 / kLines; }

int RunEngine(const std::vector<std::vector<Pt>>& region) {
  BCnt* list = EngineContours(region);
  BCntElement* segs = nullptr;
  zor2d::HatchBCnts(&list, 0, -105 + Spacing() / 2, 0, Spacing(), &segs, 0.01);
  int n = 0;
  for (BCntElement* s = segs; s; s = s->next) ++n;
  FreeBCntElements(&segs);
  return n;
}

int RunClipper(const std::vector<std::vector<Pt>>& region) {
  ClipperLib::Paths clip;
  for (const auto& ring : region) {
    ClipperLib::Path p;
    for (const Pt& q : ring) p.push_back({static_cast<ClipperLib::cInt>(std::llround(q.x * kScale)),
                                          static_cast<ClipperLib::cInt>(std::llround(q.y * kScale))});
    clip.push_back(std::move(p));
  }
  ClipperLib::Paths lines;
  const ClipperLib::cInt x0 = static_cast<ClipperLib::cInt>(-120 * kScale), x1 = -x0;
  for (int k = 0; k < kLines; ++k) {
    const auto y = static_cast<ClipperLib::cInt>(std::llround((-105 + Spacing() / 2 + k * Spacing()) * kScale));
    lines.push_back({{x0, y}, {x1, y}});
  }
  ClipperLib::Clipper c;
  c.AddPaths(lines, ClipperLib::ptSubject, false);
  c.AddPaths(clip, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  ClipperLib::Paths open;
  ClipperLib::OpenPathsFromPolyTree(tree, open);
  return static_cast<int>(open.size());
}

void BM_Hatching(benchmark::State& state) {
  const auto region = Region(static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = RunEngine(region));
  state.counters["segments"] = n;
}
void BM_Clipper(benchmark::State& state) {
  const auto region = Region(static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = RunClipper(region));
  state.counters["segments"] = n;
}
BENCHMARK(BM_Hatching)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clipper)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

template <class Fn>
double Seconds(Fn fn, int repeats) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < repeats; ++k) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeats;
}

void Table() {
  std::printf("\n%10s %12s %12s %8s %10s %10s\n", "vertices", "hatch ms", "clipper ms", "ratio",
              "segments", "clipper");
  for (int n : {1000, 10000, 100000}) {
    const auto region = Region(n);
    const int repeats = n >= 100000 ? 3 : 10;
    int a = 0, b = 0;
    const double te = Seconds([&] { a = RunEngine(region); }, repeats);
    const double tc = Seconds([&] { b = RunClipper(region); }, repeats);
    std::printf("%10d %12.3f %12.3f %8.2f %10d %10d\n", n + n / 4, te * 1e3, tc * 1e3, te / tc, a, b);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Table();
  return 0;
}

// The area a shaped tool covers along a closed path (QuasiEquidistant)
// beside Clipper 6.4's MinkowskiSum of the same mirrored shape along the
// same path (integer-scaled, micrometres), in one process.
//
// Paths: closed wavy rings of 10^2, 10^3 and 10^4 segments (radius about
// 100); shapes: a regular 8-gon and a 32-pointed star (non-convex), about 4
// across. Both sides build their inputs inside the timed part and give the
// whole covered area (Clipper the union of the quadrilaterals of every
// shape edge along every path edge, the engine the region with its island).
// Each case reports the CPU time of both (this thread's, so that other work
// on the machine does not count) and their ratio (engine / Clipper) as the
// counter "ratio"; the target is a ratio within 2 from 10^2 segments. Run
// with --benchmark_repetitions=3 for medians.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <vector>

#include "clipper.hpp"
#include "contour/engine.h"
#include "lib2d/machining/quasi_equidistant.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1e6;

struct Pt {
  double x, y;
};

std::vector<Pt> Ring(int n) {
  std::vector<Pt> p;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * kPi * k / n;
    const double r = 100 + 5 * std::sin(7 * a);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

std::vector<Pt> Shape(int m) {
  std::vector<Pt> p;
  const bool star = m > 8;
  for (int k = 0; k < m; ++k) {
    const double a = 2 * kPi * k / m;
    const double r = star && k % 2 ? 1.2 : 2;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

BCnt* Closed(const std::vector<Pt>& pts) {
  BCntElement* first = nullptr;
  BCntElement* cur = nullptr;
  for (size_t k = 0; k <= pts.size(); ++k) {
    const Pt& q = pts[k % pts.size()];
    AddBCntElement(&cur, 0, k ? 1 : 0, 0, q.x, q.y, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = cur;
  }
  BCnt* head = nullptr;
  AddBCnt(&head, 0, first, cur, 1);
  UpdateBCnt(head);
  return head;
}

ClipperLib::Path Scaled(const std::vector<Pt>& pts, double sign) {
  ClipperLib::Path p;
  for (const Pt& q : pts)
    p.push_back({static_cast<ClipperLib::cInt>(std::llround(sign * q.x * kScale)),
                 static_cast<ClipperLib::cInt>(std::llround(sign * q.y * kScale))});
  return p;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_QuasiEquidistant(benchmark::State& state) {
  const std::vector<Pt> ring = Ring(static_cast<int>(state.range(0)));
  const std::vector<Pt> shape = Shape(static_cast<int>(state.range(1)));
  SetEngineTolerances(1e-4, 3e-4);
  double engine = 0, clipper = 0;
  for (auto _ : state) {
    double t0 = ThreadSeconds();
    BCnt* path = Closed(ring);
    BCnt* tool = Closed(shape);
    BCnt* out = nullptr;
    zor2d::QuasiEquidistant(path, tool, 0, 0, 0, &out);
    FreeBCntList(&out);
    FreeBCntList(&path);
    FreeBCntList(&tool);
    engine += ThreadSeconds() - t0;
    t0 = ThreadSeconds();
    ClipperLib::Paths sum;
    ClipperLib::MinkowskiSum(Scaled(shape, -1), Scaled(ring, 1), sum, true);
    benchmark::DoNotOptimize(sum.size());
    clipper += ThreadSeconds() - t0;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = 1e3 * engine / n;
  state.counters["clipper_ms"] = 1e3 * clipper / n;
  state.counters["ratio"] = clipper > 0 ? engine / clipper : 0;
}

BENCHMARK(BM_QuasiEquidistant)
    ->ArgsProduct({{100, 1000, 10000}, {8, 32}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

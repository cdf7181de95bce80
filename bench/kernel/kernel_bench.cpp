// Costs of the kernel's Bezier segment: evaluation, arc length, the
// parameter at a length, the closest point and approximation by pieces.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "kernel/gibezseg.h"
#include "kernel/gicomp.h"

namespace {

// The generator is seeded with a constant, so each call with the same n gives the same curves and
// the benchmarks below all work on one set of 64.
std::vector<giBezSeg> segments(int n) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> u(-10, 10);
  std::vector<giBezSeg> out(n);
  for (giBezSeg& s : out) {
    Vector3 hull[4];
    for (Vector3& p : hull) p = Vector3(u(rng), u(rng), u(rng));
    s.init(hull);
  }
  return out;
}

void BM_BezierValue(benchmark::State& state) {
  auto segs = segments(64);
  size_t i = 0;
  double t = 0;
  for (auto _ : state) {
    // Masking with 63 wraps the index only because the set holds 64 segments, a power of two;
    // another count needs another mask.
    benchmark::DoNotOptimize(segs[i & 63].value(t));
    ++i;
    // Restarts at 0 before a step would pass 1, keeping t within [0, 1].
    t = (t + 0.01 > 1.0) ? 0.0 : t + 0.01;
  }
}
BENCHMARK(BM_BezierValue);

void BM_BezierDerivs3(benchmark::State& state) {
  auto segs = segments(64);
  size_t i = 0;
  Vector3 d[4];
  for (auto _ : state) {
    // The parameter stays fixed, so only the segment changes between iterations.
    segs[i & 63].derivs(d, 3, 0.37);
    benchmark::DoNotOptimize(d);
    ++i;
  }
}
BENCHMARK(BM_BezierDerivs3);

void BM_BezierArcLength(benchmark::State& state) {
  auto segs = segments(64);
  // The argument is the reciprocal of the tolerance: 1000 gives 1e-3, 1000000 gives 1e-6.
  const double tol = 1.0 / state.range(0);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(segs[i & 63].arc_length(0.0, 1.0, tol));
    ++i;
  }
}
BENCHMARK(BM_BezierArcLength)->Arg(1000)->Arg(1000000);

void BM_BezierLen2Param(benchmark::State& state) {
  auto segs = segments(64);
  std::vector<double> lens;
  // Targets are 40% of each segment's own length, measured before timing starts; lens and segs
  // must therefore share one index.
  for (auto& s : segs) lens.push_back(0.4 * s.arc_length(0, 1, 1e-6));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(segs[i & 63].len2param(0.0, lens[i & 63], 1e-4));
    ++i;
  }
}
BENCHMARK(BM_BezierLen2Param);

void BM_BezierClosestPoint(benchmark::State& state) {
  auto segs = segments(64);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-12, 12);
  std::vector<Vector3> pts;
  for (int k = 0; k < 64; ++k) pts.emplace_back(u(rng), u(rng), u(rng));
  size_t i = 0;
  double t;
  for (auto _ : state) {
    // As 7 is odd, i * 7 modulo 64 reaches every point once per 64 iterations; i = 10 pairs
    // segment 10 with point 6.
    segs[i & 63].closest_point(&t, 0.0, 1.0, pts[(i * 7) & 63], 1e-9);
    benchmark::DoNotOptimize(t);
    ++i;
  }
}
BENCHMARK(BM_BezierClosestPoint);

void BM_BezierToBezier(benchmark::State& state) {
  auto segs = segments(64);
  size_t i = 0;
  for (auto _ : state) {
    // Constructed afresh in the loop, so its setup and destruction are timed too.
    giCompCurve out;
    segs[i & 63].to_bezier(out, 0.1, 0.9, 1e-6);
    benchmark::DoNotOptimize(out.num_segs());
    ++i;
  }
}
BENCHMARK(BM_BezierToBezier);

}  // namespace

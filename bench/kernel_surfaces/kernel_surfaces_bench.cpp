// Costs of the kernel's surfaces: a 20 x 20 bicubic NURBS surface evaluated
// at 10^6 parameter pairs, and a 10^5-segment polyline trimmed by a
// 1000-vertex loop through the box trees. Each iteration is one whole job,
// so the reported time per iteration is the job's time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/nurbsurf.h"
#include "kernel/trimpoly.h"

namespace {

BsplSurface* make_nurbs(int count) {
  std::vector<double> knots;
  for (int i = 0; i < 4; ++i) knots.push_back(0);
  for (int i = 1; i < count - 3; ++i) knots.push_back(i);
  for (int i = 0; i < 4; ++i) knots.push_back(count - 3);
  std::vector<double> points, weights;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j) {
      points.insert(points.end(), {double(i), double(j), std::sin(0.3 * i) * std::cos(0.2 * j)});
      weights.push_back(1.0 + 0.5 * ((i + j) % 3));
    }
  return giMakeSplineSurface(points.data(), weights.data(), knots.data(), 3, count, knots.data(), 3, count);
}

void BM_NurbsEval1e6(benchmark::State& state) {
  BsplSurface* s = make_nurbs(20);
  const double end = 17.0;
  for (auto _ : state) {
    double sum = 0, p[3];
    for (int i = 0; i < 1000; ++i)
      for (int j = 0; j < 1000; ++j) {
        s->eval(p, end * i / 999.0, end * j / 999.0);
        sum += p[2];
      }
    benchmark::DoNotOptimize(sum);
  }
  giDeleteSplineSurface(s);
}
BENCHMARK(BM_NurbsEval1e6)->Unit(benchmark::kMillisecond);

void BM_NurbsDerivs1e6(benchmark::State& state) {
  BsplSurface* s = make_nurbs(20);
  const double end = 17.0;
  for (auto _ : state) {
    double sum = 0, p[3], su[3], sv[3];
    for (int i = 0; i < 1000; ++i)
      for (int j = 0; j < 1000; ++j) {
        s->derivs(p, su, sv, nullptr, nullptr, nullptr, end * i / 999.0, end * j / 999.0);
        sum += su[2];
      }
    benchmark::DoNotOptimize(sum);
  }
  giDeleteSplineSurface(s);
}
BENCHMARK(BM_NurbsDerivs1e6)->Unit(benchmark::kMillisecond);

void BM_TrimPolyline1e5By1000(benchmark::State& state) {
  // A wavy closed loop of 1000 vertices round the centre of [0, 1]^2.
  std::vector<double> loop;
  for (int k = 0; k < 999; ++k) {
    const double a = 2 * M_PI * k / 999, r = 0.35 + 0.05 * std::sin(17 * a);
    loop.insert(loop.end(), {0.5 + r * std::cos(a), 0.5 + r * std::sin(a), 0});
  }
  loop.insert(loop.end(), {loop[0], loop[1], 0});
  // A polyline sweeping back and forth across the square.
  std::vector<double> line;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jitter(-0.002, 0.002);
  for (int i = 0; i <= 100000; ++i) {
    const double t = i / 100000.0;
    line.insert(line.end(), {0.5 + 0.6 * std::sin(40 * M_PI * t) + jitter(rng), t, 0});
  }
  for (auto _ : state) {
    TrimPolygon trim(1);
    trim.add_loop(0, loop.data(), 1000);
    trim.split(line.data(), 100001);
    benchmark::DoNotOptimize(trim.break_count());
  }
}
BENCHMARK(BM_TrimPolyline1e5By1000)->Unit(benchmark::kMillisecond);

}  // namespace

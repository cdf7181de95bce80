// Costs of the curve fitting: a long polyline fitted by a Bezier chain, and
// a set of curves fitted with common piece parameters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kernel/gicurfit.h"
#include "kernel/mbezfit.h"

namespace {

// 10 000 points along a wavy space curve with a few sharp corners.
void BM_FitPolyline10k(benchmark::State& state) {
  const int n = 10000;
  std::vector<double> x(n), y(n), z(n);
  for (int i = 0; i < n; ++i) {
    double t = i * 0.01;
    x[i] = t + 0.3 * std::sin(3 * t);
    y[i] = 2 * std::sin(t) + ((i / 2500) % 2 ? 1.0 : 0.0) * (i % 2500) * 0.001;
    z[i] = 0.5 * std::cos(0.7 * t);
  }
  const double* coords[3] = {x.data(), y.data(), z.data()};
  int count = 0;
  for (auto _ : state) {
    double** out = nullptr;
    mBezFitPoints(coords, n, 0.01, &out, &count);
    for (int k = 0; k < 3 && out; ++k) std::free(out[k]);
    std::free(out);
  }
  state.counters["segments"] = count / 4;
}
BENCHMARK(BM_FitPolyline10k)->Unit(benchmark::kMillisecond);

// 100 rows of a smooth surface-like family, four spans each.
void BM_FitCurveSet100(benchmark::State& state) {
  const int n = 100;
  std::vector<std::unique_ptr<giCompBez>> curves;
  std::vector<const giCurve*> cp;
  for (int i = 0; i < n; ++i) {
    auto c = std::make_unique<giCompBez>(1);
    double v = i * 0.05;
    for (int j = 0; j < 4; ++j) {
      Vector3 hull[4];
      for (int k = 0; k < 4; ++k) {
        double u = j + k / 3.0;
        hull[k] = Vector3(u * 3.0, v * 4.0 + 0.5 * std::sin(u + v), std::sin(0.8 * u) * std::cos(0.6 * v));
      }
      if (j > 0) hull[0] = c->bez(j - 1)->hull(3);
      c->append(giBezSeg(hull));
    }
    cp.push_back(c.get());
    curves.push_back(std::move(c));
  }
  int pieces = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<giCompBez>> outs;
    std::vector<giCompBez*> op;
    for (int i = 0; i < n; ++i) {
      outs.push_back(std::make_unique<giCompBez>(1));
      op.push_back(outs.back().get());
    }
    giFitCurveSet(cp.data(), n, 0.0, 4.0, 0.01, op.data());
    pieces = op[0]->num_segs();
  }
  state.counters["pieces"] = pieces;
}
BENCHMARK(BM_FitCurveSet100)->Unit(benchmark::kMillisecond);

}  // namespace

// Approximation of a 200-node Bezier spline by lines and arcs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "lib2d/crlapr.h"

namespace {

// A smooth wavy spline of 199 segments (200 nodes), 1000 units long.
void wavy_spline(std::vector<double>* x, std::vector<double>* y) {
  const int n = 199;
  for (int i = 0; i <= 3 * n; ++i) {
    // Index i covers 3 * 199 + 1 = 598 points: every third one is a node, and the two between are
    // control points, a third of a segment apart in x. Their y values are only placeholders until
    // the next loop sets them.
    const double s = i / 3.0;
    x->push_back(s * 5);
    y->push_back(20 * std::sin(s * 0.21) + 6 * std::sin(s * 0.77));
  }
  // Control points on the tangent of a smooth interpolation.
  for (int i = 0; i < n; ++i) {
    // The slope is taken per segment, and a cubic Bezier's inner points lie a third of it from the
    // nodes. Neighbouring segments use the same slope at their shared node, so the spline has no
    // corners.
    const double d0 = 20 * 0.21 * std::cos(i * 0.21) + 6 * 0.77 * std::cos(i * 0.77);
    const double d1 = 20 * 0.21 * std::cos((i + 1) * 0.21) + 6 * 0.77 * std::cos((i + 1) * 0.77);
    (*y)[3 * i + 1] = (*y)[3 * i] + d0 / 3;
    (*y)[3 * i + 2] = (*y)[3 * i + 3] - d1 / 3;
  }
}

void BM_Crlapr(benchmark::State& state) {
  std::vector<double> x, y;
  wavy_spline(&x, &y);
  const double tol = state.range(0) == 0 ? 0.01 : 0.001;
  std::vector<double> px(kCrlaprCapacity), py(kCrlaprCapacity), r(kCrlaprCapacity), cx(kCrlaprCapacity),
      cy(kCrlaprCapacity);
  std::vector<int> codes(kCrlaprCapacity);
  long points = 0;
  for (auto _ : state) {
    points = 0;
    double t0 = 0, t1 = 199;
    int count = 0, calls = 0;
    // One call may cover only part of the range, so the loop relies on crlapr moving t0 or t1
    // through the pointers. The call counter ends it after 99 calls if the range never closes.
    while (std::fabs(t1 - t0) > 1.1920929e-7 && ++calls < 100) {
      crlapr(x.data(), y.data(), &t0, &t1, &tol, px.data(), py.data(), codes.data(), &count, r.data(),
             cx.data(), cy.data());
      // A joint between two calls is counted once, and the last end point is added after the loop:
      // calls giving 5 and 4 points make 4 + 3 + 1 = 8.
      points += count - 1;
    }
    ++points;
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetLabel(tol == 0.01 ? "tol 0.01" : "tol 0.001");
}
BENCHMARK(BM_Crlapr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Inward offsets in layers of closed star contours with arcs, 100 to 10,000
// elements: how the piece-based offset grows with the contour's size.
#include <benchmark/benchmark.h>

#include <cmath>

#include "contour/engine.h"
#include "contour/offset.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A counter-clockwise star of `n` elements: points alternate between the
// outer radius 100 and the inner radius 80; every other edge is a shallow
// arc bulging inward.
BCnt* Star(int n) {
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  auto point = [n](int i, double* x, double* y) {
    double a = 2 * kPi * (i % n) / n;
    double r = i % 2 ? 80.0 : 100.0;
    *x = r * std::cos(a);
    *y = r * std::sin(a);
  };
  double x, y;
  point(0, &x, &y);
  AddBCntElement(&cur, 0, 0, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
  first = cur;
  for (int i = 1; i <= n; ++i) {
    double px = cur->x, py = cur->y;
    point(i, &x, &y);
    if (i % 2) {
      // a shallow arc bulging inward by a fifth of the narrowest tooth width
      double mx = 0.5 * (px + x), my = 0.5 * (py + y), cl = std::hypot(x - px, y - py);
      double sag = 0.2 * 2 * kPi * 80.0 / n;
      double r = (cl * cl / 4 + sag * sag) / (2 * sag);
      double h = r - sag;  // centre to the right of the chord
      double cx = mx + h * (y - py) / cl, cy = my - h * (x - px) / cl;
      AddBCntElement(&cur, i, 2, -1, x, y, 0, cx, cy, r, 0, 0, 0, 0);
    } else {
      AddBCntElement(&cur, i, 1, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
    }
  }
  BCnt* h = nullptr;
  AddBCnt(&h, 0, first, nullptr, 0);
  UpdateBCnt(h);
  return h;
}

void BM_InwardLayers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BCnt* src = Star(n);
    BCnt* out = nullptr;
    state.ResumeTiming();
    int st = OffsetContoursAlt(0, 1e-4, 1, 0, 4, 2.0, 4.0, kPi - 0.001, 0.0, &src, &out);
    if (st) state.SkipWithError("offset failed");
    made = 0;
    for (BCnt* c = out; c; c = c->next) ++made;
    state.PauseTiming();
    FreeBCntList(&out);
    FreeBCntList(&src);
    state.ResumeTiming();
  }
  state.counters["contours"] = made;
  state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_InwardLayers)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

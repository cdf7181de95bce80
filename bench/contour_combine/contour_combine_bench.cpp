// Union and difference of a circle and an eight-point star, each made of n
// elements (the circle of n arcs, the star's edges of alternating lines and
// shallow arcs), through the set combination.
#include <benchmark/benchmark.h>

#include <cmath>

#include "contour/engine.h"

namespace {

// Both shapes end here: UpdateBCnt runs last, once the complete element chain hangs on the new
// head.
BCnt* Head(BCntElement* first) {
  BCnt* h = nullptr;
  AddBCnt(&h, 0, first, nullptr, 0);
  UpdateBCnt(h);
  return h;
}

// Element 0 only sets the start point (r, 0); each arc then gives its end point, centre and
// radius. With n = 4 the ends are (0, r), (-r, 0), (0, -r) and (r, 0), the last meeting the start
// up to rounding.
BCnt* Circle(int n, double r) {
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, r, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* first = cur;
  for (int i = 1; i <= n; ++i) {
    double a = 2 * M_PI * i / n;
    AddBCntElement(&cur, i, 2, 1, r * std::cos(a), r * std::sin(a), 0, 0, 0, r, 0, 0, 0, 0);
  }
  return Head(first);
}

BCnt* Star(int n, double inner, double outer) {
  // Integer division makes the star 16 * per elements: n = 100 gives per = 6 and 96 elements, n =
  // 1000 gives 992. Below n = 32 per is 1 and the star has lines only.
  const int points = 8, edges = 2 * points, per = n / edges > 0 ? n / edges : 1;
  auto corner = [&](int k, double* x, double* y) {
    double a = M_PI * k / points + 0.1;
    // Radii 1.4 and 0.6 lie on either side of the unit circle, so each of the 16 edges crosses it,
    // whatever n is.
    double r = (k % 2) ? inner : outer;
    *x = r * std::cos(a);
    *y = r * std::sin(a);
  };
  double x0, y0;
  corner(0, &x0, &y0);
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, x0, y0, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* first = cur;
  int id = 1;
  for (int k = 0; k < edges; ++k) {
    double ax, ay, bx, by;
    corner(k, &ax, &ay);
    corner(k + 1, &bx, &by);
    double px = ax, py = ay;
    for (int j = 1; j <= per; ++j) {
      double t = static_cast<double>(j) / per;
      double qx = ax + t * (bx - ax), qy = ay + t * (by - ay);
      if (j % 2) {
        AddBCntElement(&cur, id++, 1, 0, qx, qy, 0, 0, 0, 0, 0, 0, 0, 0);
      } else {
        // A shallow arc over the step, bulging to the right.
        double mx = (px + qx) / 2, my = (py + qy) / 2, dx = qx - px, dy = qy - py;
        // The radius comes to sqrt(4.25) * c, about 2.06 c, so the arc rises only about 0.06 c
        // above its chord.
        double c = std::hypot(dx, dy), h = 2 * c;  // centre offset from the chord
        double cx = mx - dy / c * h, cy = my + dx / c * h;
        AddBCntElement(&cur, id++, 2, 1, qx, qy, 0, cx, cy, std::hypot(qx - cx, qy - cy), 0, 0,
                       0, 0);
      }
      px = qx;
      py = qy;
    }
  }
  return Head(first);
}

void Combine(benchmark::State& state, int op) {
  const int n = static_cast<int>(state.range(0));
  SetEngineTolerances(1e-6, 0);
  for (auto _ : state) {
    // Fresh regions are built untimed for each pass, so nothing a combination does to its inputs
    // reaches the next one.
    state.PauseTiming();
    BCntRegion* a = nullptr;
    BCntRegion* b = nullptr;
    AddBCntRegion(&a, 1, Circle(n, 1.0), nullptr, nullptr, nullptr);
    AddBCntRegion(&b, 1, Star(n, 0.6, 1.4), nullptr, nullptr, nullptr);
    state.ResumeTiming();
    CombineNode* res = nullptr;
    int r = BooleanBCntSets(a, b, op, &res);
    BCntRegion* out = nullptr;
    // The conversion is timed too, but runs only if the combination returned 0.
    if (!r) r = CombineResultToRegions(res, &out);
    benchmark::DoNotOptimize(out);
    state.PauseTiming();
    // SkipWithError does not leave the loop body, so the frees below still run.
    if (r) state.SkipWithError("combination failed");
    FreeBCntRegions(&out);
    FreeCombineResult(&res);
    FreeBCntRegions(&a);
    FreeBCntRegions(&b);
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void BM_Union(benchmark::State& state) { Combine(state, 1); }
void BM_Difference(benchmark::State& state) { Combine(state, 2); }

}  // namespace

BENCHMARK(BM_Union)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Difference)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The surface-UV planner's boundary stages beside Clipper 6.4 in one
// process, on the same polylines: the unit square as the outer boundary
// and inside it a wavy closed curve of n points (r = 0.3 + 0.05 sin 7t
// about the middle, drawn clockwise, an island), for n from 10^3 to
// 10^5; the variant "crossing" adds a wavy open curve of n points across
// the square that cuts the island 14 times. The planner runs its stages
// from the boundary list to the classified loops; Clipper simplifies the
// closed polylines (even-odd) scaled to integers of 1e-9.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <vector>

#include "strategies/uv_plan.h"

namespace {

using namespace zor::strategies::uvplan;
using Poly = std::vector<std::pair<double, double>>;

Poly island(int n) {
  Poly p;
  for (int i = 0; i < n; ++i) {
    const double t = -2 * M_PI * i / n;  // clockwise
    const double r = 0.3 + 0.05 * std::sin(7 * t);
    p.emplace_back(0.5 + r * std::cos(t), 0.5 + r * std::sin(t));
  }
  p.push_back(p.front());
  return p;
}

Poly across(int n) {
  Poly p;
  for (int i = 0; i < n; ++i) {
    const double x = 0.05 + 0.9 * i / (n - 1);
    p.emplace_back(x, 0.5 + 0.1 * std::sin(14 * M_PI * x));
  }
  return p;
}

UVCurve* curve(const Poly& p, UVCurve* next) {
  UVCurve* c = new UVCurve{static_cast<int>(p.size()), new double[p.size()], new double[p.size()], next};
  for (size_t i = 0; i < p.size(); ++i) c->u[i] = p[i].first, c->v[i] = p[i].second;
  return c;
}

const Poly kSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
long still() { return 0; }

int plan(const std::vector<Poly>& inner) {
  UvPlanState& s = uv_plan_state();
  s.clock_fn = &still;
  s.extension = 0.0;
  UVCurve* list = nullptr;
  for (auto it = inner.rbegin(); it != inner.rend(); ++it) list = curve(*it, list);
  list = curve(kSquare, list);
  UvPlanReset();
  int r = UvPlanBoundary(nullptr, list);
  if (!r) r = UvPlanSplitSelfCrossings();
  if (!r) r = UvPlanSplitMutualCrossings();
  if (!r) r = UvPlanBuildGraph();
  if (!r) r = UvPlanFindLoops();
  if (!r) r = UvPlanClassifyLoops();
  const int loops = static_cast<int>(s.loops.size());
  UvPlanFree();
  return r ? -r : loops;
}

size_t clip(const std::vector<Poly>& inner) {
  ClipperLib::Paths in, out;
  auto path = [](const Poly& p) {
    ClipperLib::Path q;
    for (const auto& [u, v] : p) q.emplace_back(static_cast<ClipperLib::cInt>(u * 1e9), static_cast<ClipperLib::cInt>(v * 1e9));
    return q;
  };
  in.push_back(path(kSquare));
  for (const Poly& p : inner) in.push_back(path(p));
  ClipperLib::SimplifyPolygons(in, out, ClipperLib::pftEvenOdd);
  return out.size();
}

std::vector<Poly> input(int n, bool crossing) {
  std::vector<Poly> in{island(n)};
  if (crossing) in.push_back(across(n));
  return in;
}

void Planner(benchmark::State& state) {
  const auto in = input(static_cast<int>(state.range(0)), state.range(1) != 0);
  int loops = 0;
  for (auto _ : state) benchmark::DoNotOptimize(loops = plan(in));
  state.counters["loops"] = loops;
}
void Clipper(benchmark::State& state) {
  const auto in = input(static_cast<int>(state.range(0)), state.range(1) != 0);
  size_t paths = 0;
  for (auto _ : state) benchmark::DoNotOptimize(paths = clip(in));
  state.counters["paths"] = static_cast<double>(paths);
}

void Args(benchmark::internal::Benchmark* b) {
  for (int crossing : {0, 1})
    for (int n : {1000, 10000, 100000}) b->Args({n, crossing});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(Planner)->Apply(Args);
BENCHMARK(Clipper)->Apply(Args);

}  // namespace

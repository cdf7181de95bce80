// Two wavy bicubic sheets of n x n patches crossing each other, intersected
// by this system's tracing and by OpenCASCADE's GeomAPI_IntSS on the same
// poles, at tolerance 0.01. Each iteration is one whole intersection.
// The pairs without a curve (the first sheet under a flat sheet 0.5 above
// its crests, and under a copy of itself lifted by 0.5) have extents that
// overlap, so neither side can answer from the extents alone.
#include <benchmark/benchmark.h>

#include "../../core/model/tests/model_fixture.h"
#include "intersection_occt.h"
#include "model/eval_services.h"
#include "modelling/surface_intersection.h"

namespace {

using namespace intersection_test;

SplineNet first(int n) { return wavy(n, 2, 0.7, 0.5, 0, 0); }
SplineNet second(int n) { return wavy(n, 1.5, 0.4, 0.8, 1.0, 0.3); }
SplineNet apart(int n, int kind) { return kind == 0 ? wavy(n, 0, 0, 0, 0, 2.5) : wavy(n, 2, 0.7, 0.5, 0, 0.5); }

// One whole intersection of the two nets per iteration, by this system's
// tracing and by GeomAPI_IntSS.
void trace(benchmark::State& state, const SplineNet& na, const SplineNet& nb) {
  zor::model::test::reset_model();
  Obj3D* a = make_surface(na);
  Obj3D* b = make_surface(nb);
  zor::model::ToleranceScope scope(0.01);
  long branches = 0;
  for (auto _ : state) {
    TraceCollector c;
    TraceSurfaceIntersection(a, b, c);
    branches = long(c.branches.size());
  }
  state.counters["curves"] = double(branches);
  zor::model::test::reset_model();
}

void occt(benchmark::State& state, const SplineNet& na, const SplineNet& nb) {
  Handle(Geom_BSplineSurface) a = occt_surface(na), b = occt_surface(nb);
  long lines = 0;
  for (auto _ : state) {
    GeomAPI_IntSS inter(a, b, 0.01);
    lines = inter.IsDone() ? inter.NbLines() : -1;
  }
  state.counters["curves"] = double(lines);
}

void BM_TraceSurfaceIntersection(benchmark::State& state) {
  const int n = int(state.range(0));
  trace(state, first(n), second(n));
}
void BM_OcctIntSS(benchmark::State& state) {
  const int n = int(state.range(0));
  occt(state, first(n), second(n));
}

// Arguments: n, and 0 for the flat sheet above, 1 for the lifted copy.
void BM_TraceNoCurve(benchmark::State& state) {
  const int n = int(state.range(0));
  trace(state, first(n), apart(n, int(state.range(1))));
}
void BM_OcctNoCurve(benchmark::State& state) {
  const int n = int(state.range(0));
  occt(state, first(n), apart(n, int(state.range(1))));
}

}  // namespace

BENCHMARK(BM_TraceNoCurve)->ArgsProduct({{4, 16}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OcctNoCurve)->ArgsProduct({{4, 16}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceSurfaceIntersection)->RangeMultiplier(2)->Range(1, 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OcctIntSS)->RangeMultiplier(2)->Range(1, 16)->Unit(benchmark::kMillisecond);

// Case 1 (the UV spiral) round a wavy tube of 8 x 4 bicubic patches, 100
// passes, 10^3 to 10^5 output points (the spacing sets the points a
// turn), the axis on the normal at both boundaries; beside it
// OpenCASCADE's GeomLProp_SLProps point and normal at as many (u, v) of
// the same surface in one process, the per-point work the spiral does.
#include <benchmark/benchmark.h>

#include <GeomLProp_SLProps.hxx>
#include <cmath>

#include "contour5x_fixture.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/spiral5x.h"
#include "model/eval_services.h"
#include "occt_geometry.h"

namespace {

using namespace zor::model::test;
using namespace zor::fiveaxis;

constexpr double kTolerance = 0.01;
constexpr int kPasses = 100;

double radius(double angle, double x) { return 25 + 1.5 * std::sin(2 * angle) * std::cos(x / 15); }

void BM_Spiral5x_Zor(benchmark::State& state) {
  reset_model();
  zor::model::ToleranceScope scope(kTolerance);
  SpiralInput5x in;
  in.surface = SurfaceOf(test::make_tube(8, 4, 60, radius));
  in.loop_u = true;
  in.start = 0.1, in.end = 0.9;
  for (ContourInput5x* def : {&in.start_axis, &in.end_axis}) def->surface = in.surface;
  SpiralParams5x p;
  p.radius = 3, p.passes = kPasses;
  p.spacing = 2 * M_PI * 26.5 / (double(state.range(0)) / kPasses);
  int points = 0;
  for (auto _ : state) {
    test::PointList list;
    if (spiral_5x_points(in, p, &list.head) != kDone5x) state.SkipWithError("spiral failed");
    points = int(list.all().size());
  }
  state.counters["points"] = points;
  state.SetItemsProcessed(state.iterations() * points);
  reset_model();
}

void BM_Spiral5x_OcctSLProps(benchmark::State& state) {
  reset_model();
  const Handle(Geom_BSplineSurface) ref = occt_surface(SurfaceOf(test::make_tube(8, 4, 60, radius)));
  const int n = int(state.range(0));
  for (auto _ : state) {
    GeomLProp_SLProps props(ref, 1, 1e-9);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      const double f = double(i) / n;
      props.SetParameters(std::fmod(f * kPasses, 1.0) * 8, (0.1 + 0.8 * f) * 4);
      if (props.IsNormalDefined()) sum += props.Normal().Z() + props.Value().X();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
  reset_model();
}

}  // namespace

BENCHMARK(BM_Spiral5x_Zor)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spiral5x_OcctSLProps)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

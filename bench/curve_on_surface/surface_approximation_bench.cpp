// Bicubic sheets of 4 x 4 to 16 x 16 patches approximated by Bezier
// patches (this system's fitter through frame lines, as the approximation
// command runs it) beside GeomAPI_PointsToBSplineSurface through the grid
// of the sheet's points at its control net's density (3 n + 1 a side), at
// the same tolerance 0.01. Each iteration is one whole approximation; the
// counters give the patches or poles made.
#include <benchmark/benchmark.h>

#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <memory>

#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "modelling/surface_fitter.h"
#include "modelling/zvmsurf.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace {

using namespace zor::model::test;

constexpr double kSize = 40;
constexpr double kTolerance = 0.01;

double wave(double x, double y) { return 3 * std::sin(x / 5) * std::cos(y / 7) + 0.05 * x; }

void BM_ApproximateSurface_Zor(benchmark::State& state) {
  reset_model();
  const int n = int(state.range(0));
  Obj3D* sheet = make_bezier_sheet(n, n, kSize, kSize, wave);
  zvmSurface adapter(sheet);
  int patches = 0;
  for (auto _ : state) {
    giSurfaceFitter fitter(&adapter, kTolerance);
    std::unique_ptr<giBezSurf> fit(fitter.make_frame_lines(3) ? fitter.fit() : nullptr);
    patches = fit ? (fitter.num_u_lines() - 1) * (fitter.num_v_lines() - 1) : -1;
  }
  state.counters["patches"] = patches;
  reset_model();
}

void BM_ApproximateSurface_OcctPointsToBSpline(benchmark::State& state) {
  reset_model();
  const int n = int(state.range(0)), side = 3 * n + 1;
  const SurfaceData* s = SurfaceOf(make_bezier_sheet(n, n, kSize, kSize, wave));
  TColgp_Array2OfPnt grid(1, side, 1, side);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      double p[3];
      GeomQuery(s, double(n) * i / (side - 1), double(n) * j / (side - 1), p, nullptr, nullptr, nullptr, nullptr,
                nullptr);
      grid.SetValue(i + 1, j + 1, gp_Pnt(p[0], p[1], p[2]));
    }
  int poles = 0;
  for (auto _ : state) {
    GeomAPI_PointsToBSplineSurface fit(grid, 3, 8, GeomAbs_C2, kTolerance);
    poles = fit.IsDone() ? fit.Surface()->NbUPoles() * fit.Surface()->NbVPoles() : -1;
  }
  state.counters["poles"] = poles;
  reset_model();
}

}  // namespace

BENCHMARK(BM_ApproximateSurface_Zor)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApproximateSurface_OcctPointsToBSpline)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

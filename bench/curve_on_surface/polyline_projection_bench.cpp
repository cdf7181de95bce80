// Polylines of 10^2 to 10^4 vertices winding 0.1 above a 10 x 10-patch
// bicubic sheet, mapped onto it with their parameter polylines (this
// system's polyline walk), beside GeomAPI_ProjectPointOnSurf of the same
// vertices (initialised once per run), at the tolerance 0.01. Each
// iteration is one whole polyline.
#include <benchmark/benchmark.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <cmath>
#include <vector>

#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "modelling/curve_on_surface.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace {

using namespace zor::model::test;

constexpr int kPatches = 10;
constexpr double kSize = 100;
constexpr double kTolerance = 0.01;

double wave(double x, double y) { return 4 * std::sin(x / 9) * std::cos(y / 13) + 0.03 * x; }

// The path (5 + 90 s, 50 + 35 sin(4 pi s)) at n equal steps of s, 0.1
// above the sheet's control net.
std::vector<double> winding(int n) {
  std::vector<double> xyz;
  for (int i = 0; i < n; ++i) {
    const double s = double(i) / (n - 1), x = 5 + 90 * s, y = 50 + 35 * std::sin(4 * 3.141592653589793 * s);
    xyz.insert(xyz.end(), {x, y, wave(x, y) + 0.1});
  }
  return xyz;
}

void BM_PolylineOnSurface_Zor(benchmark::State& state) {
  reset_model();
  zor::model::ToleranceScope scope(kTolerance);
  Obj3D* sheet = make_bezier_sheet(kPatches, kPatches, kSize, kSize, wave);
  const std::vector<double> xyz = winding(int(state.range(0)));
  Obj3D* polyline = Obj3D_PolylineFromPoints(xyz.data(), int(state.range(0)));
  int points = 0;
  for (auto _ : state) {
    Obj3D* uv = nullptr;
    Obj3D* image = giProjectCurves(SurfaceOf(sheet), polyline, &uv);
    points = image ? CurveOf(image)->count : 0;
    if (image) Obj3D_Delete(image);
    if (uv) Obj3D_Delete(uv);
  }
  state.counters["points"] = points;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  reset_model();
}

void BM_PolylineOnSurface_OcctProjectPoint(benchmark::State& state) {
  reset_model();
  const Handle(Geom_BSplineSurface) ref =
      occt_surface(SurfaceOf(make_bezier_sheet(kPatches, kPatches, kSize, kSize, wave)));
  const std::vector<double> xyz = winding(int(state.range(0)));
  int found = 0;
  for (auto _ : state) {
    GeomAPI_ProjectPointOnSurf occt;
    occt.Init(ref, 0, kPatches, 0, kPatches, kTolerance);
    found = 0;
    for (size_t i = 0; i < xyz.size(); i += 3) {
      occt.Perform(gp_Pnt(xyz[i], xyz[i + 1], xyz[i + 2]));
      double u = 0, v = 0;
      if (occt.NbPoints() > 0) occt.LowerDistanceParameters(u, v), ++found;
      benchmark::DoNotOptimize(u);
    }
  }
  state.counters["points"] = found;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  reset_model();
}

}  // namespace

BENCHMARK(BM_PolylineOnSurface_Zor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineOnSurface_OcctProjectPoint)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

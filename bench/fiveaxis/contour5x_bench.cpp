// Case 5 (the 5-axis contour, the axis on the normal) along a winding guide
// over a 10 x 10-patch wavy sheet, sampled at n points (step = length / n),
// beside GeomAPI_ProjectPointOnSurf of the same n guide points (initialised
// once per run). Each iteration is one whole guide; the contour's time
// holds its projections and everything else it does per point.
#include <benchmark/benchmark.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <cmath>
#include <vector>

#include "contour5x_fixture.h"
#include "fiveaxis/contour5x.h"
#include "fiveaxis/curve_samples5x.h"
#include "model/curve_length.h"
#include "model/eval_services.h"
#include "occt_geometry.h"
#include "projection_fixture.h"
#include "wavy_sheet5x.h"

namespace {

using namespace zor::model::test;
using namespace zor::fiveaxis;
using namespace fiveaxis_bench;


Obj3D* winding_guide() {
  std::vector<Point3d> knots;
  for (int i = 0; i <= 40; ++i) {
    const double s = i / 40.0, x = 5 + 90 * s, y = 50 + 35 * std::sin(4 * M_PI * s);
    knots.push_back({x, y, wave(x, y)});
  }
  return test::make_guide(knots);
}

void BM_Contour5x_Zor(benchmark::State& state) {
  reset_model();
  zor::model::ToleranceScope scope(kTolerance);
  Obj3D* sheet = wavy_sheet();
  ContourInput5x in;
  in.surface = SurfaceOf(sheet);
  in.guide = winding_guide();
  ContourParams5x p;
  p.radius = 3;
  p.step = CurveLength(in.guide) / double(state.range(0));
  int points = 0;
  for (auto _ : state) {
    test::PointList list;
    if (contour_5x_points(in, p, &list.head) != kDone5x) state.SkipWithError("contour failed");
    points = int(list.all(4).size());
  }
  state.counters["points"] = points;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  reset_model();
}

void BM_Contour5x_OcctProjectPoint(benchmark::State& state) {
  reset_model();
  zor::model::ToleranceScope scope(kTolerance);
  const Handle(Geom_BSplineSurface) ref =
      occt_surface(SurfaceOf(wavy_sheet()));
  CurveSamples5x guide;
  Obj3D* curve = winding_guide();
  guide.sample(curve, CurveLength(curve) / double(state.range(0)));
  std::vector<Point3d> points;
  for (int i = 0; i <= state.range(0); ++i) points.push_back(guide.point_at(double(i) / double(state.range(0))));
  int found = 0;
  for (auto _ : state) {
    GeomAPI_ProjectPointOnSurf occt;
    occt.Init(ref, 0, kPatches, 0, kPatches, kTolerance);
    found = 0;
    for (const Point3d& q : points) {
      occt.Perform(gp_Pnt(q.x, q.y, q.z));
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

BENCHMARK(BM_Contour5x_Zor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contour5x_OcctProjectPoint)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A spline of 50 spans crossing a bicubic sheet of 10 x 10 patches: this
// system's curve-surface hits beside GeomAPI_IntCS of the same B-spline
// curve and surface, in one process. Each iteration is one whole search;
// the counter gives the hits found.
#include <benchmark/benchmark.h>

#include <GeomAPI_IntCS.hxx>
#include <cmath>
#include <vector>

#include "model/curve_surface_intersection.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace {

using namespace zor::model::test;

double wave(double x, double y) { return 2 * std::sin(x / 4) * std::cos(y / 5); }

// 50 spans running along x across the sheet, rising and falling through it.
std::vector<Point3d> crossing_spline() {
  std::vector<Point3d> pts;
  for (int i = 0; i <= 150; ++i) {
    const double x = 0.5 + 39.0 * i / 150;
    pts.push_back({x, 20 + 8 * std::sin(x / 6), 3 * std::sin(x / 2.5)});
  }
  return pts;
}

void BM_CurveSurface_Zor(benchmark::State& state) {
  reset_model();
  zor::model::set_global_tolerance(0.05);
  Obj3D* sheet = make_bezier_sheet(10, 10, 40, 40, wave);
  Obj3D* curve = make_spline(crossing_spline());
  int hits = 0;
  for (auto _ : state) {
    EntListNode* list = IntersectCurveSurface(sheet, curve);
    hits = 0;
    for (EntListNode* n = list; n; n = n->next) ++hits;
    EntList_Free(&list);
  }
  state.counters["hits"] = hits;
  reset_model();
}
BENCHMARK(BM_CurveSurface_Zor)->Unit(benchmark::kMillisecond);

void BM_CurveSurface_Occt(benchmark::State& state) {
  reset_model();
  Obj3D* sheet = make_bezier_sheet(10, 10, 40, 40, wave);
  Obj3D* curve = make_spline(crossing_spline());
  Handle(Geom_BSplineSurface) s = occt_surface(SurfaceOf(sheet));
  Handle(Geom_BSplineCurve) c = occt_curve(CurveOf(curve));
  int hits = 0;
  for (auto _ : state) {
    GeomAPI_IntCS cs(c, s);
    hits = cs.IsDone() ? cs.NbPoints() : -1;
  }
  state.counters["hits"] = hits;
  reset_model();
}
BENCHMARK(BM_CurveSurface_Occt)->Unit(benchmark::kMillisecond);

}  // namespace

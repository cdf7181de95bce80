// A fillet of radius 2 between a floor and a vertical cylinder, running
// nine tenths of the way round it: n ball positions 0.2 apart (the
// cylinder grows with n). The two sides do not compute the same thing:
// - ours fits every longitudinal curve through all n section arcs' span
//   ends within 0.08 x min(tolerance, 0.0089), span by span, re-checking
//   each span's points as it grows, then builds the Bezier net surface
//   through a selection of the sections and all longitudinal curves (the
//   net's crossings searched curve against curve);
// - GeomFill_Pipe sweeps the circular section along curves interpolating
//   the same three chains and approximates the sweep to 0.05 with at most
//   1000 spans (C1, degree at most 11), without passing through every
//   section.
#include <GeomAPI_Interpolate.hxx>
#include <GeomFill_Pipe.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "model_fixture.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "modelling/fillet_surface.h"

namespace {

using namespace zor::modelling;

constexpr double kR = 2;

struct Rows {
  std::vector<Point3d> row[3];
};

Rows fillet_rows(int n) {
  const double turn = 0.9 * 2 * M_PI;
  const double Rc = 0.2 * (n - 1) / turn;
  Rows r;
  for (int i = 0; i < n; ++i) {
    const double a = turn * i / (n - 1), c = std::cos(a), s = std::sin(a);
    r.row[0].push_back({(Rc + kR) * c, (Rc + kR) * s, 0});
    r.row[1].push_back({Rc * c, Rc * s, kR});
    r.row[2].push_back({(Rc + kR) * c, (Rc + kR) * s, kR});
  }
  return r;
}

Obj3D* chain_of(const std::vector<Point3d>& pts) {
  Obj3D* chain = Obj3D_CreateChain();
  for (const Point3d& p : pts) Obj3D_ChainAddPoint(chain, p.x, p.y, p.z);
  return chain;
}

void BM_FilletSurfaceFromSections(benchmark::State& state) {
  zor::model::test::reset_model();
  zor::model::set_global_tolerance(0.05);
  const Rows r = fillet_rows(int(state.range(0)));
  Obj3D* c[3] = {chain_of(r.row[0]), chain_of(r.row[1]), chain_of(r.row[2])};
  for (auto _ : state) {
    Obj3D *k1 = nullptr, *k2 = nullptr;
    int status = 0;
    Obj3D* s = FilletSurfaceFromCurves(c[0], c[1], c[2], &k1, &k2, &status, kR, 0, 1);
    if (!s) state.SkipWithError("no fillet surface");
    Obj3D_Delete(s);
    Obj3D_Delete(k1);
    Obj3D_Delete(k2);
  }
  zor::model::test::reset_model();
}

Handle(Geom_Curve) interpolate(const std::vector<Point3d>& pts) {
  Handle(TColgp_HArray1OfPnt) arr = new TColgp_HArray1OfPnt(1, int(pts.size()));
  for (size_t i = 0; i < pts.size(); ++i) arr->SetValue(int(i) + 1, gp_Pnt(pts[i].x, pts[i].y, pts[i].z));
  GeomAPI_Interpolate fit(arr, Standard_False, 1e-9);
  fit.Perform();
  return Handle(Geom_Curve)(fit.Curve());
}

void BM_GeomFillPipe(benchmark::State& state) {
  const Rows r = fillet_rows(int(state.range(0)));
  for (auto _ : state) {
    GeomFill_Pipe pipe(interpolate(r.row[2]), interpolate(r.row[0]), interpolate(r.row[1]), kR);
    pipe.Perform(0.05, Standard_False, GeomAbs_C1, 11, 1000);
    if (!pipe.IsDone()) state.SkipWithError("no pipe");
    benchmark::DoNotOptimize(pipe.Surface());
  }
}

BENCHMARK(BM_FilletSurfaceFromSections)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeomFillPipe)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

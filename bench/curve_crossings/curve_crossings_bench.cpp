// Two wavy splines in the XY plane crossing about once per span, of 100
// to 10000 spans: IntersectCurveParams beside OpenCASCADE's
// GeomAPI_ExtremaCurveCurve on the same B-spline curves, in one process,
// at the tolerance 0.01. Each iteration is one whole search; the counter
// gives the crossings found (OpenCASCADE: the extrema at distance below
// the tolerance).
#include <benchmark/benchmark.h>

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "eval_fixture.h"
#include "model/eval_services.h"
#include "modelling/curve_crossings.h"
#include "occt_geometry.h"

namespace {

using namespace zor::model::test;

constexpr double kTolerance = 0.01;

// Span k runs over x in [k, k + 1]; a waves with one period per two spans,
// b with a slower, smaller wave, so that they cross about once per span.
std::vector<Point3d> wave(int spans, double amplitude, double period) {
  std::vector<Point3d> p;
  for (int i = 0; i <= 3 * spans; ++i) {
    const double x = i / 3.0;
    p.push_back({x, amplitude * std::sin(2 * M_PI * x / period), 0.1 * std::sin(x / 7)});
  }
  return p;
}

struct Pair {
  Obj3D* a;
  Obj3D* b;
};

Pair make_pair(int spans) {
  reset_model();
  zor::model::set_global_tolerance(kTolerance);
  return {make_spline(wave(spans, 1.0, 2.0)), make_spline(wave(spans, 0.3, 7.3))};
}

void BM_Crossings_Zor(benchmark::State& state) {
  const Pair p = make_pair(static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) {
    double *ta, *tb;
    IntersectCurveParams(p.a, p.b, &ta, &tb, &n);
    std::free(ta);
    std::free(tb);
  }
  state.counters["crossings"] = n;
}

void BM_Crossings_OpenCascade(benchmark::State& state) {
  const Pair p = make_pair(static_cast<int>(state.range(0)));
  const Handle(Geom_BSplineCurve) ca = occt_curve(CurveOf(p.a));
  const Handle(Geom_BSplineCurve) cb = occt_curve(CurveOf(p.b));
  int n = 0;
  for (auto _ : state) {
    GeomAPI_ExtremaCurveCurve ext(ca, cb);
    n = 0;
    for (int i = 1; i <= ext.NbExtrema(); ++i)
      if (ext.Distance(i) < kTolerance) ++n;
  }
  state.counters["crossings"] = n;
}

}  // namespace

BENCHMARK(BM_Crossings_Zor)->Arg(100)->Arg(200)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// OpenCASCADE's search grows much faster than the spans: at 1000 spans one
// search ran longer than eight minutes, so it runs at the small sizes.
BENCHMARK(BM_Crossings_OpenCascade)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

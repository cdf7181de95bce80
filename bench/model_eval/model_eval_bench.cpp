// Evaluation speed: a spline of 1000 spans and a NURBS surface, each at a
// million parameters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/curve_tessellate.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/spline_surface.h"
#include "model/surface_eval.h"

namespace {

constexpr int kSpans = 1000;
constexpr int kSamples = 1000000;

Obj3D* make_long_spline() {
  std::vector<double> pts;
  for (int i = 0; i <= 3 * kSpans; ++i) {
    const double t = i * 0.01;
    pts.insert(pts.end(), {t, std::sin(t * 7), std::cos(t * 3)});
  }
  Obj3D* e = Obj3D_PolylineFromPoints(pts.data(), 3 * kSpans + 1);
  Obj3D_SetType(e, kTypeSpline);
  return e;
}

void BM_SplineEvalD2(benchmark::State& state) {
  Obj3D* e = make_long_spline();
  const CurveRecord* c = CurveOf(e);
  double p[3], d1[3], d2[3];
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      curve_eval_d2(c, static_cast<double>(i) * kSpans / kSamples, p, d1, d2);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
  ClearPendingList();
}
BENCHMARK(BM_SplineEvalD2)->Unit(benchmark::kMillisecond);

void BM_SplineEntityPoint(benchmark::State& state) {
  Obj3D* e = make_long_spline();
  double p[3];
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      Obj3D_EvalPoint(e, static_cast<double>(i) / kSamples, p, nullptr, nullptr);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
  ClearPendingList();
}
BENCHMARK(BM_SplineEntityPoint)->Unit(benchmark::kMillisecond);

void BM_SplineArcLength(benchmark::State& state) {
  Obj3D* e = make_long_spline();
  for (auto _ : state) benchmark::DoNotOptimize(curve_arc_length(CurveOf(e), kSpans));
  ClearPendingList();
}
BENCHMARK(BM_SplineArcLength)->Unit(benchmark::kMicrosecond);

int count_point(void* target, double, double, double) {
  ++*static_cast<long*>(target);
  return 1;
}

void BM_SplineTessellate(benchmark::State& state) {
  Obj3D* e = make_long_spline();
  long points = 0;
  for (auto _ : state) {
    points = 0;
    curve_tessellate(e, &points, 1e-3, count_point);
  }
  state.counters["points"] = static_cast<double>(points);
  ClearPendingList();
}
BENCHMARK(BM_SplineTessellate)->Unit(benchmark::kMillisecond);

// A bicubic NURBS surface of 20 x 20 control points with varying weights.
Obj3D* make_nurbs() {
  constexpr int n = 20, p = 3;
  std::vector<double> knots;
  for (int i = 0; i <= p; ++i) knots.push_back(0);
  for (int i = 1; i < n - p; ++i) knots.push_back(static_cast<double>(i) / (n - p));
  for (int i = 0; i <= p; ++i) knots.push_back(1);
  std::vector<double> pts, w;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      pts.insert(pts.end(), {double(i), double(j), std::sin(i * 0.5) * std::cos(j * 0.4)});
      w.push_back(1 + 0.25 * ((i + 2 * j) % 3));
    }
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSpline;
  s->u_range = s->v_range = 1;
  s->h.spline.surface =
      zor::model::make_spline_surface(pts.data(), w.data(), knots.data(), p, n, knots.data(), p, n);
  s->h.spline.u_interval[1] = 1;
  s->h.spline.v_interval[1] = 1;
  return e;
}

void BM_NurbsSurface(benchmark::State& state) {
  Obj3D* e = make_nurbs();
  const SurfaceData* s = SurfaceOf(e);
  const bool derivatives = state.range(0) != 0;
  double P[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i)
      for (int j = 0; j < 1000; ++j) {
        if (derivatives)
          GeomQuery(s, i / 999.0, j / 999.0, P, Su, Sv, Suu, Svv, Suv);
        else
          GeomQuery(s, i / 999.0, j / 999.0, P, nullptr, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(P);
      }
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  ClearPendingList();
}
BENCHMARK(BM_NurbsSurface)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

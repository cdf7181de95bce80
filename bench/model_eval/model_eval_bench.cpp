// Evaluation speed: a spline of 1000 spans and a NURBS surface, each at a
// million parameters; the surface beside OpenCASCADE's Geom_BSplineSurface
// (which sums the basis at every point) and GeomAdaptor_Surface (which
// keeps the polynomial of the span it last evaluated) on the same surface
// and parameters, row by row as a tessellation or a drop-cutter grid
// reads it.
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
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

// Times a long spline through direct evaluation, entity evaluation, arc length and tessellation,
// then a bicubic surface through GeomQuery and through OpenCASCADE. The curve benchmarks share
// make_long_spline. Both surface builders use the same pole formula, nurbs_weight and equivalent
// knots, so their timings concern the same shape. Building the geometry stays outside the timed
// loops.
constexpr int kSpans = 1000;
constexpr int kSamples = 1000000;

// Lays down three points per span and one to finish, 3001 for 1000 spans, with t running from 0 to
// 30. The points are first stored as a polyline, and the type change then makes the entity a
// spline.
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
      // The parameter counts spans here: sample 1500 is at 1.5, halfway along the second span.
      // Each span gets 1000 samples in ascending order, and the last is 999.999, just short of the
      // end. The cast comes first so that the division keeps its fraction.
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
      // Through the entity the parameter runs from 0 towards 1 over the whole curve, so it is not
      // multiplied by kSpans as in BM_SplineEvalD2.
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
  // Nothing else reads the length, so DoNotOptimize keeps the call from being dropped.
  for (auto _ : state) benchmark::DoNotOptimize(curve_arc_length(CurveOf(e), kSpans));
  ClearPendingList();
}
BENCHMARK(BM_SplineArcLength)->Unit(benchmark::kMicrosecond);

// Tessellation callback that counts points and ignores their coordinates, so no storage cost
// enters the timing. target must point to a long, as the cast is unchecked.
int count_point(void* target, double, double, double) {
  ++*static_cast<long*>(target);
  return 1;
}

void BM_SplineTessellate(benchmark::State& state) {
  Obj3D* e = make_long_spline();
  long points = 0;
  for (auto _ : state) {
    // Starts again in each iteration, so the counter reports one tessellation and not the sum of
    // them.
    points = 0;
    curve_tessellate(e, &points, 1e-3, count_point);
  }
  state.counters["points"] = static_cast<double>(points);
  ClearPendingList();
}
BENCHMARK(BM_SplineTessellate)->Unit(benchmark::kMillisecond);

// A bicubic NURBS surface of 20 x 20 control points with varying weights
// (all 1 when not rational).
constexpr int kNet = 20, kDegree = 3;

// Builds a clamped knot vector with the end knots repeated kDegree + 1 times: four zeros, 16 inner
// knots at i / 17 and four ones. That makes 24, the 20 control points plus degree plus 1 that a
// B-spline needs.
std::vector<double> nurbs_knots() {
  std::vector<double> knots;
  for (int i = 0; i <= kDegree; ++i) knots.push_back(0);
  for (int i = 1; i < kNet - kDegree; ++i) knots.push_back(static_cast<double>(i) / (kNet - kDegree));
  for (int i = 0; i <= kDegree; ++i) knots.push_back(1);
  return knots;
}

// Rational weights cycle through 1, 1.25 and 1.5; i = 1, j = 2 gives 5 % 3 = 2 and so 1.5.
double nurbs_weight(int i, int j, bool rational) { return rational ? 1 + 0.25 * ((i + 2 * j) % 3) : 1.0; }

Obj3D* make_nurbs(bool rational = true) {
  constexpr int n = kNet, p = kDegree;
  const std::vector<double> knots = nurbs_knots();
  std::vector<double> pts, w;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      pts.insert(pts.end(), {double(i), double(j), std::sin(i * 0.5) * std::cos(j * 0.4)});
      w.push_back(nurbs_weight(i, j, rational));
    }
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSpline;
  // The knots end at 1 in both directions, so the ranges here and the upper interval ends below
  // must be 1 as well.
  s->u_range = s->v_range = 1;
  s->h.spline.surface =
      zor::model::make_spline_surface(pts.data(), w.data(), knots.data(), p, n, knots.data(), p, n);
  s->h.spline.u_interval[1] = 1;
  s->h.spline.v_interval[1] = 1;
  return e;
}

// Arg 0: points; 1: points with first and second derivatives. Arg 1:
// rational (1) or not (0).
void BM_NurbsSurface(benchmark::State& state) {
  Obj3D* e = make_nurbs(state.range(1) != 0);
  const SurfaceData* s = SurfaceOf(e);
  const bool derivatives = state.range(0) != 0;
  double P[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
  for (auto _ : state) {
    // Dividing by 999 makes the 1000 samples per direction include both 0 and 1. The inner loop
    // moves v, so u is constant along a row.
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
BENCHMARK(BM_NurbsSurface)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMillisecond);

// Makes the OpenCASCADE twin of make_nurbs. Its arrays are declared from 1, hence the i + 1 and j
// + 1.
Handle(Geom_BSplineSurface) occt_nurbs(bool rational) {
  TColgp_Array2OfPnt poles(1, kNet, 1, kNet);
  TColStd_Array2OfReal weights(1, kNet, 1, kNet);
  for (int i = 0; i < kNet; ++i)
    for (int j = 0; j < kNet; ++j) {
      poles.SetValue(i + 1, j + 1, gp_Pnt(double(i), double(j), std::sin(i * 0.5) * std::cos(j * 0.4)));
      weights.SetValue(i + 1, j + 1, nurbs_weight(i, j, rational));
    }
  const int spans = kNet - kDegree;
  TColStd_Array1OfReal knots(1, spans + 1);
  TColStd_Array1OfInteger mults(1, spans + 1);
  for (int i = 0; i <= spans; ++i) {
    knots.SetValue(i + 1, static_cast<double>(i) / spans);
    // OpenCASCADE takes distinct knots with multiplicities instead of a flat list. The 18 knots
    // with multiplicity 4 at both ends and 1 between add up to the same 24 as nurbs_knots.
    mults.SetValue(i + 1, i == 0 || i == spans ? kDegree + 1 : 1);
  }
  // Without weights the surface is built as a plain polynomial one, so this case does not pay for
  // rational evaluation.
  if (!rational) return new Geom_BSplineSurface(poles, knots, knots, mults, mults, kDegree, kDegree);
  return new Geom_BSplineSurface(poles, weights, knots, knots, mults, mults, kDegree, kDegree);
}

// The same grid through Geom_BSplineSurface itself (Arg 2 = 0) or through
// a GeomAdaptor_Surface over it (Arg 2 = 1); other arguments as above.
void BM_OcctNurbsSurface(benchmark::State& state) {
  const Handle(Geom_BSplineSurface) surface = occt_nurbs(state.range(1) != 0);
  // Made once outside the loop, so the span it keeps carries over from sample to sample. With 17
  // spans across 1000 values of v, roughly 59 samples in a row fall in the same span.
  GeomAdaptor_Surface adaptor(surface);
  const bool derivatives = state.range(0) != 0, adapted = state.range(2) != 0;
  gp_Pnt P;
  gp_Vec Su, Sv, Suu, Svv, Suv;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i)
      for (int j = 0; j < 1000; ++j) {
        const double u = i / 999.0, v = j / 999.0;
        if (derivatives) {
          if (adapted)
            adaptor.D2(u, v, P, Su, Sv, Suu, Svv, Suv);
          else
            surface->D2(u, v, P, Su, Sv, Suu, Svv, Suv);
        } else if (adapted) {
          adaptor.D0(u, v, P);
        } else {
          surface->D0(u, v, P);
        }
        benchmark::DoNotOptimize(P);
      }
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
// The rational surface runs both directly and through the adaptor, the non-rational one through
// the adaptor alone.
BENCHMARK(BM_OcctNurbsSurface)
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

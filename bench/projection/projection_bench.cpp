// Points projected onto a 10 x 10-patch bicubic surface (nearest mode) and
// the closest approach of two splines of 20 and 50 spans, each beside
// OpenCASCADE (GeomAPI_ProjectPointOnSurf initialised once per batch,
// GeomAPI_ExtremaCurveCurve) on the same geometry in the same process.
#include <benchmark/benchmark.h>

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <cmath>
#include <vector>

#include "model/curve_intersect.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "occt_geometry.h"
#include "platform/crt_random.h"

namespace {

using zor::model::test::occt_curve;
using zor::model::test::occt_surface;

constexpr int kPatches = 10;
constexpr double kSize = 100;

double wave(double x, double y) { return 4 * std::sin(x / 9) * std::cos(y / 13) + 0.03 * x; }

// The surface through the wave's values at the control points of a
// 10 x 10 patch grid over [0, 100]^2.
struct Sheet {
  Obj3D* entity;
  const SurfaceData* data;
  Handle(Geom_BSplineSurface) reference;
};

Sheet make_sheet() {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfBezierGrid;
  s->u_range = s->v_range = kPatches;
  BezierGridPart& g = s->h.bezier;
  g.n = g.m = 3 * kPatches + 1;
  g.points = static_cast<Point3d*>(zor::model::model_malloc(sizeof(Point3d) * g.n * g.m));
  for (int i = 0; i < g.n; ++i)
    for (int j = 0; j < g.m; ++j) {
      const double x = kSize * i / (g.n - 1), y = kSize * j / (g.m - 1);
      g.points[i * g.m + j] = {x, y, wave(x, y)};
    }
  return {e, s, occt_surface(s)};
}

const Sheet& sheet() {
  static const Sheet s = make_sheet();
  return s;
}

// Points within `reach` of the surface (0.4: the first start that lands
// within 0.5 ends the search; 3: every start is tried), away from its
// edges (every foot a true foot of the normal), the same for both sides.
std::vector<Point3d> points_near(int n, double reach = 0.4) {
  plat::CrtRandom random(11);
  auto draw = [&](double lo, double hi) { return lo + (hi - lo) * random.next() / plat::CrtRandom::kMax; };
  std::vector<Point3d> out;
  for (int i = 0; i < n; ++i) {
    const double u = draw(0.5, kPatches - 0.5), v = draw(0.5, kPatches - 0.5);
    Point3d p, su, sv;
    GeomQuery(sheet().data, u, v, &p.x, &su.x, &sv.x, nullptr, nullptr, nullptr);
    const Point3d n3{su.y * sv.z - su.z * sv.y, su.z * sv.x - su.x * sv.z, su.x * sv.y - su.y * sv.x};
    const double len = std::sqrt(n3.x * n3.x + n3.y * n3.y + n3.z * n3.z), h = draw(-reach, reach) / len;
    out.push_back({p.x + h * n3.x, p.y + h * n3.y, p.z + h * n3.z});
  }
  return out;
}

void BM_ProjectPoints_Zor(benchmark::State& state) {
  const std::vector<Point3d> points = points_near(static_cast<int>(state.range(0)), state.range(1) / 10.0);
  for (auto _ : state) {
    for (const Point3d& p : points) {
      double u = 0, v = 0;
      benchmark::DoNotOptimize(ProjectPointToSurface(sheet().data, &p.x, &u, &v, kStartNearest));
      benchmark::DoNotOptimize(u);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
// Arguments: the number of points and their reach in tenths.
BENCHMARK(BM_ProjectPoints_Zor)
    ->Args({1000, 4})
    ->Args({10000, 4})
    ->Args({100000, 4})
    ->Args({1000, 30})
    ->Unit(benchmark::kMillisecond);

void BM_ProjectPoints_Occt(benchmark::State& state) {
  const std::vector<Point3d> points = points_near(static_cast<int>(state.range(0)), state.range(1) / 10.0);
  for (auto _ : state) {
    GeomAPI_ProjectPointOnSurf occt;
    occt.Init(sheet().reference, 0, kPatches, 0, kPatches);
    for (const Point3d& p : points) {
      occt.Perform(gp_Pnt(p.x, p.y, p.z));
      double u = 0, v = 0;
      if (occt.NbPoints() > 0) occt.LowerDistanceParameters(u, v);
      benchmark::DoNotOptimize(u);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_ProjectPoints_Occt)
    ->Args({1000, 4})
    ->Args({10000, 4})
    ->Args({100000, 4})
    ->Args({1000, 30})
    ->Unit(benchmark::kMillisecond);

// A pair of k-span splines in a plane that cross: a wave along x and an
// arc through it.
struct CurvePair {
  Obj3D* a;
  Obj3D* b;
  Handle(Geom_BSplineCurve) ra, rb;
};

Obj3D* spline_of(int spans, double (*x)(double), double (*y)(double), double (*z)(double)) {
  std::vector<double> pts;
  for (int i = 0; i <= 3 * spans; ++i) {
    const double t = static_cast<double>(i) / (3 * spans);
    pts.insert(pts.end(), {x(t), y(t), z(t)});
  }
  Obj3D* e = Obj3D_PolylineFromPoints(pts.data(), 3 * spans + 1);
  Obj3D_SetType(e, kTypeSpline);
  return e;
}

CurvePair make_pair(int spans) {
  Obj3D* a = spline_of(
      spans, [](double t) { return 100 * t; }, [](double t) { return 10 * std::sin(20 * t); },
      [](double) { return 0.0; });
  Obj3D* b = spline_of(
      spans, [](double t) { return 50 + 30 * std::cos(3 * t); }, [](double t) { return 60 * t - 20; },
      [](double) { return 0.0; });
  return {a, b, occt_curve(CurveOf(a)), occt_curve(CurveOf(b))};
}

void BM_IntersectCurves_Zor(benchmark::State& state) {
  const int spans = static_cast<int>(state.range(0));
  const CurvePair pair = make_pair(spans);
  double d = 0;
  for (auto _ : state) {
    double ta = 0, tb = 0;
    IntersectCurves(CurveOf(pair.a), 0, spans, CurveOf(pair.b), 0, spans, &d, &ta, &tb);
    benchmark::DoNotOptimize(d);
  }
  state.counters["distance"] = d;
}
BENCHMARK(BM_IntersectCurves_Zor)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_IntersectCurves_Occt(benchmark::State& state) {
  const CurvePair pair = make_pair(static_cast<int>(state.range(0)));
  double d = 0;
  for (auto _ : state) {
    GeomAPI_ExtremaCurveCurve occt(pair.ra, pair.rb);
    d = occt.NbExtrema() > 0 ? occt.LowerDistance() : -1.0;
    benchmark::DoNotOptimize(d);
  }
  state.counters["distance"] = d;
}
BENCHMARK(BM_IntersectCurves_Occt)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

// Case 3 (milling between two lines) with a flat end mill over a 10 x
// 10-patch wavy B-spline floor: n stations, each resting the tool's face
// on the floor through the intersection of the cylinder about its axis
// with the floor, beside OpenCASCADE's GeomAPI_IntSS of the same cylinders
// and floor in one process. A third run is the whole worker (stations,
// rulings, floor hits, passes) at n stations.
#include <benchmark/benchmark.h>

#include <GeomAPI_IntSS.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour5x_fixture.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/ruling_hits5x.h"
#include "fiveaxis/surface_lines5x.h"
#include "fiveaxis/two_lines5x.h"
#include "model/eval_services.h"
#include "model/curve_length.h"
#include "model/entity_ops.h"
#include "occt_geometry.h"
#include "projection_fixture.h"
#include "wavy_sheet5x.h"

namespace {

using namespace zor::model::test;
using namespace zor::fiveaxis;
using namespace fiveaxis_bench;
constexpr double kRadius = 5;  // the cylinder about the axis: a flat end mill of diameter 10


struct Station {
  Point3d top, axis;  // a point on the axis above the floor, the unit axis
};

// n axes leaning across a winding path over the floor.
std::vector<Station> stations(int n) {
  std::vector<Station> out;
  for (int i = 0; i < n; ++i) {
    const double s = (i + 0.5) / n, x = 10 + 80 * s, y = 50 + 30 * std::sin(3 * M_PI * s);
    Point3d a{0.3 * std::cos(5 * s), -0.3 * std::sin(5 * s), 1};
    vec3_normalize(&a);
    out.push_back({{x + 40 * a.x, y + 40 * a.y, 40 * a.z}, a});
  }
  return out;
}

void BM_TwoLines5x_CylinderFloor_Zor(benchmark::State& state) {
  reset_model();
  zor::model::ToleranceScope scope(kTolerance);
  Obj3D* floor = wavy_sheet();
  const std::vector<Station> all = stations(int(state.range(0)));
  int found = 0;
  for (auto _ : state) {
    RulingHits5x hits(SurfaceOf(floor));
    found = 0;
    for (const Station& st : all) {
      const Point3d down{-st.axis.x, -st.axis.y, -st.axis.z};
      Point3d Q, H;
      if (hits.line_hit(st.top, down, 100, Q) && hits.cylinder_top(st.top, down, 100, kRadius, Q, H)) ++found;
      benchmark::DoNotOptimize(H);
    }
  }
  state.counters["found"] = found;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  reset_model();
}

void BM_TwoLines5x_CylinderFloor_OcctIntSS(benchmark::State& state) {
  reset_model();
  const Handle(Geom_BSplineSurface) floor =
      occt_surface(SurfaceOf(wavy_sheet()));
  const std::vector<Station> all = stations(int(state.range(0)));
  int found = 0;
  for (auto _ : state) {
    found = 0;
    for (const Station& st : all) {
      const gp_Ax3 axis(gp_Pnt(st.top.x, st.top.y, st.top.z), gp_Dir(st.axis.x, st.axis.y, st.axis.z));
      Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(axis, kRadius);
      GeomAPI_IntSS inter(cylinder, floor, kTolerance);
      if (inter.IsDone() && inter.NbLines() > 0) ++found;
    }
  }
  state.counters["found"] = found;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  reset_model();
}

void BM_TwoLines5x_Worker(benchmark::State& state) {
  reset_model();
  zor::model::ToleranceScope scope(kTolerance);
  TwoLinesInput5x in;
  in.floor = wavy_sheet();
  std::vector<Point3d> k1, k2;
  for (int i = 0; i <= 12; ++i) {
    const double s = i / 12.0, x = 10 + 80 * s, y = 50 + 30 * std::sin(3 * M_PI * s);
    k1.push_back({x + 8, y, 45});
    k2.push_back({x, y, 15});
  }
  in.line1 = test::make_guide(k1);
  in.line2 = test::make_guide(k2);
  TwoLinesParams5x p;
  p.diameter = 10, p.corner_radius = 0, p.side_allowance = 0.2;
  // The step that gives the lines about n stations (the chords add a few).
  p.step = std::max(CurveLength(in.line1), CurveLength(in.line2)) / double(state.range(0));
  int result = -1;
  const int count = int(two_lines_stations(in, p.step, &result).size());
  int points = 0;
  for (auto _ : state) {
    test::PointList list;
    if (two_lines_5x_points(in, p, &list.head) != kDone5x) state.SkipWithError("two lines failed");
    points = int(list.all(4).size());
  }
  state.counters["stations"] = count;
  state.counters["points"] = points;
  reset_model();
}

}  // namespace

BENCHMARK(BM_TwoLines5x_CylinderFloor_Zor)->RangeMultiplier(10)->Range(10, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoLines5x_CylinderFloor_OcctIntSS)->RangeMultiplier(10)->Range(10, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoLines5x_Worker)->RangeMultiplier(10)->Range(10, 1000)->Unit(benchmark::kMillisecond);

// The skeleton chains of the engraving core (cells, axis tracing within the
// 2D tolerance, tips) beside Boost.Polygon's segment Voronoi diagram of
// the same segments (integer-scaled) with its inner edges sampled at the
// same tolerance: a random star polygon and a plate of small outlines (as
// a text's letters give), 10^2 to 10^5 segments. Then the V-carve
// emission with the overlap test and the left-out segments (mode 2) of the
// chains the pass writer makes along a star, per tenfold of segments.
#include <benchmark/benchmark.h>

#include <boost/polygon/polygon.hpp>
#include <boost/polygon/voronoi.hpp>
#include <cmath>
#include <random>
#include <vector>

#include "contour/clone.h"
#include "engraving_shapes.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_pass_emitters.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/skeleton_engraving.h"
#include "lib2d/settings2d.h"
#include "passes/path_accumulator.h"

namespace {

using namespace engraving_shapes;

constexpr double kTol = 0.01;

BCnt* Contours(const std::vector<Outline>& outlines) {
  BuildOutlines(outlines);
  return zor2d::TakeBCntBuilderList();
}

void BM_SkeletonChains(benchmark::State& state) {
  const auto outlines = Shape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  set_Zor_epsilon_2d(kTol);
  BCnt* contours = Contours(outlines);
  long points = 0;
  for (auto _ : state) {
    BCnt* chains = nullptr;
    zor2d::BuildSkeletonChains(contours, &chains, 0);
    state.PauseTiming();
    points = 0;
    for (BCnt* c = chains; c; c = c->next) points += CountElements(c->first);
    FreeBCntList(&chains);
    state.ResumeTiming();
  }
  state.counters["points"] = static_cast<double>(points);
  FreeBCntList(&contours);
}

using VD = boost::polygon::voronoi_diagram<double>;
using IPoint = boost::polygon::point_data<int>;
using ISegment = boost::polygon::segment_data<int>;

// Points of the parabola between the point site p and the segment (a, b)
// from e0 to e1 (both on it), within tolerance tol of the curve.
void SampleParabola(const IPoint& p, const ISegment& s, double x0, double y0, double x1, double y1, double tol,
                    std::vector<double>* out) {
  const double ax = boost::polygon::x(boost::polygon::low(s)), ay = boost::polygon::y(boost::polygon::low(s));
  const double bx = boost::polygon::x(boost::polygon::high(s)), by = boost::polygon::y(boost::polygon::high(s));
  const double L = std::hypot(bx - ax, by - ay), ux = (bx - ax) / L, uy = (by - ay) / L;
  const double pu = (p.x() - ax) * ux + (p.y() - ay) * uy, pv = -(p.x() - ax) * uy + (p.y() - ay) * ux;
  auto at = [&](double u, double* x, double* y) {
    const double v = ((u - pu) * (u - pu) + pv * pv) / (2 * pv);
    *x = ax + u * ux - v * uy, *y = ay + u * uy + v * ux;
  };
  const double u0 = (x0 - ax) * ux + (y0 - ay) * uy, u1 = (x1 - ax) * ux + (y1 - ay) * uy;
  std::vector<std::pair<double, double>> stack{{u0, u1}};
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    stack.pop_back();
    double xa, ya, xb, yb, xm, ym;
    at(a, &xa, &ya), at(b, &xb, &yb), at((a + b) / 2, &xm, &ym);
    const double cx = xb - xa, cy = yb - ya, c = std::hypot(cx, cy);
    const double dev = c > 0 ? std::fabs(cx * (ym - ya) - cy * (xm - xa)) / c : 0;
    if (dev > tol && std::fabs(b - a) > 1e-6) {
      stack.push_back({(a + b) / 2, b});
      stack.push_back({a, (a + b) / 2});
      continue;
    }
    out->push_back(xb), out->push_back(yb);
  }
}

void BM_BoostVoronoiSampled(benchmark::State& state) {
  const auto outlines = Shape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::vector<ISegment> segments = ScaledSegments(outlines);
  const double tol = kTol * 1000;
  long points = 0;
  for (auto _ : state) {
    VD vd;
    boost::polygon::construct_voronoi(segments.begin(), segments.end(), &vd);
    std::vector<double> out;
    for (const auto& e : vd.edges()) {
      if (!e.is_primary() || !e.is_finite() || &e > e.twin()) continue;
      // Inside: the edge runs on the left of a segment whose cell it bounds
      // (the outlines go counter-clockwise round the material).
      const auto* cell = e.cell()->contains_segment() ? e.cell() : e.twin()->cell();
      if (!cell->contains_segment()) continue;
      const ISegment& s = segments[cell->source_index()];
      const double sx = boost::polygon::x(boost::polygon::low(s)), sy = boost::polygon::y(boost::polygon::low(s));
      const double dx = boost::polygon::x(boost::polygon::high(s)) - sx;
      const double dy = boost::polygon::y(boost::polygon::high(s)) - sy;
      const double vx = e.vertex0()->x(), vy = e.vertex0()->y();
      if (dx * (vy - sy) - dy * (vx - sx) < 0) continue;
      out.push_back(vx), out.push_back(vy);
      if (e.is_curved()) {
        const auto* pc = e.cell()->contains_point() ? e.cell() : e.twin()->cell();
        const auto* sc = e.cell()->contains_segment() ? e.cell() : e.twin()->cell();
        const ISegment& ps = segments[pc->source_index()];
        const IPoint p = pc->source_category() == boost::polygon::SOURCE_CATEGORY_SEGMENT_START_POINT
                             ? boost::polygon::low(ps)
                             : boost::polygon::high(ps);
        SampleParabola(p, segments[sc->source_index()], vx, vy, e.vertex1()->x(), e.vertex1()->y(), tol, &out);
      } else {
        out.push_back(e.vertex1()->x()), out.push_back(e.vertex1()->y());
      }
    }
    points = static_cast<long>(out.size() / 2);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["points"] = static_cast<double>(points);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int kind = 0; kind < 2; ++kind)
    for (int n : {100, 1000, 10000, 100000}) b->Args({kind, n});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SkeletonChains)->Apply(Sizes);
BENCHMARK(BM_BoostVoronoiSampled)->Apply(Sizes);

// The V-carve chains of a star of n segments at pass radius 5 with a cone
// cutter, emitted in mode 2 (copies of the chains each time: the emitter
// joins them and sets their kinds).
void BM_VCarveEmission(benchmark::State& state) {
  set_Zor_epsilon_2d(kTol);
  zor2d::Freza5Record& k = zor2d::Engraving3dModuleVariables().cutter;
  k.Diametr = 20, k.Radius = 0, k.Konus = 45, k.Min_diametr = 0, k.Length = 20;
  zor2d::SetPassToolGeometry(0, 10, 0, 100, 0);
  zor2d::DerivePassToolGeometry();
  BCnt* contours = Contours(Star(static_cast<int>(state.range(0))));
  zor2d::SetContourMillParams(5, 0, 10, 0, 0, 0);
  zor2d::SetMillCoreBaseReach();
  zor2d::bcnt_builder().head = contours;
  zor2d::BuildMillCoreCells(0);
  zor2d::DetachBCntBuilder();
  zor2d::BeginPassLayer();
  zor2d::WriteVCarvePasses(contours, nullptr);
  BCnt* chains = zor2d::TakeBCntBuilderList();
  zor2d::bcnt_builder().head = contours;
  int levels = 0;
  for (BCnt* c = contours; c; c = c->next) levels += CountElements(c->first);
  long moves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BCnt* copy = nullptr;
    CloneBCntList(chains, &copy);
    BCnt* path = nullptr;
    PathPointsBegin(&path);
    state.ResumeTiming();
    zor2d::WriteVCarveContours(copy, 2, levels);
    state.PauseTiming();
    moves = CountElements(path->first);
    PathPointsFree(&path);
    FreeBCntList(&copy);
    state.ResumeTiming();
  }
  state.counters["moves"] = static_cast<double>(moves);
  // The time per written move: the star's V-carve output grows faster than
  // its segments, so this tells the emitter's own growth from the output's.
  state.counters["per_move"] = benchmark::Counter(static_cast<double>(moves) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  FreeBCntList(&chains);
  zor2d::FreeMillCoreCells();
  zor2d::FreeBCntBuilder();
}
BENCHMARK(BM_VCarveEmission)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

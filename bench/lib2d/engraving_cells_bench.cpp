// The engraving core's distance cells beside Boost.Polygon's segment
// Voronoi diagram of the same segments (integer-scaled): a random star
// polygon and a plate of many small outlines (as a text's letters give),
// 10^2 to 10^5 segments. The cells are capped at a pass radius of 10 (a
// cone cutter's reach; the plate's gaps are narrower) or 1000 (the whole
// medial axis of the star, every site's reach spanning the shape).
#include <benchmark/benchmark.h>

#include <boost/polygon/polygon.hpp>
#include <boost/polygon/voronoi.hpp>
#include <cmath>
#include <random>
#include <vector>

#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/settings2d.h"

namespace {

struct P2 {
  double x, y;
};
using Outline = std::vector<P2>;

constexpr double kPi = 3.141592653589793;

// A star polygon of n vertices, counter-clockwise, radius about 1000.
std::vector<Outline> Star(int n) {
  std::mt19937 g(7);
  std::uniform_real_distribution<double> r(700, 1000);
  Outline o;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n, d = r(g);
    o.push_back({d * std::cos(a), d * std::sin(a)});
  }
  return {o};
}

// A plate with small clockwise hexagonal holes on a grid: n segments in all.
std::vector<Outline> Plate(int n) {
  const int holes = std::max(1, (n - 4) / 6), side = static_cast<int>(std::ceil(std::sqrt(holes)));
  const double pitch = 10, w = side * pitch + pitch;
  std::vector<Outline> out{{{0, 0}, {w, 0}, {w, w}, {0, w}}};
  for (int k = 0; k < holes; ++k) {
    const double cx = pitch + (k % side) * pitch, cy = pitch + (k / side) * pitch;
    Outline h;
    for (int i = 0; i < 6; ++i) h.push_back({cx + 3 * std::cos(-kPi * i / 3), cy + 3 * std::sin(-kPi * i / 3)});
    out.push_back(h);
  }
  return out;
}

std::vector<Outline> Shape(int kind, int n) { return kind == 0 ? Star(n) : Plate(n); }

void BuildContours(const std::vector<Outline>& outlines, std::vector<int8_t>* matrix) {
  zor2d::FreeBCntBuilder();
  for (const Outline& o : outlines) {
    zor2d::BCntBuilderNewContour();
    for (const P2& p : o) zor2d::BCntBuilderAddLine(p.x, p.y);
    zor2d::BCntBuilderAddLine(o[0].x, o[0].y);
  }
  const int n = static_cast<int>(outlines.size());
  matrix->assign(static_cast<size_t>(n) * n, 1);
  zor2d::MillCore& m = zor2d::mill_core();
  m.linkMatrix = n > 1 ? matrix->data() : nullptr;
  m.contourCount = n;
}

void FreeContours() {
  zor2d::FreeMillCoreCells();
  zor2d::FreeBuilderSegmentList();
  zor2d::FreeBuilderPointList();
  zor2d::FreeBCntBuilder();
  zor2d::mill_core().linkMatrix = nullptr;
}

void BM_EngravingCells(benchmark::State& state) {
  const auto outlines = Shape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  set_Zor_epsilon_2d(0.01);
  std::vector<int8_t> matrix;
  for (auto _ : state) {
    state.PauseTiming();
    BuildContours(outlines, &matrix);
    zor2d::SetContourMillParams(static_cast<double>(state.range(2)), 0, 10, 0, 0, 0);
    zor2d::SetMillCoreBaseReach();
    state.ResumeTiming();
    benchmark::DoNotOptimize(zor2d::BuildMillCoreCells(0));
    state.PauseTiming();
    FreeContours();
    state.ResumeTiming();
  }
}

void BM_BoostVoronoi(benchmark::State& state) {
  using boost::polygon::point_data;
  using boost::polygon::segment_data;
  const auto outlines = Shape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<segment_data<int>> segments;
  auto scaled = [](const P2& p) {
    return point_data<int>(static_cast<int>(std::lround(p.x * 1000)), static_cast<int>(std::lround(p.y * 1000)));
  };
  for (const Outline& o : outlines)
    for (size_t i = 0; i < o.size(); ++i) segments.emplace_back(scaled(o[i]), scaled(o[(i + 1) % o.size()]));
  for (auto _ : state) {
    boost::polygon::voronoi_diagram<double> vd;
    boost::polygon::construct_voronoi(segments.begin(), segments.end(), &vd);
    benchmark::DoNotOptimize(vd.num_cells());
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int radius : {10, 1000})
    for (int kind = 0; kind < 2; ++kind)
      for (int n : {100, 1000, 10000, 100000}) b->Args({kind, n, radius});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EngravingCells)->Apply(Sizes);
BENCHMARK(BM_BoostVoronoi)->Apply(Sizes);

}  // namespace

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

#include "engraving_shapes.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/settings2d.h"

namespace {

using namespace engraving_shapes;

void BuildContours(const std::vector<Outline>& outlines, std::vector<int8_t>* matrix) {
  BuildOutlines(outlines);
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
  const auto outlines = Shape(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto segments = ScaledSegments(outlines);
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

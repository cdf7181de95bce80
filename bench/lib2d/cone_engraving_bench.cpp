// The cone engraving (the ball groove over the region's axis) of a star
// region of 10^3 and 10^4 elements: type 0 (rings at their tip heights)
// and type 2 (every ring point's depth from the corner chains' quads). The
// counter pairs/search shows the chain-quad search's cost per ring point:
// flat when the search, which goes on from where the last one stopped,
// does not grow with the region; side by side the skeleton chains of the
// same region, the anchor the groove's own axis is built from.
#include <benchmark/benchmark.h>

#include "contour/clone.h"
#include "engraving_shapes.h"
#include "lib2d/machining/ball_groove_engraving.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/pass_module_setup.h"
#include "lib2d/machining/skeleton_engraving.h"
#include "lib2d/settings2d.h"
#include "passes/path_accumulator.h"

namespace {

using namespace engraving_shapes;

void Setup() {
  set_Zor_epsilon_2d(0.01);
  zor2d::Freza5Record& k = zor2d::Engraving3dModuleVariables().cutter;
  k = zor2d::Freza5Record{};
  k.Diametr = 6, k.Radius = 3, k.Length = 20, k.Length_max = 3;
  // Rings 50 apart over a half-width of about 700: some fifteen rings.
  zor2d::SetContourMillPassParams(0, 0, 0, 50, 0, 0, 0, 1);
  zor2d::SetContourMillParams(3, 0, 1, 0, 1, 0);
  zor2d::SetCornerEngraveParams(0.5, 2, 20, 0, 0.6, 0);
}

void BM_ConeEngraving(benchmark::State& state) {
  Setup();
  BuildOutlines(Star(static_cast<int>(state.range(0))));
  BCnt* region = zor2d::TakeBCntBuilderList();
  zor2d::PassModules2DScope modules;
  long points = 0;
  for (auto _ : state) {
    BCnt* contours = nullptr;
    CloneBCntList(region, &contours);
    BCnt* out = nullptr;
    zor2d::EngraveBallContours(1, 0, 0, static_cast<int>(state.range(1)), &contours, &out);
    state.PauseTiming();
    points = 0;
    for (const BCntElement* e = out ? out->first : nullptr; e; e = e->next) ++points;
    PathPointsFree(&out);
    zor2d::FreeMillCoreContours();
    state.ResumeTiming();
  }
  state.counters["moves"] = static_cast<double>(points);
  state.counters["pairs/search"] = zor2d::ChainQuadPairsPerSearch();
  FreeBCntList(&region);
}
BENCHMARK(BM_ConeEngraving)->Args({1000, 0})->Args({10000, 0})->Args({1000, 2})->Args({10000, 2})
    ->Unit(benchmark::kMillisecond);

void BM_SkeletonChainsAnchor(benchmark::State& state) {
  Setup();
  BuildOutlines(Star(static_cast<int>(state.range(0))));
  BCnt* region = zor2d::TakeBCntBuilderList();
  for (auto _ : state) {
    BCnt* chains = nullptr;
    zor2d::BuildSkeletonChains(region, &chains, 0);
    FreeBCntList(&chains);
  }
  FreeBCntList(&region);
}
BENCHMARK(BM_SkeletonChainsAnchor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

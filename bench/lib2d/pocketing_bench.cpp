// Offset and zigzag pocketing of the 2D mode over an outline with 1, 10
// and 100 round islands, region by region as the pocketing command runs
// them: the offsets of the contours and the pass module of each strategy.
#include <benchmark/benchmark.h>

#include <cmath>

#include "contour/records.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "contour/offset.h"
#include "lib2d/machining/contour_list_services.h"
#include "lib2d/machining/pass_module_setup.h"
#include "passes/pass_module_a.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "pocket_work.h"

namespace {

using namespace zor2d;

void rectangle(BCnt** cursor, double w, double h) {
  BCntElement* e = nullptr;
  BCntElement* first = nullptr;
  const double pts[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
  for (const auto& p : pts) {
    AddBCntElement(&e, 0, first ? 1 : 0, 0, p[0], p[1], 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = e;
  }
  AddBCnt(cursor, 0, first, e, 1);
}

void circle(BCnt** cursor, double cx, double cy, double r) {
  BCntElement* e = nullptr;
  BCntElement* first = nullptr;
  AddBCntElement(&e, 0, 0, 0, cx + r, cy, 0, 0, 0, 0, 0, 0, 0, 0);
  first = e;
  AddBCntElement(&e, 0, 2, 1, cx - r, cy, 0, cx, cy, r, 0, 0, 0, 0);
  AddBCntElement(&e, 0, 2, 1, cx + r, cy, 0, cx, cy, r, 0, 0, 0, 0);
  AddBCnt(cursor, 0, first, e, 1);
}

// The fixture (200 x 120, an island of radius 20 in the middle) for one
// island; a grid of 40 x 40 cells with an island of radius 10 each else.
BCnt* pocket(int islands) {
  BCnt* list = nullptr;
  BCnt* cursor = nullptr;
  if (islands == 1) {
    rectangle(&cursor, 200, 120);
    list = cursor;
    circle(&cursor, 100, 60, 20);
    return list;
  }
  const int cols = islands == 10 ? 5 : 10, rows = islands / cols;
  rectangle(&cursor, cols * 40.0, rows * 40.0);
  list = cursor;
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) circle(&cursor, 20 + 40 * i, 20 + 40 * j, 10);
  return list;
}

void BM_Pocketing(benchmark::State& state) {
  const int strategy = static_cast<int>(state.range(0)), islands = static_cast<int>(state.range(1));
  PassModules2DScope modules;
  EngineToleranceScope tolerances(0.0001, 0.01);
  size_t moves = 0;
  for (auto _ : state) {
    PocketWork w;
    w.main = pocket(islands);
    w.whole = 1;
    w.firstDistance = 5, w.step = 5, w.passCount = 25;
    if (strategy == 0) {
      SetOffsetParams(5, 5, 1, w.passCount, 178, 0);
      PassModuleBInit(1, 2, 1, 10, 0, 10, 1, 5, 0, 0, 0, 0, 0, 10);
    } else {
      SetOffsetParams(5, 5, 1, 0, 178, 0);
      PassModuleAInit(1 + 4 + 16 + 32, 2, 1, 10, 0, 10, 1, 180, 0, 0, 0, 0, 5, 0, 10);
    }
    int depth = 0;
    BCntRegion* regions = nullptr;
    BuildBCntRegions(&w.main, &depth, &regions);
    OrientRegions(1, regions);
    FlattenRegions(&regions, &w.main);
    BCnt* path = nullptr;
    const int r = strategy == 0 ? RunPocketOffset(w, &w.main, &path) : RunPocketZigzag(w, &w.main, &path);
    if (r != kPocketPath) state.SkipWithError("the pocket was not machined");
    moves = 0;
    for (const BCntElement* e = path ? path->first : nullptr; e; e = e->next) ++moves;
    PathPointsFree(&path);
  }
  state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(BM_Pocketing)
    ->ArgNames({"zigzag", "islands"})
    ->Args({0, 1})
    ->Args({0, 10})
    ->Args({0, 100})
    ->Args({1, 1})
    ->Args({1, 10})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace

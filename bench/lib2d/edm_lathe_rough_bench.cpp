// The lathe roughing of a profile of 10^3 elements at 10^4 levels, and the
// two-axis wire EDM passes of a contour of 10^4 elements with 10 passes and
// its work file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "contour/chain_edit.h"
#include "contour/tolerances.h"
#include "lib2d/machining/edm_passes.h"
#include "lib2d/machining/lathe_rough_passes.h"

namespace {

// Times two machining calculations on generated wavy shapes: roughing passes between a shaft
// profile and its stock, and wire EDM passes round a closed contour followed by writing their path
// file. Chain supplies both open chains of the lathe run, and WavyContour the closed contour of
// the EDM run. Inputs are rebuilt on every pass inside the timed loop, so building them, counting
// the moves and freeing the lists are part of the reported time.
BCntElement* Chain(int n, double (*y)(int), bool stock) {
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  auto add = [&](double px, double py) {
    AddBCntElement(&last, 0, first ? 1 : 0, 0, px, py, 0, 0, 0, 0, 0, 0, 0, 0);
    // AddBCntElement moves last on to the new element, so the head of the chain has to be caught
    // at the first call.
    if (!first) first = last;
  };
  // The stock is an open box that starts and ends on the profile's own end points, so the two
  // chains together enclose the material to remove. Its top at 30 must stay above the largest
  // radius.
  if (stock) {
    add(0, y(0));
    add(0, 30);
    add(n, 30);
    add(n, y(n));
    return first;
  }
  for (int i = 0; i <= n; ++i) add(i, y(i));
  return first;
}

// The radius stays between 17 and 23.3. The extra 0.3 at odd positions makes a sawtooth, so the
// profile keeps rising and falling from one element to the next.
double ShaftRadius(int i) { return 20 + 3 * std::sin(i * 0.05) + (i % 2 ? 0.3 : 0.0); }

void BM_LatheRoughPasses(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  size_t moves = 0;
  for (auto _ : state) {
    BCntElement* result = nullptr;
    zor2d::LatheRoughInput in;
    in.part = Chain(n, ShaftRadius, false);
    in.stock = Chain(n, ShaftRadius, true);
    // The second argument is the number of levels: 10000 of them give a depth of 0.00133 each.
    in.depth = 13.3 / static_cast<double>(state.range(1));
    in.allowance = 0.2, in.overrun = 1, in.direction = 2;
    // The start point lies outside the stock, which begins at x = 0 and ends at y = 30.
    in.startX = -5, in.startY = 40;
    in.result = &result;
    if (zor2d::LatheRoughPasses(in) != 0) state.SkipWithError("roughing failed");
    moves = static_cast<size_t>(CountElements(result));
    FreeBCntElements(&result);
  }
  state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(BM_LatheRoughPasses)->Args({1000, 10000})->Unit(benchmark::kMillisecond);

BCnt* WavyContour(int n) {
  BCnt* head = nullptr;
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  for (int i = 0; i <= n; ++i) {
    // The remainder brings the last point back to angle 0, so it equals the first exactly and the
    // contour closes without a rounding gap.
    const double a = -2 * M_PI * (i % n) / n;  // clockwise
    // The radius runs through 40 waves between 98 and 102; with 10000 elements each wave has 250
    // of them.
    const double r = 100 + 2 * std::sin(a * 40);
    AddBCntElement(&last, 0, i ? 1 : 0, 0, r * std::cos(a), r * std::sin(a), 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = last;
  }
  AddBCnt(&head, 0, first, last, 1);
  UpdateBCnt(head);
  return head;
}

void BM_EdmPassesAndFile(benchmark::State& state) {
  EngineToleranceScope tolerances(0.001, 0.001);
  const std::string file = (std::filesystem::temp_directory_path() / "zor_edm_bench_path.tmp").string();
  size_t moves = 0;
  for (auto _ : state) {
    BCnt* part = WavyContour(static_cast<int>(state.range(0)));
    zor2d::EdmContext ctx;
    zor2d::EdmRequest req;
    req.e1 = 0.1, req.numEq = 9, req.en = 0.1, req.R = 1, req.LR = 2, req.alphaIn = 45;
    // The point (150, 0) is outside the contour, which reaches no farther than 102 from its
    // centre.
    req.alphaOut = 45, req.p1[0] = 150, req.p1[1] = 0, req.mode = zor2d::kEdmRadialArc;
    req.bridge = 5;
    BCnt* path = nullptr;
    int warning = 0;
    // The file is written only when the passes succeeded. SkipWithError does not leave the loop
    // body, so the lists are still freed below after a failure.
    if (zor2d::Edm2AxisPath(ctx, part, nullptr, nullptr, 0, req, &path, &warning) != 0)
      state.SkipWithError("passes failed");
    else if (zor2d::WriteEdmPathFileTo(file.c_str(), ctx, path, 0.25, 0, 2.5) != 0)
      state.SkipWithError("file failed");
    // The path may still be null after a failure, hence the test before its first element is read.
    moves = path ? static_cast<size_t>(CountElements(path->first)) : 0;
    FreeBCntList(&path);
    FreeBCntList(&part);
  }
  std::filesystem::remove(file);
  state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(BM_EdmPassesAndFile)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

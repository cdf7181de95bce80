// Offset pocketing of a rectangle with a round island, 100 to 800 wide:
// how nesting, entries and linking of the loops grow with their number.
// The loops are offset once; every round pockets fresh copies of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "contour/engine.h"
#include "passes/pass_module_a.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

BCnt* Head(BCntElement* first) {
  MeasureElements(first);
  BCnt* h = nullptr;
  AddBCnt(&h, 0, first, nullptr, 0);
  UpdateBCnt(h);
  return h;
}

BCnt* Rect(double w, double h) {
  const double pts[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* first = cur;
  for (int i = 1; i < 5; ++i)
    AddBCntElement(&cur, i, 1, 0, pts[i][0], pts[i][1], 0, 0, 0, 0, 0, 0, 0, 0);
  return Head(first);
}

// A clockwise circle of two half arcs: an island.
BCnt* Island(double cx, double cy, double r) {
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, cx + r, cy, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* first = cur;
  AddBCntElement(&cur, 1, 2, -1, cx - r, cy, 0, cx, cy, r, 0, 0, 0, 0);
  AddBCntElement(&cur, 2, 2, -1, cx + r, cy, 0, cx, cy, r, 0, 0, 0, 0);
  return Head(first);
}

// Offsets `clearance` (taken over) into layers of tool radius R and `step`
// until it is empty, once, and times pass module B on fresh copies of the
// contours and the layers in every round.
void PocketRounds(benchmark::State& state, BCnt* clearance, double R, double step) {
  BCnt* source = nullptr;
  BCnt* loops = nullptr;
  CloneBCntList(clearance, &source);
  if (OffsetContoursAlt(0, 1e-6, 1, 0, 1000, R, step, kPi - 0.001, 0.0, &source, &loops) != 0)
    state.SkipWithError("offset failed");
  FreeBCntList(&source);
  int moves = 0, made = 0;
  for (BCnt* c = loops; c; c = c->next) ++made;
  for (auto _ : state) {
    state.PauseTiming();
    BCnt* cl = nullptr;
    BCnt* lp = nullptr;
    BCnt* path = nullptr;
    CloneBCntList(clearance, &cl);
    CloneBCntList(loops, &lp);
    PassModuleBInit(1, 0, 1, 2 * R, 0.0, 4 * R, 0, step, 0, 0, 0, 0, 0.0, 0.0);
    state.ResumeTiming();
    if (PassModuleBRun(cl, lp, &path) != kPassBDone) state.SkipWithError("pocketing failed");
    state.PauseTiming();
    moves = 0;
    if (path)
      for (const BCntElement* e = path->first; e; e = e->next) ++moves;
    PathPointsFree(&path);
    FreeBCntList(&cl);
    FreeBCntList(&lp);
    state.ResumeTiming();
  }
  state.counters["loops"] = made;
  state.counters["moves"] = moves;
  PassModuleBSetCleanUp(1);
  FreeBCntList(&loops);
  FreeBCntList(&clearance);
}

// Argument 0: width; argument 1: 1 with the clean-up of the material the
// layers leave, 0 without; argument 2: step in tenths of a millimetre (the
// tool diameter is 6: 0.4 D, 0.67 D and 0.8 D).
void BM_PocketWithIsland(benchmark::State& state) {
  const double w = static_cast<double>(state.range(0)), h = w / 2, R = 3;
  const double step = static_cast<double>(state.range(2)) / 10;
  PassModuleBSetCleanUp(static_cast<int>(state.range(1)));
  BCnt* clearance = Rect(w, h);
  clearance->next = Island(w / 2, h / 2, h / 6);
  PocketRounds(state, clearance, R, step);
}

// A closed polyline through `pts` (the first point repeated at the end).
BCnt* Polyline(const std::vector<std::pair<double, double>>& pts) {
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  int id = 0;
  for (const auto& [x, y] : pts) {
    AddBCntElement(&cur, id++, first ? 1 : 0, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = cur;
  }
  AddBCntElement(&cur, id, 1, 0, first->x, first->y, 0, 0, 0, 0, 0, 0, 0, 0);
  return Head(first);
}

// The rectangle 200 x 120 about the origin with corners of radius 20, its
// vertices spaced evenly along it, and a clockwise round island of radius
// 20 about (20, 0): n vertices in all, shared by their lengths.
BCnt* RoundedPocket(int n) {
  const double w = 200, h = 120, r = 20, arc = kPi / 2 * r;
  const double outer = 2 * (w - 2 * r) + 2 * (h - 2 * r) + 4 * arc, island = 2 * kPi * r;
  const int no = static_cast<int>(std::lround(n * outer / (outer + island))), ni = n - no;
  const double side[4] = {w - 2 * r, h - 2 * r, w - 2 * r, h - 2 * r};
  const double sx[4] = {-w / 2 + r, w / 2, w / 2 - r, -w / 2}, sy[4] = {-h / 2, -h / 2 + r, h / 2, h / 2 - r};
  const double ax[4] = {1, 0, -1, 0}, ay[4] = {0, 1, 0, -1};
  const double cx[4] = {w / 2 - r, w / 2 - r, -w / 2 + r, -w / 2 + r};
  const double cy[4] = {-h / 2 + r, h / 2 - r, h / 2 - r, -h / 2 + r};
  std::vector<std::pair<double, double>> pts;
  for (int k = 0; k < 4; ++k) {
    const int ns = std::max(1, static_cast<int>(std::lround(side[k] / outer * no)));
    const int na = std::max(1, static_cast<int>(std::lround(arc / outer * no)));
    for (int i = 0; i < ns; ++i)
      pts.emplace_back(sx[k] + ax[k] * side[k] * i / ns, sy[k] + ay[k] * side[k] * i / ns);
    for (int i = 0; i < na; ++i) {
      const double a = kPi / 2 * (k - 1 + static_cast<double>(i) / na);
      pts.emplace_back(cx[k] + r * std::cos(a), cy[k] + r * std::sin(a));
    }
  }
  BCnt* pocket = Polyline(pts);
  pts.clear();
  for (int i = 0; i < ni; ++i) {
    const double a = -2 * kPi * i / ni;
    pts.emplace_back(20 + r * std::cos(a), r * std::sin(a));
  }
  pocket->next = Polyline(pts);
  return pocket;
}

// Argument 0: n; argument 1: 1 with the clean-up, 0 without. Tool 6, step
// 2.4, layers until the pocket is empty, offset once; pass module B runs
// on copies of them.
void BM_RoundedPocketModuleB(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double R = 3, step = 2.4;
  PassModuleBSetCleanUp(static_cast<int>(state.range(1)));
  PocketRounds(state, RoundedPocket(n), R, step);
}

}  // namespace

BENCHMARK(BM_RoundedPocketModuleB)
    ->ArgsProduct({{1000, 3000, 10000}, {0, 1}})
    ->ArgNames({"n", "cleanup"})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PocketWithIsland)
    ->ArgsProduct({{100, 200, 400}, {0, 1}, {24, 40, 48}})
    ->ArgNames({"width", "cleanup", "step_01mm"})
    ->Unit(benchmark::kMillisecond);
// Zigzag pocketing of a 100 x 50 rectangle with three round islands, tool
// D 6, step 2, by the plain (arg 1) and the contour-linked (arg 0) hatch
// generator. The pocket contours are offset once; the module works on
// copies of its own, so every round runs on the same lists.
namespace {

void BM_ZigzagPocket(benchmark::State& state) {
  const double R = 3, step = 2;
  const bool plain = state.range(0) != 0;
  BCnt* limit = Rect(100, 50);
  BCnt* islands[3] = {Island(25, 25, 6), Island(50, 25, 6), Island(75, 25, 6)};
  limit->next = islands[0];
  islands[0]->next = islands[1];
  islands[1]->next = islands[2];
  BCnt* source = nullptr;
  BCnt* pocket = nullptr;
  CloneBCntList(limit, &source);
  if (OffsetContoursAlt(0, 1e-6, 1, 0, 0, R, R, kPi - 0.001, 0.0, &source, &pocket) != 0)
    state.SkipWithError("offset failed");
  FreeBCntList(&source);
  SetPathPointFilter(0, 0.0);
  int points = 0;
  for (auto _ : state) {
    BCnt* path = nullptr;
    PassModuleAInit(plain ? 16 : 0, 2, 1, 2 * R, 0.0, 4 * R, 0, 0.0, 0, 0, 0, 0, step, 0.0,
                    2 * R);
    if (PassModuleARun(limit, pocket, nullptr, &path) != kPassADone)
      state.SkipWithError("pocketing failed");
    state.PauseTiming();
    points = 0;
    if (path)
      for (const BCntElement* e = path->first; e; e = e->next) ++points;
    PathPointsFree(&path);
    state.ResumeTiming();
  }
  state.counters["points"] = points;
  FreeBCntList(&pocket);
  FreeBCntList(&limit);
}

}  // namespace

BENCHMARK(BM_ZigzagPocket)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

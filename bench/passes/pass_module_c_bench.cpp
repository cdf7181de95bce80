// Leads and the path for 200 small squares spread over a 1000 x 1000
// sheet: every lead is tested against all other squares, so the run grows
// with the square of their number.
#include <benchmark/benchmark.h>

#include "contour/engine.h"
#include "passes/pass_module_c.h"
#include "passes/pass_module_c_cut.h"
#include "passes/path_accumulator.h"

namespace {

BCnt* Square(double x, double y, double size) {
  const double pts[5][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, pts[0][0], pts[0][1], 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* first = cur;
  for (int i = 1; i < 5; ++i)
    AddBCntElement(&cur, i, 1, 0, pts[i][0], pts[i][1], 0, 0, 0, 0, 0, 0, 0, 0);
  MeasureElements(first);
  BCnt* h = nullptr;
  AddBCnt(&h, 1, first, nullptr, 0);  // role 1: cut, leads on the right (outside)
  UpdateBCnt(h);
  return h;
}

// 200 squares of 20 on a 20 x 10 grid over the sheet.
BCnt* Sheet() {
  BCnt* list = nullptr;
  BCnt** end = &list;
  for (int i = 0; i < 200; ++i) {
    *end = Square(10 + (i % 20) * 50.0, 10 + (i / 20) * 100.0, 20);
    end = &(*end)->next;
  }
  return list;
}

// The moves of a path and the run's warnings as counters; frees the path.
void CountAndFree(benchmark::State& state, BCnt** path) {
  int moves = 0;
  for (const BCntElement* e = *path ? (*path)->first : nullptr; e; e = e->next) ++moves;
  state.counters["moves"] = moves;
  state.counters["warnings"] = GetPassModuleCState().warnings;
  PathPointsFree(path);
}

void BM_PassModuleCRun200Squares(benchmark::State& state) {
  SetEngineTolerances(1e-6, 1e-5);
  PassCSetParams(0.0, 2, 0.0, 0.0, 0, nullptr, 0, 2 | 4, 5, 5, 5, 5, 5, 5, 45, 3, 90, 3, 90,
                 1.0, 0, 2, 2);
  BCnt* sheet = Sheet();
  for (auto _ : state) {
    BCnt* path = nullptr;
    int st = PassModuleCRun(sheet, 0, 1, nullptr, nullptr, &path);
    if (st) state.SkipWithError("run failed");
    benchmark::DoNotOptimize(path);
    CountAndFree(state, &path);
  }
  FreeBCntList(&sheet);
}
BENCHMARK(BM_PassModuleCRun200Squares)->Unit(benchmark::kMillisecond);

// The whole cutting operation on the same 200 parts: kerf offset, lead
// sides, cut order in rows, leads and the path.
void BM_PassModuleCCut200Parts(benchmark::State& state) {
  BCnt* sheet = Sheet();
  ModuleCCutParams p;
  p.shift = 0.5;
  p.cutFlags = 2;
  p.oder = 3;
  p.nestMode = 1;
  p.appRetKinds = 2 | 4;
  p.lengthAppNorm = p.lengthRetNorm = p.lengthAppTang = p.lengthRetTang = 5;
  p.minRetreat = 1;
  for (auto _ : state) {
    BCnt* path = nullptr;
    int st = PassModuleCCut(sheet, p, &path);
    if (st) state.SkipWithError("cut failed");
    CountAndFree(state, &path);
  }
  FreeBCntList(&sheet);
}
BENCHMARK(BM_PassModuleCCut200Parts)->Unit(benchmark::kMillisecond);

}  // namespace

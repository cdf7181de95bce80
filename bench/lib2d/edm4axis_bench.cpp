// A four-axis wire EDM run between two wavy closed contours of 10^3 and
// 10^4 elements each: correspondence by length proportion, three offset
// passes 0.1 apart and the work file. The time should grow no faster than
// n log n.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "contour/chain_edit.h"
#include "contour/tolerances.h"
#include "edm4axis.h"

namespace {

// A closed star-like polygon of n vertices about (0, 0), counter-clockwise.
BCnt* Wavy(int n, double r, double wave, int lobes, double phase) {
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  for (int i = 0; i <= n; ++i) {
    const double t = 2 * 3.14159265358979323846 * (i % n) / n;
    const double q = r + wave * std::sin(lobes * t + phase);
    AddBCntElement(&last, 0, first ? 1 : 0, 0, q * std::cos(t), q * std::sin(t), 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = last;
  }
  BCnt* head = nullptr;
  AddBCnt(&head, 0, first, last, 1);
  UpdateBCnt(head);
  return head;
}

void BM_Edm4AxisOffsetPasses(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string file = (std::filesystem::temp_directory_path() / "edm4axis_bench.tmp").string();
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetEngineTolerances(1e-5, 1e-3);
    BCnt* a = Wavy(n, 20, 0.5, 7, 0);
    BCnt* b = Wavy(n + n / 3, 15, 0.3, 5, 1);
    zor2d::Edm4Run run;
    run.S[0] = run.E[0] = 0.5, run.S[1] = run.E[1] = 0.2;
    run.alternation = 1;
    zor2d::Edm4Values v;
    v.z2 = 20, v.R = 0.3, v.LR = 0.3, v.alfa = v.exitAngle = 30;
    const double ref1[2] = {20, 0}, ref2[2] = {15, 0};
    state.ResumeTiming();
    int r = zor2d::Edm4AxisSyncPairs(run, a, b, nullptr, ref1, ref2);
    if (!r) r = zor2d::Edm4AxisGenerate(run, a, b, nullptr, v, 0.125, 2, 0.1, 1, 178, 0, file.c_str());
    state.PauseTiming();
    if (r) state.SkipWithError("the four-axis run failed");
    bytes = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
    FreeBCntList(&a), FreeBCntList(&b);
    state.ResumeTiming();
  }
  std::filesystem::remove(file);
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetComplexityN(n);
}
BENCHMARK(BM_Edm4AxisOffsetPasses)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

}  // namespace

// A script loop of one million passes with arithmetic and a host call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "zsl/zsl.h"

namespace {

int64_t g_sum = 0;

// Adds up in 64 bits, since one run of the script sums 1 to 1000000, giving 500000500000, far
// beyond what an int32_t holds.
int fn_accumulate(void** a) {
  g_sum += *static_cast<int32_t*>(a[0]);
  *static_cast<int32_t*>(a[1]) += 1;
  return 1;
}

const ZslCallEntry kRows[] = {{"ACCUMULATE", "vivi", fn_accumulate}};

void BM_LoopWithHostCall(benchmark::State& state) {
  char dir[] = "/tmp/zslbenchXXXXXX";
  mkdtemp(dir);
  const std::string path = std::string(dir) + "/loop.zsl";
  // The stream is a temporary, so it is flushed and closed when this statement ends, before
  // DoMacro opens the path.
  std::ofstream(path) << "S = 0.0\nN# = 0\nFOR I# = 1 TO 1000000\nS = S + I# * 0.5 - (I# % 7) / 2.0\n"
                         "CALL ACCUMULATE(I#, N#)\nNEXT\nPRINT S; N#\n";
  for (auto _ : state) {
    g_sum = 0;
    ZSL_ClearCallTable();
    ZSL_AddCallTable(kRows, 1);
    DoMacro(path.c_str());
    benchmark::DoNotOptimize(g_sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  // The script goes first because rmdir removes only an empty directory.
  std::remove(path.c_str());
  rmdir(dir);
}

BENCHMARK(BM_LoopWithHostCall)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

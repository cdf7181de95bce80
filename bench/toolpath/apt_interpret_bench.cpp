// Interpreting an APT program of 10^5 GOTO lines with arcs and feed changes
// into drawn runs, from loading its text to the last run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "toolpath/program_lines.h"

namespace {

std::string make_program(int gotos) {
  std::string text = "PARTNO BENCH\nFROM/0,0,50\nRAPID\nGOTO/0,0,5\nFEDRAT/500\n";
  char line[128];
  double x = 0.0;
  for (int n = 0; n < gotos; ++n) {
    x += 1.0;
    std::snprintf(line, sizeof line, "GOTO/%.4f,%.4f,%.4f\n", x, (n % 7) * 0.5, -(n % 3) * 0.1);
    text += line;
    if (n % 50 == 49) {
      // A half circle up and on, then a feed change.
      std::snprintf(line, sizeof line, "ARCSLP/XY,CLW,%.4f,%.4f,%.4f,%.4f,%.4f,5.0000\n", x + 10.0,
                    (n % 7) * 0.5, -(n % 3) * 0.1, x + 5.0, (n % 7) * 0.5);
      text += line;
      x += 10.0;
      text += n % 100 == 99 ? "FEDRAT/250\n" : "FEDRAT/800\n";
    }
  }
  return text + "FINI\n";
}

void BM_InterpretAptProgram(benchmark::State& state) {
  const std::string text = make_program(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zor::toolpath::AptProgram program;
    zor::toolpath::LoadProgramText(program, text, zor::toolpath::ProgramKind::Apt);
    if (zor::toolpath::InterpretUpTo(program, nullptr) != 1) state.SkipWithError("interpretation failed");
    zor::toolpath::ComputeProgramStats(program);
    benchmark::DoNotOptimize(program.stats.time);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InterpretAptProgram)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// Postprocessing an APT file of 10^5 GOTO statements with the sample script.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "post/post.h"

namespace {

// Swallows each message it is handed and returns 1, so no message text is printed from inside the
// timed loop.
int quiet(const char*, int, va_list) { return 1; }

// Writes the input once, before timing starts, so an iteration covers only the Post call. The
// process id in the directory name keeps simultaneous runs apart.
void BM_Post100kGotos(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("post_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string apt = (dir / "big.apt").string(), nc = (dir / "big.nc").string();
  {
    std::FILE* f = std::fopen(apt.c_str(), "wb");
    std::fputs("PARTNO/ BENCH\nTOOLNO/ 1\nSPINDL/ 3000, CLW\nFEDRAT/ 500\n", f);
    // For i = 1234 this writes x 23.400, y 0.500, z -1.200: rows of 1000 points, with depth
    // cycling through seven values.
    for (int i = 0; i < 100000; ++i)
      std::fprintf(f, "GOTO/ %.3f, %.3f, %.3f\n", (i % 1000) * 0.1, (i / 1000) * 0.5, -1.0 - (i % 7) * 0.1);
    std::fputs("FINI\n", f);
    std::fclose(f);
  }
  SetOutMessProc(quiet);
  for (auto _ : state) {
    if (Post(apt.c_str(), nc.c_str(), SAMPLE_PSS) != kPostDone) state.SkipWithError("Post failed");
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Post100kGotos)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

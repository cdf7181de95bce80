// AptApproximate over an APT file of 10^5 GOTO points on circles.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "uvpost/apt_rewrite.h"

namespace {

std::string write_input() {
  // The process id in the name keeps runs going on at the same time from overwriting each other's
  // input.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("apt_bench_" + std::to_string(::getpid()) + ".apt")).string();
  std::FILE* f = std::fopen(path.c_str(), "w");
  // 100 circles of 1000 points each, at rising heights: long arc runs.
  for (int c = 0; c < 100; ++c)
    for (int i = 0; i < 1000; ++i) {
      // At i = 250 the angle is a quarter turn, giving the point (0, 40). The last point, i = 999,
      // stops one step short of the start, and the next circle begins at (40, 0) with z lower by
      // 0.5, down to -49.5.
      const double a = 2 * 3.14159265358979323846 * i / 1000;
      std::fprintf(f, "GOTO/%.6f,%.6f,%.3f\n", 40 * std::cos(a), 40 * std::sin(a), -0.5 * c);
    }
  std::fclose(f);
  return path;
}

void BM_AptApproximate(benchmark::State& state) {
  const std::string in = write_input(), out = in + ".out";
  for (auto _ : state) uvpost::AptApproximate(in.c_str(), out.c_str(), static_cast<int>(state.range(0)), 0.01, 0.1, 1000);
  state.SetLabel(state.range(0) == 0 ? "circular XY" : "linear");
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}
BENCHMARK(BM_AptApproximate)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

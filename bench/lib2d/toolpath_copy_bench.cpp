// The toolpath copier against a plain copy of the same file line by line
// (the same run, the same files), from 10^4 to 10^5 points; and the strip
// nesting of 1000 outlines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib2d/machining/sheet_layout.h"
#include "lib2d/machining/toolpath_copier.h"
#include "lib2d/transform2d.h"
#include "platform/crt_random.h"

namespace {

namespace fs = std::filesystem;

// A folder of the benchmark's own with a milling toolpath of n points.
struct Files {
  fs::path dir = fs::temp_directory_path() / "zor_toolpath_copy_bench";
  std::string source;
  explicit Files(int n) {
    fs::create_directories(dir);
    fs::current_path(dir);
    source = (dir / ("src." + std::to_string(n))).string();
    std::ofstream out(source, std::ios::binary);
    out << "C" << std::string(39, ' ') << "\r\n  6.0000000e+00   1.0000000e+00   2.0000000e+01 3\r\n";
    char line[96];
    for (int i = 0; i < n; ++i) {
      std::snprintf(line, sizeof line, "0\r\n%15.7e %15.7e %15.7e %d\r\n", i * 0.01, (i % 100) * 0.5, 0.0, 1);
      out << line;
    }
  }
  ~Files() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir, ec);
  }
};

void BM_CopyTransformed(benchmark::State& state) {
  Files f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zor2d::CreateCopyOutput();
    zor2d::OpenCopyInput(f.source.c_str());
    set_transform_move(10, 5);
    zor2d::ToolpathCopier().copy_state = zor2d::kCopySingle;
    benchmark::DoNotOptimize(zor2d::CopyToolpathTransformed());
    zor2d::FinishToolpathCopy(true);
  }
  set_transform_none();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The anchor: the same file copied line by line, nothing parsed.
void BM_PlainLineCopy(benchmark::State& state) {
  Files f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::FILE* in = std::fopen(f.source.c_str(), "rb");
    std::FILE* out = std::fopen("path.tmp", "wb");
    char line[132];
    while (std::fgets(line, sizeof line, in)) std::fputs(line, out);
    std::fclose(in);
    std::fclose(out);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NestOutlines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  plat::crt_srand(11);
  std::vector<zor2d::NestRect> rects;
  for (int i = 0; i < n; ++i) rects.push_back({5.0 + plat::crt_rand() % 60, 5.0 + plat::crt_rand() % 60});
  std::vector<zor2d::NestPlacement> placed(rects.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(zor2d::Raskroy(2, 5, 1500, n, rects.data(), placed.data()));
}

BENCHMARK(BM_CopyTransformed)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLineCopy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestOutlines)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

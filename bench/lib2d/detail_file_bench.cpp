// Reading and writing large detail files: the reader's lookups run from
// cursors, so a file written in table order reads in linear time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lib2d/alloc2d.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"

namespace {

// Times the reading and the writing of a detail file made only of line elements. bench_file builds
// the drawing, writes it to the temporary folder and returns its path, so each run prepares its
// file before the timed loop and deletes it afterwards. The read run loads the file into the same
// detail on every pass, while the write run loads it once and then writes over that file.
std::string bench_file(int elements) {
  static std::string path;
  path = (std::filesystem::temp_directory_path() / ("zor2d_bench_" + std::to_string(elements) + ".det")).string();
  Detail* d = create_detail("bench");
  new_detail(d);
  for (int i = 0; i < elements; ++i) {
    DetailPoint* a = create_point(i, i % 7);
    DetailPoint* b = create_point(i + 1, (i + 1) % 7);
    new_element(kElemLine, nullptr, a, b);
  }
  write_detail(d, path.c_str());
  delete_detail(d);
  free2d(d);
  // The detail has just been freed, so the current-detail pointer must not go on naming it.
  set_current_detail(nullptr);
  return path;
}

void BM_ReadDetail(benchmark::State& state) {
  const std::string path = bench_file(static_cast<int>(state.range(0)));
  Detail* d = create_detail("");
  for (auto _ : state) {
    if (!read_detail(d, path.c_str(), 0)) state.SkipWithError("read failed");
  }
  set_current_detail(d);
  delete_detail(d);
  free2d(d);
  // One item is one line element, so the reported rates of the two sizes compare directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadDetail)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WriteDetail(benchmark::State& state) {
  const std::string path = bench_file(static_cast<int>(state.range(0)));
  Detail* d = create_detail("");
  read_detail(d, path.c_str(), 0);
  for (auto _ : state) write_detail(d, path.c_str());
  set_current_detail(d);
  delete_detail(d);
  free2d(d);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove(path);
  // Writing over an existing file can leave a .bak beside it. Removing a file that is not there is
  // no error, so this needs no check.
  std::filesystem::path bak(path);
  std::filesystem::remove(bak.replace_extension(".bak"));
}
BENCHMARK(BM_WriteDetail)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

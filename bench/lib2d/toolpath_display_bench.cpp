// Drawing a text toolpath of 100000 moves into a 1600 × 1200 raster, with
// the tool outlines off (the confirmation's drawing) and on (the dynamic
// display without step delays).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "lib2d/alloc2d.h"
#include "lib2d/detail.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/view2d.h"
#include "model/levels.h"
#include "platform/gdi.h"
#include "base/shell_state.h"

namespace {

// Writes a synthetic toolpath to a temporary file and times DrawToolpathFile on it, drawing into a
// memory bitmap handed to the view. The path snakes over rows of 500 points: i = 1234 gives x =
// 468 and y near 10. The file is written once before the loop and removed at the end.
std::string write_toolpath(int moves) {
  const std::string path = (std::filesystem::temp_directory_path() / "zor2d_bench_toolpath.1").string();
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "C%39s\n6 0 20 1\n", "");
  // The bound is inclusive because n moves need n + 1 points.
  for (int i = 0; i <= moves; ++i) {
    const double x = (i % 500) * 2.0, y = (i / 500) * 5.0 + std::sin(i * 0.1);
    // The last field is 2 at every 50th point, which includes each row's first, so the jump back
    // from x = 998 to 0 carries a 2.
    std::fprintf(f, "0\n%.4f %.4f 0 %d\n", x, y, i % 50 == 0 ? 2 : 1);
  }
  std::fclose(f);
  return path;
}

void BM_DrawToolpath(benchmark::State& state) {
  InitLevel();
  zor::shell::set_mode(2);
  Detail* d = create_detail("bench");
  new_detail(d);
  const std::string path = write_toolpath(static_cast<int>(state.range(0)));
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 1600, 1200);
  HGDIOBJ old = SelectObject(dc, bm);
  View2D& v = view2d();
  v.own_context = 0;
  v.handed_over = dc;
  SetPixelRect2D(0, 0, 1600, 1200);
  InitView2D();
  SetWorldWindow2D(-10, -10, 1020, 1020);
  zor2d::ToolpathDisplayOptions& o = zor2d::toolpath_display_options();
  o.step_wait = 0;
  o.show_trace = 0;
  // The second benchmark argument picks the display mode. This setting is global, so it is put
  // back to 0 after the loop.
  zor2d::DynamicDisplay() = state.range(1) ? 1 : 0;
  for (auto _ : state) {
    int status = 0, tool = 0;
    if (zor2d::DrawToolpathFile(path.c_str(), 1, &status, &tool) != 1) state.SkipWithError("not drawn");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  zor2d::DynamicDisplay() = 0;
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  reset_view2d();
  delete_detail(d);
  free2d(d);
  set_current_detail(nullptr);
  std::remove(path.c_str());
}
BENCHMARK(BM_DrawToolpath)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

// The screen's frame rate: a 1600 × 1200 graphic window holding the full
// redraw of the 10000-element detail of the 2D redraw benchmark, composed
// with its main window and shown through SDL (its off-screen driver), side
// by side with that redraw alone and with the composition and showing
// alone. Frames per second are the "fps" counter; "fps_one_core" counts
// the processor time of every thread of the process (the redraw, the
// composition and the showing), so that a loaded machine does not hide
// what one core gives.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>

#include "base/shell_state.h"
#include "lib2d/alloc2d.h"
#include "lib2d/detail.h"
#include "lib2d/view2d.h"
#include "model/levels.h"
#include "platform/gdi.h"
#include "../redraw_detail.h"
#include "platform/screen.h"
#include "platform/window.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1200;


// Frames per second of processor time of the whole process.
struct ProcessClock {
  std::clock_t start = std::clock();
  double fps(benchmark::State& state) const {
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    return seconds > 0 ? state.iterations() / seconds : 0;
  }
};

LRESULT plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// The screen with a main window whose client area is the graphic window,
// the detail drawn into it.
struct Scene {
  HWND main = nullptr, graphic = nullptr;
  HDC dc = nullptr;
  Detail* detail = nullptr;
  bool open = false;

  explicit Scene(int elements) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    plat::screen::set_look(true);
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain;
    wc.lpszClassName = "BenchMain";
    RegisterClassA(&wc);
    wc.lpszClassName = "BenchGraphic";
    RegisterClassA(&wc);
    main = CreateWindowExA(0, "BenchMain", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    graphic = CreateWindowExA(0, "BenchGraphic", "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, main, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    open = plat::screen::open(main);
    InitLevel();
    zor::shell::set_mode(2);
    detail = create_detail("bench");
    new_detail(detail);
    zorbench::fill_redraw_detail(elements);
    dc = GetDC(graphic);
    View2D& v = view2d();
    v.own_context = 0;
    v.handed_over = dc;
    SetPixelRect2D(0, 0, kWidth, kHeight);
    InitView2D();
    SetWorldWindow2D(-10, -10, 1020, 1020);
  }
  ~Scene() {
    reset_view2d();
    delete_detail(detail);
    free2d(detail);
    set_current_detail(nullptr);
    ReleaseDC(graphic, dc);
    plat::screen::close();
    DestroyWindow(main);
  }
  // Waits until the screen shows what was drawn.
  bool show() { return plat::screen::wait_shown(plat::screen::changed(), 5000); }
};

void BM_RedrawAlone(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  ProcessClock cpu;
  for (auto _ : state)
    if (!RedrawDetail()) state.SkipWithError("redraw did nothing");
  state.counters["fps_one_core"] = cpu.fps(state);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawAlone)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComposeAndShow(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  if (!s.open) return state.SkipWithError("no screen (SDL's off-screen driver) could be opened");
  RedrawDetail();
  ProcessClock cpu;
  for (auto _ : state)
    if (!s.show()) state.SkipWithError("the screen did not show the picture");
  state.counters["fps_one_core"] = cpu.fps(state);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeAndShow)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedrawComposeAndShow(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  if (!s.open) return state.SkipWithError("no screen (SDL's off-screen driver) could be opened");
  ProcessClock cpu;
  for (auto _ : state) {
    if (!RedrawDetail()) state.SkipWithError("redraw did nothing");
    if (!s.show()) state.SkipWithError("the screen did not show the picture");
  }
  state.counters["fps_one_core"] = cpu.fps(state);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawComposeAndShow)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

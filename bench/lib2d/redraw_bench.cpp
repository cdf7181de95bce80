// A full redraw of a detail of 10000 elements (lines, arcs, splines) into
// a 1600 × 1200 raster.
#include <benchmark/benchmark.h>

#include <cmath>

#include "lib2d/alloc2d.h"
#include "lib2d/detail.h"
#include "lib2d/view2d.h"
#include "model/levels.h"
#include "platform/gdi.h"
#include "../redraw_detail.h"
#include "base/shell_state.h"

namespace {


// Times RedrawDetail on one detail that is built once, outside the loop. The view draws into a
// memory DC with a 1600 by 1200 bitmap, so no window is involved. The DC and pixel rectangle are
// given to the view before InitView2D.
void BM_RedrawDetail(benchmark::State& state) {
  InitLevel();
  zor::shell::set_mode(2);
  Detail* d = create_detail("bench");
  new_detail(d);
  zorbench::fill_redraw_detail(static_cast<int>(state.range(0)));
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 1600, 1200);
  HGDIOBJ old = SelectObject(dc, bm);
  View2D& v = view2d();
  v.own_context = 0;
  v.handed_over = dc;
  SetPixelRect2D(0, 0, 1600, 1200);
  InitView2D();
  SetWorldWindow2D(-10, -10, 1020, 1020);
  for (auto _ : state) {
    if (!RedrawDetail()) state.SkipWithError("redraw did nothing");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
  // into a DC.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  reset_view2d();
  delete_detail(d);
  free2d(d);
  set_current_detail(nullptr);
}
BENCHMARK(BM_RedrawDetail)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

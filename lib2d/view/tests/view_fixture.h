#pragma once
// A detail test that draws into a memory bitmap handed over to the view
// (the print path's own-context flag 0), with a chosen pixel size.
#include <vector>

#include "../../model/tests/detail_fixture.h"
#include "lib2d/draw2d.h"
#include "lib2d/view2d.h"
#include "platform/gdi.h"

class ViewTest : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    reset_view2d();
    redraw_hooks2d() = RedrawHooks2D{};
    redraw_hooks2d().pending_redraws = [] { return pending_; };
    pending_ = 0;
    SetWideColourMode2D(0);
    SetLineStyle2D(0);
    SetDrawColor2D(0);
  }
  void TearDown() override {
    release_canvas();
    redraw_hooks2d() = RedrawHooks2D{};
    reset_view2d();
    DetailTest::TearDown();
  }

  // A black bitmap of w × h pixels as the view's context; the world window
  // (x0, y0, width, height) fitted to it.
  void canvas(int w, int h, double x0, double y0, double width, double height) {
    release_canvas();
    dc_ = CreateCompatibleDC(nullptr);
    bm_ = CreateCompatibleBitmap(dc_, w, h);
    old_ = SelectObject(dc_, bm_);
    View2D& v = view2d();
    v.own_context = 0;
    v.handed_over = dc_;
    SetPixelRect2D(0, 0, w, h);
    InitView2D();
    SetWorldWindow2D(x0, y0, width, height);
  }
  void release_canvas() {
    if (!dc_) return;
    SelectObject(dc_, old_);
    DeleteObject(bm_);
    DeleteDC(dc_);
    dc_ = nullptr;
  }
  plat::gdi::Image image() const { return plat::gdi::bitmap_image(bm_); }

  // Segments the calls draw (recorded as a path instead of drawn).
  template <class F>
  int segments_drawn(F&& draw) {
    BeginPath(dc_);
    draw();
    EndPath(dc_);
    int n = GetPath(dc_, nullptr, nullptr, 0);
    if (n <= 0) return 0;
    std::vector<POINT> pts(static_cast<size_t>(n));
    std::vector<BYTE> types(static_cast<size_t>(n));
    GetPath(dc_, pts.data(), types.data(), n);
    int lines = 0;
    for (BYTE t : types) lines += t == PT_LINETO ? 1 : (t == PT_BEZIERTO ? 1 : 0);
    return lines;
  }

  static inline int pending_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

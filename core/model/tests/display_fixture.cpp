/*
 * Gives each display test a fresh model and a window with its device context, pens and fitted
 * view, and takes them down afterwards. Opening a window closes the earlier one first, so a test
 * may change size at any time. The builders at the end supply entities to draw.
 */
#include "display_fixture.h"

#include <cstdlib>
#include <vector>

#include "platform/window.h"
#include "base/shell_state.h"

namespace zor::model::test {

void DisplayTest::SetUp() {
  reset_model();
  gks_reset_for_tests();
  reset_views_for_tests();
  reset_pick_for_tests();
  open_window(200, 200);
}

void DisplayTest::TearDown() {
  reset_model();
  close_window();
  gks_reset_for_tests();
  reset_views_for_tests();
  reset_pick_for_tests();
}

void DisplayTest::open_window(int width, int height) {
  close_window();
  window_ = CreateWindowExA(0, "STATIC", "", WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  zor::shell::set_graphic_window(window_);
  zor::shell::set_graphic_size(width, height);
  SethDC(GetDC(window_));
  gks_init_pens();
  FitViewToWindow();
  ZorDrawBackground();
}

void DisplayTest::close_window() {
  if (!window_) return;
  gks_free_pens();
  // The context must be released before SethDC forgets it and before its window is destroyed.
  ReleaseDC(window_, GethDC());
  SethDC(nullptr);
  zor::shell::set_graphic_window(nullptr);
  DestroyWindow(window_);
  window_ = nullptr;
}

Obj3D* make_grid_surface(int nu, int nv, int np, double size, double z) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->u_range = s->v_range = 1;
  s->pts_per_vline = np;
  s->pts_per_uline = np;
  s->vline_count = nu;
  s->uline_count = nv;
  // One block holds the nu lines along x, then the nv lines along y. np must be at least 2, since
  // the steps divide by np − 1.
  s->display = static_cast<Point3d*>(std::calloc(static_cast<size_t>(nu + nv) * np, sizeof(Point3d)));
  Point3d* p = s->display;
  for (int k = 0; k < nu; ++k)
    for (int i = 0; i < np; ++i) *p++ = Point3d{size * i / (np - 1), nu > 1 ? size * k / (nu - 1) : 0, z};
  for (int k = 0; k < nv; ++k)
    for (int i = 0; i < np; ++i) *p++ = Point3d{nv > 1 ? size * k / (nv - 1) : 0, size * i / (np - 1), z};
  return e;
}

Obj3D* make_spline(std::initializer_list<Point3d> control) {
  Obj3D* e = make_polyline(control);
  // The points stay as they are and are now read as control points.
  Obj3D_SetType(e, kTypeSpline);
  return e;
}

}  // namespace zor::model::test

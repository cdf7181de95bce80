#pragma once
// A graphic window of a given size with the drawing layer ready on it
// (pens made, size taken, view table at load), over a fresh model.
#include <gtest/gtest.h>

#include "model/gdi_layer.h"
#include "model/screen_image.h"
#include "model/views.h"
#include "model_fixture.h"
#include "platform/gdi.h"

namespace zor::model::test {

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces the graphic window by one of width × height pixels.
  void open_window(int width, int height);
  void close_window();
  plat::gdi::Image picture() const { return plat::gdi::window_image(window_); }
  HWND window_ = nullptr;
};

// A 200 × 200 window showing [0, 200]² of the XY view, so the device point
// (x, y) lies over the view point (x, 200 − y).
class PickWindowTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    open_window(200, 200);
    SetView(0);
    gks_set_window(0, 200, 0, 200);
  }
  static void draw(std::initializer_list<Obj3D*> entities) {
    for (Obj3D* e : entities) ASSERT_EQ(zor_display_entity(e), 1);
  }
};

// A surface entity whose display lines are nu lines of np points (first
// family, along x) and nv lines of np points (second family, along y) over
// [0, size]², at height z.
Obj3D* make_grid_surface(int nu, int nv, int np, double size, double z = 0);
// A spline of the given control points (3k + 1).
Obj3D* make_spline(std::initializer_list<Point3d> control);

}  // namespace zor::model::test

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

// A surface entity whose display lines are nu lines of np points (first
// family, along x) and nv lines of np points (second family, along y) over
// [0, size]², at height z.
Obj3D* make_grid_surface(int nu, int nv, int np, double size, double z = 0);
// A spline of the given control points (3k + 1).
Obj3D* make_spline(std::initializer_list<Point3d> control);

}  // namespace zor::model::test

/*
 * Draws one entity of each of four kinds in a 160 by 120 window and compares the result with a
 * kept PNG. The picture goes through a file first, so the test covers both the drawing and the
 * writing and reading of PNG.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "display_fixture.h"

namespace zor::model::test {
namespace {

namespace fs = std::filesystem;

using PictureTest = DisplayTest;

// A small model in the arbitrary view, drawn on the gradient background,
// written as PNG and compared pixel for pixel with the picture kept beside
// the tests (ZOR_UPDATE_GOLDEN=1 writes it anew).
TEST_F(PictureTest, SmallModelMatchesTheKeptPicture) {
  open_window(160, 120);
  // The pens are freed before the colour scheme changes and made anew after it, so none from the
  // former scheme is used for drawing.
  gks_free_pens();
  gks_set_color_scheme(2);
  gks_reinit_pens();
  view_default();
  Obj3D* line = make_polyline({{-20, -20, 0}, {60, 10, 40}});
  Obj3D_SetType(line, kTypeLine);
  line->colour = 3;
  Obj3D* spline = make_spline({{0, 0, 0}, {20, 60, 10}, {60, -20, 20}, {80, 40, 30}});
  spline->colour = 10;
  Obj3D* surface = make_grid_surface(4, 4, 5, 60, -10);
  surface->colour = 6;
  Obj3D* point = Obj3D_CreatePoint(70, 0, 0);
  point->colour = 12;
  // Must come before AutoScale, so that the entities are already visible when the view is fitted.
  for (Obj3D* e : {line, spline, surface, point}) e->state |= kStateVisible;
  SetView(3);
  AutoScale();
  const fs::path golden = fs::path(ZOR_DISPLAY_GOLDEN_DIR) / "small_model.png";
  const fs::path out = fs::path(::testing::TempDir()) / "zor_small_model.png";
  std::string error;
  ASSERT_TRUE(plat::gdi::write_window_png(window_, out, &error)) << error;
  if (const char* update = std::getenv("ZOR_UPDATE_GOLDEN"); update && *update == '1') {
    ASSERT_TRUE(plat::gdi::write_window_png(window_, golden, &error)) << error;
  }
  plat::gdi::Image written, kept;
  ASSERT_TRUE(plat::gdi::read_png(out, written, &error)) << error;
  ASSERT_TRUE(plat::gdi::read_png(golden, kept, &error)) << error;
  // What was read back must equal the window's own pixels, which separates a fault in the PNG
  // round trip from a change in the drawing.
  EXPECT_EQ(written, picture());
  ASSERT_EQ(written.width, kept.width);
  ASSERT_EQ(written.height, kept.height);
  int differing = 0;
  // Counts unequal pixels, with no tolerance. The sizes were asserted equal above, so one index
  // fits both.
  for (size_t i = 0; i < kept.pixels.size(); ++i) differing += kept.pixels[i] != written.pixels[i];
  EXPECT_EQ(differing, 0) << "see " << out;
}

}  // namespace
}  // namespace zor::model::test

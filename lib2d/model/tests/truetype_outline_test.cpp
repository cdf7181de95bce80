// The walk of TrueType glyph outlines into strokes: quadratic pieces
// become cubic ones, implied on-curve points lie midway between two
// off-curve ones, and a contour is closed by a line only when it ends
// farther than the 2D tolerance from its start.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_data.h"
#include "lib2d/settings2d.h"

namespace {

struct Piece {
  char kind;
  double x[4], y[4];
};
std::vector<Piece> gPieces;

struct OutlineWalkTest : ::testing::Test {
  TextStrokeOutput saved;
  double tolerance = 0;
  void SetUp() override {
    gPieces.clear();
    saved = text_stroke_output(kStrokeScreen);
    tolerance = get_Zor_epsilon_2d();
    TextStrokeOutput o;
    o.line = [](int, double x1, double y1, double x2, double y2) {
      gPieces.push_back({'l', {x1, x2}, {y1, y2}});
    };
    o.bezier = [](int, const double xs[4], const double ys[4]) {
      gPieces.push_back({'b', {xs[0], xs[1], xs[2], xs[3]}, {ys[0], ys[1], ys[2], ys[3]}});
    };
    set_text_stroke_output(kStrokeScreen, o);
  }
  void TearDown() override {
    set_text_stroke_output(kStrokeScreen, saved);
    set_Zor_epsilon_2d(tolerance);
  }
  // One contour of points (design units) with their on-curve flags,
  // walked unplaced (grid 1, unit vectors).
  std::string walk(std::vector<FT_Vector> points, std::vector<char> on) {
    std::vector<char> tags;
    for (char c : on) tags.push_back(c ? FT_CURVE_TAG_ON : FT_CURVE_TAG_CONIC);
    short end = static_cast<short>(points.size() - 1);
    FT_Outline outline{};
    outline.n_contours = 1;
    outline.n_points = static_cast<short>(points.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = &end;
    double x = 0, y = 0;
    const CharCall2D call{kStrokeScreen, "A", 0, 1, 0, 0, 1, &x, &y, 2, nullptr, nullptr};
    GlyphStrokes2D strokes(call, 1, nullptr, 0);
    walk_glyph_outline(&outline, strokes);
    std::string kinds;
    for (const Piece& p : gPieces) kinds += p.kind;
    return kinds;
  }
};

TEST_F(OutlineWalkTest, TwoOffCurvePointsGiveTwoCubicsMeetingMidway) {
  EXPECT_EQ(walk({{0, 0}, {90, 0}, {210, 120}, {210, 210}}, {1, 0, 0, 1}), "bbl");
  const Piece& a = gPieces[0];
  const Piece& b = gPieces[1];
  EXPECT_DOUBLE_EQ(a.x[3], 150);  // midway between (90, 0) and (210, 120)
  EXPECT_DOUBLE_EQ(a.y[3], 60);
  EXPECT_DOUBLE_EQ(b.x[0], 150);
  EXPECT_DOUBLE_EQ(b.y[0], 60);
  // P0 + 2/3 (Q - P0) and P2 + 2/3 (Q - P2).
  EXPECT_DOUBLE_EQ(a.x[1], 60);
  EXPECT_DOUBLE_EQ(a.y[1], 0);
  EXPECT_DOUBLE_EQ(a.x[2], 110);
  EXPECT_DOUBLE_EQ(a.y[2], 20);
  EXPECT_DOUBLE_EQ(b.x[3], 210);
  EXPECT_DOUBLE_EQ(b.y[3], 210);
}

TEST_F(OutlineWalkTest, AClosingLineOnlyBeyondTheTolerance) {
  set_Zor_epsilon_2d(2.5);
  struct Case {
    long gap;  // of each coordinate: the Manhattan gap is twice this
    const char* kinds;
  } cases[] = {{0, "lll"}, {1, "lll"}, {2, "llll"}};
  for (const Case& c : cases) {
    gPieces.clear();
    EXPECT_EQ(walk({{0, 0}, {100, 0}, {100, 100}, {c.gap, c.gap}}, {1, 1, 1, 1}), c.kinds) << c.gap;
  }
}

}  // namespace

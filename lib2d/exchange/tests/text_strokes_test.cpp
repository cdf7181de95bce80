// Texts along arcs, dimension texts with their deviations, and the path
// text and PostScript targets of the primitive output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "contour/records.h"
#include "lib2d/detail.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/exchange/path_text.h"
#include "lib2d/exchange/primitive_output.h"
#include "lib2d/exchange/spline_spans.h"

namespace {

constexpr double kPi = 3.141592653589793;

// What the test renderer saw of each character it drew.
struct Glyph {
  char c;
  double x, y, w[2], h[2];
};
std::vector<Glyph> gGlyphs;

// Draws each character as its baseline: a move to its start and a line
// along the width vector; the pen advances by that vector.
void BaselineRenderer(const Text2D*, const char* c, const double w[2], const double h[2], double* x, double* y,
                      int draw) {
  if (draw) {
    gGlyphs.push_back({*c, *x, *y, {w[0], w[1]}, {h[0], h[1]}});
    zor2d::PrimMoveTo(*x, *y);
    zor2d::PrimLineTo(*x + w[0], *y + w[1]);
  }
  *x += w[0];
  *y += w[1];
}

struct TextFixture : ::testing::Test {
  Text2D t{};
  std::string s;
  void SetUp() override {
    gGlyphs.clear();
    zor2d::SetTextStrokeRenderer(BaselineRenderer);
    t.kind = kKindText;
    t.layout = 1;
    t.height = 5;
    t.width = 4;
    t.arc_r = -1;
  }
  void TearDown() override {
    zor2d::SetPrimitiveOutput(zor2d::kPrimNone);
    zor2d::SetTextStrokeRenderer(nullptr);
    zor2d::FreePathText();
  }
  void Set(const char* text) {
    s = text;
    t.string = s.data();
  }
};

// A text along an arc: every character starts on the circle, its baseline
// turned by half its width over R from the tangent (so that it ends on the
// circle), and the next one starts the arc length of that width further on
// (clockwise for a positive width, counterclockwise for a negative one).
TEST_F(TextFixture, AlongAnArcEachCharacterIsAChordOfTheCircle) {
  struct Case {
    double width, start_angle, turn;  // turn: sign of the travel about the centre
  } cases[] = {{4, 120, -1}, {-4, 60, +1}};
  for (const Case& k : cases) {
    gGlyphs.clear();
    Set("ABC");
    t.layout = 2;
    t.width = k.width;
    t.arc_cx = 10, t.arc_cy = -5, t.arc_r = 50;
    const double a0 = k.start_angle * kPi / 180;
    t.x = t.arc_cx + 50 * std::cos(a0), t.y = t.arc_cy + 50 * std::sin(a0);
    t.alignment = 0;
    zor2d::SetPrimitiveOutput(zor2d::kPrimPathText);
    zor2d::OutputTextStrokes(&t);
    ASSERT_EQ(gGlyphs.size(), 3u);
    const double step = 4.0 / 50;
    for (size_t i = 0; i < gGlyphs.size(); ++i) {
      const Glyph& g = gGlyphs[i];
      const double r = std::hypot(g.x - t.arc_cx, g.y - t.arc_cy);
      EXPECT_NEAR(r, 50, 1e-9) << i;
      const double at = std::atan2(g.y - t.arc_cy, g.x - t.arc_cx);
      EXPECT_NEAR(at, a0 + k.turn * i * step, 1e-9) << i;
      // The baseline ends on the circle too, and the up vector is square to it.
      EXPECT_NEAR(std::hypot(g.x + g.w[0] - t.arc_cx, g.y + g.w[1] - t.arc_cy), 50, 1e-3) << i;
      EXPECT_NEAR(g.w[0] * g.h[0] + g.w[1] * g.h[1], 0, 1e-9) << i;
      EXPECT_NEAR(std::hypot(g.h[0], g.h[1]), 5, 1e-12) << i;
    }
  }
}

// The number, then its deviations from where the number ended: a pair of
// unequal deviations gives the lower one at half size on the baseline and
// the upper one at half size raised by half the height; a symmetric pair
// gives one full-size "plus-minus" text; no deviations give the number alone.
TEST_F(TextFixture, DimensionTextWithItsDeviations) {
  struct Case {
    double upper, lower;
    std::vector<std::string> parts;
    std::vector<double> heights, raise;
  } cases[] = {
      {0.2, -0.1, {"50", "-0.1", "+0.2"}, {5, 2.5, 2.5}, {0, 0, 2.5}},
      {0.3, -0.3, {"50", "\x81" "0.3"}, {5, 5}, {0, 0}},
      {0, 0, {"50"}, {5}, {0}},
  };
  for (const Case& k : cases) {
    gGlyphs.clear();
    Set("50");
    t.x = 3, t.y = 7;
    zor2d::SetPrimitiveOutput(zor2d::kPrimPathText);
    zor2d::OutputDimensionTextStrokes(&t, k.upper, k.lower);
    size_t g = 0;
    for (size_t p = 0; p < k.parts.size(); ++p) {
      const std::string& part = k.parts[p];
      ASSERT_LE(g + part.size(), gGlyphs.size()) << part;
      // Every part starts where the number ended (x 3 + 2 widths), raised or not.
      EXPECT_NEAR(gGlyphs[g].x, p == 0 ? 3 : 11, 1e-12) << part;
      EXPECT_NEAR(gGlyphs[g].y, 7 + k.raise[p], 1e-12) << part;
      for (char c : part) {
        EXPECT_EQ(gGlyphs[g].c, c) << part;
        EXPECT_NEAR(gGlyphs[g].h[1], k.heights[p], 1e-12) << part;
        ++g;
      }
    }
    EXPECT_EQ(g, gGlyphs.size());
  }
}

// Path text: a move, then each primitive as its line; the pen follows the
// end of each, never an arc's middle point.
TEST_F(TextFixture, PathTextTargetWritesOneLinePerPrimitive) {
  zor2d::SetPrimitiveOutput(zor2d::kPrimPathText);
  zor2d::PathTextBegin();
  zor2d::PrimMoveTo(1, 2);
  zor2d::PrimLineTo(3, 2);
  zor2d::PrimArcTo(4, 3, 3, 4);
  const double xs[4] = {3, 2, 1.5, 1}, ys[4] = {4, 4.5, 4, 3};
  zor2d::PrimBezierTo(xs, ys);
  zor2d::PrimEndPath();
  EXPECT_STREQ(zor2d::PathTextBuffer(),
               "zorva\r\nm 1 2\r\nl 3 2\r\na 4 3 3 4\r\nb 2 4.5 1.5 4 1 3\r\n");
  zor2d::SetPrimitiveOutput(zor2d::kPrimNone);
  zor2d::PrimLineTo(9, 9);  // target 0: the pen moves, nothing is written
  EXPECT_EQ(std::string(zor2d::PathTextBuffer()).find("9"), std::string::npos);
}

// PostScript: each stroke a new path in the text's colour, closed by a
// stroke when the next starts and at the end of the text; arcs as curves.
TEST_F(TextFixture, PostScriptTargetStrokesEachPathInTheTextColour) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  Set("AB");
  t.colour = 6;
  zor2d::SetPostScriptOutputStream(f);
  zor2d::SetPrimitiveOutput(zor2d::kPrimPostScript);
  zor2d::OutputTextStrokes(&t);
  zor2d::PrimMoveTo(0, 0);
  zor2d::PrimArcTo(10, 10, 20, 0);
  zor2d::PrimEndPath();
  zor2d::SetPrimitiveOutput(zor2d::kPrimNone);
  zor2d::SetPostScriptOutputStream(nullptr);
  std::rewind(f);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) out += buf;
  std::fclose(f);
  const std::string colour = "0.659 0.329 0 rgb\n";
  const std::string first = "n\n" + colour + "0.000000 0.000000 m\n4.000000 0.000000 l\n";
  EXPECT_EQ(out.substr(0, first.size()), first) << out;
  EXPECT_NE(out.find("s\nn\n" + colour + "4.000000 0.000000 m\n8.000000 0.000000 l\ns\n"), std::string::npos)
      << out;
  // The half circle of the arc: six curve lines of 30 degrees, ending at its end.
  size_t curves = 0;
  for (size_t p = out.find(" c\n"); p != std::string::npos; p = out.find(" c\n", p + 1)) ++curves;
  EXPECT_EQ(curves, 6u);
  EXPECT_NE(out.find("20.000000 0.000000 c\ns\n"), std::string::npos) << out;
}

// A spline from parameter 0.5 to 2.5 over four nodes gives three pieces:
// the second half of span 0, all of span 1, the first half of span 2.
TEST(SplineSpans, CutAtTheSplinesParameters) {
  SplineNode2D n[4] = {};
  for (int i = 0; i < 4; ++i) {
    n[i].x = 3 * i, n[i].y = 0;
    n[i].in_x = 3 * i - 1, n[i].out_x = 3 * i + 1;
    n[i].next = i < 3 ? &n[i + 1] : nullptr;
  }
  SplineData2D s{0.5, 2.5, 4, n};
  std::vector<std::vector<double>> pieces;
  zor2d::ForEachSplineSpan(
      s, [](const double xs[4], const double*, void* u) {
        static_cast<std::vector<std::vector<double>>*>(u)->push_back({xs[0], xs[1], xs[2], xs[3]});
      },
      &pieces);
  ASSERT_EQ(pieces.size(), 3u);
  // Evenly spaced control points: the straight line x = 3 (span + t).
  const double want[3][2] = {{1.5, 3}, {3, 6}, {6, 7.5}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(pieces[i][0], want[i][0], 1e-12) << i;
    EXPECT_NEAR(pieces[i][3], want[i][1], 1e-12) << i;
    EXPECT_NEAR(pieces[i][1], want[i][0] + (want[i][1] - want[i][0]) / 3, 1e-12) << i;
  }
}

// A text in a real face reaches the contour builder as one contour per
// outline: "O" gives its outer and its inner loop, each closed exactly on
// its start, within the glyph's box (one height high).
TEST(TextStrokesInAFont, LettersBecomeClosedMachiningContours) {
  Text2D t{};
  char o[] = "Oi";
  t.kind = kKindText;
  t.layout = 1;
  t.font = get_font("DejaVu Sans", 1);
  t.height = 10;
  t.width = 10;
  t.arc_r = -1;
  t.x = 100, t.y = 20;
  t.string = o;
  zor2d::FreeBCntBuilder();
  zor2d::SetPrimitiveOutput(zor2d::kPrimContourBuilder);
  zor2d::OutputTextStrokes(&t);
  zor2d::SetPrimitiveOutput(zor2d::kPrimNone);
  BCnt* list = zor2d::TakeBCntBuilderList();
  int contours = 0;
  for (BCnt* h = list; h; h = h->next, ++contours) {
    EXPECT_EQ(h->closed, 1) << contours;
    const BCntElement* last = h->first;
    int elements = 1;
    for (; last->next; last = last->next) ++elements;
    EXPECT_GT(elements, 3) << contours;
    EXPECT_EQ(last->x, h->first->x) << contours;
    EXPECT_EQ(last->y, h->first->y) << contours;
    EXPECT_GE(h->xmin, 100) << contours;
    EXPECT_LE(h->xmax, 120) << contours;
    EXPECT_GE(h->ymin, 20 - 0.5) << contours;  // the overshoot of round letters
    EXPECT_LE(h->ymax, 20 + 12) << contours;  // the dot of the i stands above the capital height
  }
  EXPECT_EQ(contours, 4) << "two loops of the O, the stem and the dot of the i";
  FreeBCntList(&list);
}

}  // namespace

// Glyph strokes of TrueType faces, and the deviation texts of dimensions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/tolerance_text.h"

namespace {

struct Stroke {
  char kind;  // m, l, b
  double x, y;
};
std::vector<Stroke> gStrokes;

// The device mode's strokes, caught.
TextStrokeOutput catching() {
  TextStrokeOutput o;
  o.start = [](double x, double y) { gStrokes.push_back({'m', x, y}); };
  o.line = [](int, double, double, double x, double y) { gStrokes.push_back({'l', x, y}); };
  o.bezier = [](int, const double xs[4], const double ys[4]) { gStrokes.push_back({'b', xs[3], ys[3]}); };
  return o;
}

struct Font : ::testing::Test {
  FontEntry* font = nullptr;
  TextStrokeOutput saved;
  void Load(const char* name) {
    font = get_font(name, 1);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(ReadZkfFont(font), 1) << name;
  }
  void SetUp() override {
    gStrokes.clear();
    saved = text_stroke_output(kStrokeDevice);
    set_text_stroke_output(kStrokeDevice, catching());
  }
  void TearDown() override { set_text_stroke_output(kStrokeDevice, saved); }
  void Render(const char* text, const double a[2], const double u[2], double* x, double* y) {
    render_text_strokes(font, kStrokeDevice, text, 0, a[0], a[1], u[0], u[1], x, y, 2, nullptr, nullptr);
  }
};

// "L" in DejaVu Sans is one closed polygon of lines: it starts with a move,
// stays within the advance box and one text height (that of the capital
// A), and the pen moves on by the glyph's advance.
TEST_F(Font, TrueTypeGlyphIsPlacedByTheTwoVectors) {
  Load("DejaVu Sans");
  struct Case {
    double a[2], u[2];
  } cases[] = {{{10, 0}, {0, 10}}, {{0, 10}, {-10, 0}}};
  std::vector<Stroke> first;
  for (const Case& c : cases) {
    gStrokes.clear();
    double x = 100, y = 50;
    Render("L", c.a, c.u, &x, &y);
    ASSERT_GE(gStrokes.size(), 5u);
    EXPECT_EQ(gStrokes.front().kind, 'm');
    EXPECT_EQ(gStrokes.back().x, gStrokes.front().x);  // the polygon comes back to its start
    EXPECT_EQ(gStrokes.back().y, gStrokes.front().y);
    // Along the advance vector the glyph lies in the box, across it within one height.
    const double pen = (x - 100) * c.a[0] / 10 + (y - 50) * c.a[1] / 10;
    EXPECT_GT(pen, 4);
    EXPECT_LT(pen, 10);
    for (const Stroke& s : gStrokes) {
      EXPECT_NE(s.kind, 'b');
      const double along = ((s.x - 100) * c.a[0] + (s.y - 50) * c.a[1]) / 10;
      const double up = ((s.x - 100) * c.u[0] + (s.y - 50) * c.u[1]) / 10;
      EXPECT_GE(along, 0);
      EXPECT_LE(along, pen);
      EXPECT_GE(up, -1e-9);
      EXPECT_LE(up, 10 + 1e-9);
    }
    // Turned vectors turn the strokes.
    if (first.empty()) {
      first = gStrokes;
    } else {
      ASSERT_EQ(first.size(), gStrokes.size());
      for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_NEAR(gStrokes[i].x - 100, -(first[i].y - 50), 1e-9);
        EXPECT_NEAR(gStrokes[i].y - 50, first[i].x - 100, 1e-9);
      }
    }
  }
}

// Curved glyphs come as cubic Bezier segments; a space only moves the pen,
// and measuring counts it like drawing moves over it.
TEST_F(Font, CurvesAndSpaces) {
  Load("DejaVu Sans");
  const double a[2] = {5, 0}, u[2] = {0, 5};
  double x = 0, y = 0;
  Render("O", a, u, &x, &y);
  int curves = 0;
  for (const Stroke& s : gStrokes) curves += s.kind == 'b';
  EXPECT_GT(curves, 4);
  EXPECT_GT(x, 0);
  gStrokes.clear();
  const double before = x;
  Render(" ", a, u, &x, &y);
  EXPECT_TRUE(gStrokes.empty());
  EXPECT_GT(x, before);
  double ax = 0, ay = 0;
  char_advance(font, "O", a[0], a[1], u[0], u[1], &ax, &ay, 2, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(ax, before);
  begin_text_measure(font, 1);
  double mx = 0, my = 0;
  Render("O", a, u, &mx, &my);
  Render(" ", a, u, &mx, &my);
  double length = 0, low = 0, high = 0;
  end_text_measure(font, &length, &low, &high);
  EXPECT_NEAR(length, x, 1e-9);
  EXPECT_GT(high, 4.9);
  EXPECT_LT(low, 0) << "the overshoot of the O";
}

TEST(FontLoad, AFaceThatIsNotInstalledIsNotLoaded) {
  FontEntry* f = get_font("No Such Face 42", 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadZkfFont(f), 0);
  EXPECT_EQ(truetype_face_exists("No Such Face 42"), 0);
  EXPECT_EQ(truetype_face_exists("DejaVu Sans"), 1);
  double x = 1, y = 2;
  render_text_strokes(f, kStrokeScreen, "A", 0, 1, 0, 0, 1, &x, &y, 0, nullptr, nullptr);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(ReadZkfFont(nullptr), 0);
}

TEST(ToleranceText, LinesOfTheDeviations) {
  struct Case {
    int line;
    double upper, lower;
    int result;
    const char* text;
    double factor, raised;
  } cases[] = {
      {0, 0.00005, -0.00005, -1, "", 0, 0},  // no deviations
      {0, 0.2, -0.1, 0, "-0.1", 0.5, 0},       // the lower one first, half size
      {1, 0.2, -0.1, 0, "+0.2", 1.0, 2},       // the upper one raised by half of (dx, dy)
      {0, 0.3, -0.3, 0, "\x81" "0.3", 1.0, 0}, // symmetric: one plus-minus text
      {1, 0.3, -0.3, -1, "", 0, 0},
      {0, 0.2, 0.2, 0, "+0.2", 0.5, 2},        // equal: the lower counts as 0
      {1, 0.2, 0.2, -1, "", 0, 0},
      {2, 0.2, -0.1, -1, "", 0, 0},
  };
  for (const Case& c : cases) {
    char text[64] = "";
    double factor = 0, x = 1, y = 1;
    EXPECT_EQ(format_tolerance_text(c.line, c.upper, c.lower, 0, 4, &factor, &x, &y, text), c.result)
        << c.line << " " << c.upper << " " << c.lower;
    if (c.result < 0) continue;
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(factor, c.factor);
    EXPECT_EQ(y, 1 + c.raised);
  }
}

TEST(ToleranceText, AnglesInDegreesMinutesSeconds) {
  const double saved = settings2d().draft_tolerance;
  const double tolerance = get_Zor_epsilon_2d();
  struct Case {
    double draft, value;
    int sign;
    std::string text;
  } cases[] = {
      {0.0001, 30.515625, 0, std::string("+30\x80" "30'56\"")},
      {0.0001, -0.25, 0x81, std::string("\x81" "15'")},
      {0.1, 12.0, 0, std::string("+12\x80")},
  };
  for (const Case& c : cases) {
    settings2d().draft_tolerance = c.draft;
    char text[64];
    set_dms_format(1);
    format_dms(c.value, c.sign, text);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(get_Zor_epsilon_2d(), tolerance) << "the 2D tolerance is put back";
  }
  char text[64];
  double factor = 0, x = 0, y = 0;
  EXPECT_EQ(format_tolerance_text(0, 0.5, -0.5, 0, 0, &factor, &x, &y, text), 0);
  EXPECT_EQ(std::string(text), std::string("\x81" "30'"));
  set_dms_format(0);
  settings2d().draft_tolerance = saved;
}

}  // namespace

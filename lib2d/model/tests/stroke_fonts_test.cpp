// Stroke fonts written by the font writer: their commands decoded, the
// glyphs placed and sent to the output modes, missing glyphs and fonts,
// kerning and per-character spacing, and the layout of texts.
#include <cmath>
#include <cstring>

#include "lib2d/pick2d.h"
#include "lib2d/text_layout2d.h"
#include "stroke_font_fixture.h"

namespace {

// Every command kind, its points multiples of 3 so that the scaled form
// (differences of signed bytes times 3) holds them too.
std::vector<ZkfGlyphCommand> all_commands(int s) {
  return glyph(600, {{1, s, {99, 0}},
                     {2, s, {99, 300}},
                     {5, s, {297}},
                     {6, s, {99}},
                     {7, s, {399}},
                     {8, s, {201}},
                     {3, s, {450, 252, 501, 201}},
                     {4, s, {522, 300, 582, 300, 600, 201}}});
}

TEST_F(StrokeFontTest, CommandsDecodeAlikeAbsoluteAndScaled) {
  const ZkfCommand want[] = {{0, 1, {600}, {0}},
                             {1, 1, {99}, {0}},
                             {2, 1, {99}, {300}},
                             {5, 1, {297}, {300}},
                             {6, 1, {297}, {99}},
                             {7, 1, {399}, {99}},
                             {8, 1, {399}, {201}},
                             {3, 2, {450, 501}, {252, 201}},
                             {4, 3, {522, 582, 600}, {300, 300, 201}}};
  for (int scale : {0, 3}) {
    ZkfFontSource s = source(5, 65, 65);
    s.glyphs[0] = all_commands(scale);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(write_zkf_font(s, &bytes, nullptr));
    ZkfFont f;
    ASSERT_EQ(parse_zkf_font(bytes.data(), bytes.size(), &f), 0);
    ZkfGlyphWalk walk(f, 65);
    ZkfCommand c;
    size_t i = 0;
    for (; walk.next(&c); ++i) {
      ASSERT_LT(i, std::size(want)) << scale;
      EXPECT_EQ(c.op, want[i].op) << scale << " " << i;
      ASSERT_EQ(c.count, want[i].count) << scale << " " << i;
      for (int k = 0; k < c.count; ++k) {
        EXPECT_EQ(c.x[k], want[i].x[k]) << scale << " " << i;
        EXPECT_EQ(c.y[k], want[i].y[k]) << scale << " " << i;
      }
    }
    EXPECT_EQ(i, std::size(want)) << scale;
  }
}

// A design point (X, Y) lands at pen + X a/h + Y u/h; a full circle (an
// arc back to its start) comes as two half circles; a placement that
// stretches the width turns arcs into Bezier chains.
TEST_F(StrokeFontTest, GlyphsArePlacedAndArcsFollowThePlacement) {
  ZkfFontSource s = source(5, 65, 66);
  s.glyphs[0] = glyph(600, {{1, 0, {0, 0}}, {3, 0, {200, 0, 0, 0}}});
  s.glyphs[1] = glyph(600, {{1, 0, {0, 0}}, {3, 0, {100, 100, 200, 0}}, {2, 0, {200, 500}}});
  write_font("ARCS", s);
  FontEntry* f = font("arcs");
  struct Case {
    const char* text;
    double ax, uy;
    std::string kinds;
  } cases[] = {{"A", 10, 10, "aa"}, {"B", 10, 10, "al"}, {"A", 15, 10, "c"}, {"B", 15, 10, "cl"}};
  for (const Case& c : cases) {
    caught().clear();
    double x = 5, y = 5;
    render_text_strokes(f, kStrokeScreen, c.text, 3, c.ax, 0, 0, c.uy, &x, &y, 2, nullptr, nullptr);
    std::string kinds;
    for (const CaughtStroke& k : caught()) kinds += k.kind;
    EXPECT_EQ(kinds, c.kinds) << c.text << " " << c.ax;
    EXPECT_DOUBLE_EQ(x, 5 + 0.6 * c.ax) << "the pen moves by the advance width";
    EXPECT_DOUBLE_EQ(y, 5);
    if (c.kinds == "aa") {
      // From the pen to the far end of the diameter and back.
      EXPECT_DOUBLE_EQ(caught()[0].x2, 7);
      EXPECT_DOUBLE_EQ(caught()[1].x1, 7);
      EXPECT_DOUBLE_EQ(caught()[1].x2, 5);
      EXPECT_NEAR(std::hypot(caught()[0].mx - 6, caught()[0].my - 5), 1, 1e-12);
      EXPECT_NEAR(caught()[0].my + caught()[1].my, 10, 1e-12) << "the halves lie on both sides";
    }
    if (c.kinds == "cl") {
      EXPECT_DOUBLE_EQ(caught()[0].x2, 5 + 0.2 * c.ax);
    }
  }
}

// Fonts below version 5 are indexed by OEM codes: the ANSI capital A
// (0xC0) is drawn with the glyph under its OEM code 0x80.
TEST_F(StrokeFontTest, OldFontsAreIndexedByOemCodes) {
  struct Case {
    int version, stored;
    int drawn;
  } cases[] = {{4, 0x80, 1}, {5, 0xC0, 1}, {4, 0xC0, 0}, {6, 0x80, 0}};
  for (const Case& c : cases) {
    ZkfFontSource s = source(c.version, 0x80, 0xC0);
    s.thickness = 5;
    s.glyphs[c.stored - 0x80] = glyph(700, {{1, 0, {0, 0}}, {2, 0, {0, 1000}}});
    const std::string name = "V" + std::to_string(c.version) + "_" + std::to_string(c.stored);
    write_font(name, s);
    FontEntry* f = font(name);
    caught().clear();
    double x = 0, y = 0;
    render_text_strokes(f, kStrokeScreen, "\xC0", -1, 1, 0, 0, 1, &x, &y, 2, nullptr, nullptr);
    EXPECT_EQ(caught().size(), size_t(c.drawn)) << name;
    EXPECT_EQ(font_has_glyph(f, "\xC0"), c.drawn) << name;
    EXPECT_DOUBLE_EQ(x, c.drawn ? 0.7 : 0) << name;
  }
}

// A character without a glyph (an empty code, or one outside the font's
// range) is its box in modes 1 and 3 and moves the pen by the advance
// vector; a negative colour leaves it out; mode -1 says so (error 521).
TEST_F(StrokeFontTest, MissingGlyphsAreBoxes) {
  write_font("EMPTY", source(5, 65, 66));
  FontEntry* f = font("empty");
  struct Case {
    int mode, colour;
    const char* text;
    size_t lines;
    double x;
    bool error;
  } cases[] = {{1, 3, "A", 4, 12, false},   {1, -1, "A", 0, 10, false}, {-1, 3, "B", 4, 12, true},
               {1, 3, "z", 4, 12, false},   {2, 3, "A", 0, 12, false},  {0, 3, "A", 0, 12, false}};
  for (const Case& c : cases) {
    caught().clear();
    plat::ui::reset();
    double x = 10, y = 20;
    render_text_strokes(f, c.mode, c.text, c.colour, 2, 0, 0, 3, &x, &y, 2, nullptr, nullptr);
    ASSERT_EQ(caught().size(), c.lines) << c.mode << c.text;
    EXPECT_EQ(x, c.x) << c.mode << c.text;
    EXPECT_EQ(error_was_shown(521), c.error) << c.mode << c.text;
    if (c.lines == 4) {
      const double corners[5][2] = {{10, 20}, {12, 20}, {12, 23}, {10, 23}, {10, 20}};
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(caught()[i].x1, corners[i][0]);
        EXPECT_EQ(caught()[i].y1, corners[i][1]);
        EXPECT_EQ(caught()[i].x2, corners[i + 1][0]);
        EXPECT_EQ(caught()[i].y2, corners[i + 1][1]);
      }
    }
    double ax = 10, ay = 20;
    char_advance(f, c.text, 2, 0, 0, 3, &ax, &ay, 2, nullptr, nullptr);
    EXPECT_EQ(ax, 12) << "char_advance moves over every missing glyph alike";
  }
  EXPECT_EQ(font_has_glyph(f, "A"), 0);
}

// A font that is not in the fonts folder is said with its name in capitals
// and the standard font is taken; a name differing only in case finds the
// file.
TEST_F(StrokeFontTest, MissingFontsBecomeTheStandardFont) {
  char name[260] = "abc";
  plat::ui::reset();
  resolve_font_path(name);
  EXPECT_TRUE(error_was_shown(522));
  bool named = false;
  for (const auto& s : plat::ui::shown()) named = named || s.text.find("ABC") != std::string::npos;
  EXPECT_TRUE(named) << "the message names the font in capitals";
  EXPECT_EQ(std::filesystem::path(name), fonts_ / "STANDART.zkf");

  write_font("gost", source(5, 65, 65));
  for (const char* spelling : {"GOST", "gost.zkf", "Gost"}) {
    char n[260];
    std::snprintf(n, sizeof n, "%s", spelling);
    plat::ui::reset();
    resolve_font_path(n);
    EXPECT_FALSE(error_was_shown(522)) << spelling;
    EXPECT_EQ(std::filesystem::path(n), fonts_ / "gost.zkf") << spelling;
    EXPECT_EQ(font_file_exists(n), 1) << spelling;
  }
}

// Stored pairs count twice; kerning mode 1 without the text's spacing
// falls back to the pairs when drawing, but reports no units; spacing
// bytes change by height fractions within -120..120.
TEST_F(StrokeFontTest, KerningAndPerCharacterSpacing) {
  ZkfFontSource s = source(5, 65, 87);
  s.kerning = true;
  s.pairs.resize(s.last - s.first + 1);
  s.pairs[0] = {{'W', 7}, {'V', -10}};
  s.glyphs[0] = glyph(600, {{1, 0, {0, 0}}, {2, 0, {300, 1000}}});
  s.glyphs['V' - 65] = glyph(600, {{1, 0, {0, 1000}}, {2, 0, {300, 0}}});
  write_font("KERN", s);
  FontEntry* f = font("kern");
  EXPECT_EQ(font_kerning(f, 'A', 'V'), -20);
  EXPECT_EQ(font_kerning(f, 'A', 'W'), 14);
  EXPECT_EQ(font_kerning(f, 'V', 'A'), 0);
  EXPECT_EQ(font_kerning(f, 'A', 200), 0) << "a code outside the range";
  const char* av = "AV";
  const signed char spacing[2] = {25, 0};
  struct Case {
    int mode;
    const signed char* spacing;
    double x;
    int units;
  } cases[] = {{0, nullptr, 0.58, -10}, {1, nullptr, 0.58, 0}, {1, spacing, 0.65, 25}, {2, nullptr, 0.6, 0}};
  for (const Case& c : cases) {
    double x = 0, y = 0;
    render_text_strokes(f, 1, av, 1, 1, 0, 0, 1, &x, &y, c.mode, c.spacing, av);
    EXPECT_NEAR(x, c.x, 1e-12) << c.mode;
    double ax = 0, ay = 0;
    char_advance(f, av, 1, 0, 0, 1, &ax, &ay, c.mode, c.spacing, av);
    EXPECT_NEAR(ax, c.x, 1e-12) << c.mode;
    EXPECT_EQ(char_spacing_units(f, av, c.mode, c.spacing, av), c.units) << c.mode;
  }
  double x = 0, y = 0;
  render_text_strokes(f, 1, av + 1, 1, 1, 0, 0, 1, &x, &y, 0, nullptr, av);
  EXPECT_NEAR(x, 0.6, 1e-12) << "no kerning after the last character";
  signed char bytes[3] = {0, 0, 100};
  adjust_char_spacing(f, 0, 0.26, bytes);
  adjust_char_spacing(f, 1, -0.4, bytes);
  adjust_char_spacing(f, 2, -0.0019, bytes);
  EXPECT_EQ(bytes[0], 120);
  EXPECT_EQ(bytes[1], -120);
  EXPECT_EQ(bytes[2], 99) << "99.05, truncated toward zero";
}

// Layout: the advances and the gaps between the characters; the heights
// of the strokes; a font that cannot be had keeps the old values.
TEST_F(StrokeFontTest, TextsAreLaidOut) {
  ZkfFontSource s = source(5, 65, 65);
  s.glyphs[0] = glyph(600, {{1, 0, {0, -200}}, {2, 0, {300, 1000}}});
  write_font("LAYOUT", s);
  Text2D t{};
  char aa[] = "AA";
  t.kind = kKindText;
  t.layout = 1;
  t.arc_r = -1;
  t.height = 1;
  t.width = 1;
  t.spacing2 = 0.2;
  t.string = aa;
  t.font = font("layout");
  ASSERT_EQ(layout_text(&t), 1);
  EXPECT_NEAR(t.laid_length, 1.4, 1e-12);
  EXPECT_NEAR(t.high_extent, 1, 1e-12);
  EXPECT_NEAR(t.low_extent, -0.2, 1e-12);

  Text2D lost = t;
  lost.font = get_font((fonts_ / "NOWHERE.zkf").string().c_str(), 0);
  lost.laid_length = 7, lost.high_extent = 3;
  plat::ui::reset();
  EXPECT_EQ(layout_text(&lost), 0);
  EXPECT_EQ(lost.laid_length, 7);
  EXPECT_EQ(lost.high_extent, 3);
}

// A click on a stroke picks the text, a click inside a character's box
// but off its strokes does not.
TEST_F(StrokeFontTest, TextsArePickedByTheirStrokes) {
  ZkfFontSource s = source(5, 65, 65);
  s.glyphs[0] = glyph(600, {{1, 0, {0, 0}}, {2, 0, {0, 1000}}});
  write_font("PICK", s);
  char a[] = "A";
  Text2D b{};
  b.layout = 1, b.arc_r = -1, b.height = 10, b.width = 10, b.string = a;
  b.font = font("pick");
  Text2D* t = new_text(&b);
  t->string = dup_text2d("A", 1);
  t->colour = 11;
  ASSERT_EQ(layout_text(t), 1);
  struct Case {
    double x, y;
    bool picked;
  } cases[] = {{0.2, 5, true}, {4, 5, false}, {-0.3, 9, true}};
  for (const Case& c : cases) {
    set_locator2d(c.x, c.y);
    set_norma(0.5);
    EXPECT_EQ(text_hits_aperture(t) == 1, c.picked) << c.x;
  }
}

}  // namespace

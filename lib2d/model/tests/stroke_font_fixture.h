#pragma once
// Stroke fonts written by the font writer into a fonts folder of the
// test's own, and the strokes the font routines send, caught per mode.
#include <cstdio>
#include <string>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/text_fonts.h"
#include "lib2d/zkf_font.h"

struct CaughtStroke {
  char kind;  // s start, l line, a arc, c curve, b Bezier
  double x1, y1, x2, y2;  // line ends; arc start and end; curve and Bezier start and end
  double mx = 0, my = 0;  // arc middle
};

inline std::vector<CaughtStroke>& caught() {
  static std::vector<CaughtStroke> strokes;
  return strokes;
}

inline TextStrokeOutput catching_output() {
  TextStrokeOutput o;
  o.start = [](double x, double y) { caught().push_back({'s', x, y, x, y}); };
  o.line = [](int, double x1, double y1, double x2, double y2) { caught().push_back({'l', x1, y1, x2, y2}); };
  o.arc = [](int, double sx, double sy, double mx, double my, double ex, double ey, double, double, double) {
    caught().push_back({'a', sx, sy, ex, ey, mx, my});
  };
  o.curve = [](int, const SplineData2D* chain) {
    const SplineNode2D* last = chain->nodes;
    while (last->next) last = last->next;
    caught().push_back({'c', chain->nodes->x, chain->nodes->y, last->x, last->y});
  };
  o.bezier = [](int, const double xs[4], const double ys[4]) {
    caught().push_back({'b', xs[0], ys[0], xs[3], ys[3]});
  };
  return o;
}

// A glyph: the width command, then the given commands.
inline std::vector<ZkfGlyphCommand> glyph(int width, std::vector<ZkfGlyphCommand> rest) {
  rest.insert(rest.begin(), ZkfGlyphCommand{0, 0, {width}});
  return rest;
}

class StrokeFontTest : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    fonts_ = dir_ / "FONTS";
    std::filesystem::create_directories(fonts_);
    set_fonts_folder(fonts_.string());
    for (int m : {1, 2, 4}) saved_[m] = text_stroke_output(m);
    for (int m : {1, 2, 4}) set_text_stroke_output(m, catching_output());
    caught().clear();
  }
  void TearDown() override {
    for (int m : {1, 2, 4}) set_text_stroke_output(m, saved_[m]);
    set_fonts_folder("");
    DetailTest::TearDown();
  }

  // Writes the font as NAME.zkf into the fonts folder.
  void write_font(const std::string& name, const ZkfFontSource& s) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(write_zkf_font(s, &bytes, &error)) << error;
    spit((fonts_ / (name + ".zkf")).string(), std::string(bytes.begin(), bytes.end()));
  }
  // The entry of a written font, loaded.
  FontEntry* font(const std::string& name) {
    char path[260];
    std::snprintf(path, sizeof path, "%s", name.c_str());
    resolve_font_path(path);
    FontEntry* f = get_font(path, 0);
    EXPECT_EQ(ReadZkfFont(f), 1) << name;
    return f;
  }
  // A font of grid height 1000 whose codes first..last are all empty.
  static ZkfFontSource source(int version, int first, int last) {
    ZkfFontSource s;
    s.version = version;
    s.header = "test";
    s.grid_height = 1000;
    s.grid_width = 1000;
    s.first = first;
    s.last = last;
    s.glyphs.resize(last - first + 1);
    return s;
  }

  std::filesystem::path fonts_;
  TextStrokeOutput saved_[5];
};

// zkfmake: builds a shipped stroke font from a Hershey font (.jhf, as the
// hershey-fonts-data package ships them) and the signs the drawings use
// (degree, plus-minus, diameter). The description is what the font list
// shows beside the font's name (the standard font's by default).
//
//   zkfmake OUT.zkf FONT.jhf [DESCRIPTION]
//
// Each Hershey glyph line holds its number (5 columns), its vertex count
// (3 columns) and then pairs of characters, each coordinate the
// character's code less that of 'R'; the first pair are the left and
// right bounds, " R" lifts the pen, y runs downward. The letters' cap
// height (21 Hershey units) becomes the text height.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "lib2d/zkf_font.h"
#include "platform/replace_file.h"

namespace {

constexpr int kUnit = 4;       // design units per Hershey unit
constexpr int kBaseline = 9;   // Hershey y of the baseline
constexpr int kCapHeight = 21;

using Glyph = std::vector<ZkfGlyphCommand>;

ZkfGlyphCommand command(int op, std::vector<int> xy, int scale = kUnit) { return {op, scale, std::move(xy)}; }

// One glyph line into its commands: width, then per stroke a move and lines.
bool hershey_glyph(const std::string& line, Glyph* g) {
  if (line.size() < 10) return false;
  const int count = std::stoi(line.substr(5, 3));
  const std::string v = line.substr(8);
  if (static_cast<int>(v.size()) < 2 * count) return false;
  const int left = v[0] - 'R', right = v[1] - 'R';
  g->push_back(command(0, {(right - left) * kUnit}, 0));
  bool pen_up = true;
  for (int i = 1; i < count; ++i) {
    if (v[2 * i] == ' ' && v[2 * i + 1] == 'R') {
      pen_up = true;
      continue;
    }
    const int x = (v[2 * i] - 'R' - left) * kUnit, y = (kBaseline - (v[2 * i + 1] - 'R')) * kUnit;
    g->push_back(command(pen_up ? 1 : 2, {x, y}));
    pen_up = false;
  }
  return true;
}

// The signs of the drawings, in design units: degree (0x80), plus-minus
// (0x81) and diameter (0x82), the circles as arcs that end where they start.
Glyph degree() {
  return {command(0, {40}, 0), command(1, {12, 84}), command(3, {12, 60, 12, 84})};
}
Glyph plus_minus() {
  return {command(0, {80}, 0), command(1, {40, 72}), command(2, {40, 24}), command(1, {16, 48}),
          command(2, {64, 48}), command(1, {16, 8}), command(2, {64, 8})};
}
Glyph diameter() {
  return {command(0, {88}, 0), command(1, {44, 76}), command(3, {44, 4, 44, 76}), command(1, {12, 0}),
          command(2, {76, 80})};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: zkfmake OUT.zkf FONT.jhf [DESCRIPTION]\n";
    return 2;
  }
  std::ifstream in(argv[2]);
  if (!in) {
    std::cerr << "zkfmake: cannot read " << argv[2] << "\n";
    return 1;
  }
  ZkfFontSource s;
  s.version = 5;
  s.header = argc == 4 ? argv[3] : "STANDART: Hershey simplex strokes";
  s.grid_height = kCapHeight * kUnit;
  s.grid_width = kCapHeight * kUnit;
  s.first = 32;
  s.last = 0x82;
  s.glyphs.resize(s.last - s.first + 1);
  std::string line;
  for (int code = 32; code < 127 && std::getline(in, line); ++code) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!hershey_glyph(line, &s.glyphs[code - s.first])) {
      std::cerr << "zkfmake: bad glyph line " << code - 31 << " in " << argv[2] << "\n";
      return 1;
    }
  }
  s.glyphs[0x80 - s.first] = degree();
  s.glyphs[0x81 - s.first] = plus_minus();
  s.glyphs[0x82 - s.first] = diameter();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!write_zkf_font(s, &bytes, &error)) {
    std::cerr << "zkfmake: " << error << "\n";
    return 1;
  }
  const bool ok = plat::replace_file(argv[1], [&](std::FILE* f) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }, {}, &error);
  if (!ok) {
    std::cerr << "zkfmake: " << error << "\n";
    return 1;
  }
  return 0;
}

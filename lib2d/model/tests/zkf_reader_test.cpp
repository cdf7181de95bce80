// The font file format: the writer gives the bytes of the committed seed
// fonts (made by an independent writer) exactly; a file whose tables point
// outside it is refused (error 103); mutated files never crash the reader.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "stroke_font_fixture.h"

#ifndef ZKF_SEED_FOLDER
#error "ZKF_SEED_FOLDER names the seed fonts"
#endif

namespace {

// Reads the file unchanged in binary mode. A seed that cannot be opened comes back as an empty
// vector, so the callers' comparisons and parses fail instead of this helper.
std::vector<uint8_t> seed(const char* name) {
  std::ifstream in(std::string(ZKF_SEED_FOLDER) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In these fonts the length of xy goes with op: two numbers for 1 and 2, four for 3, six for 4 and
// one for 5 to 8.
ZkfGlyphCommand c(int op, int scale, std::vector<int> xy) { return {op, scale, std::move(xy)}; }

// Three slots cover 0x41 to 0x43, and slot i belongs to character 0x41 + i. Slot 1 stays empty, so
// the font has a gap in the middle.
ZkfFontSource seed_v4() {
  ZkfFontSource s{4, "seed v4", 1000, 800, 0, 0x41, 0x43, {}, false, {}};
  s.glyphs.resize(3);
  s.glyphs[0] = glyph(600, {c(1, 0, {0, 0}), c(2, 0, {300, 1000}), c(2, 0, {600, 0}), c(1, 0, {150, 500}),
                            c(2, 0, {450, 500})});
  s.glyphs[2] = glyph(600, {c(1, 0, {500, 800}), c(3, 0, {100, 500, 500, 200})});
  return s;
}

// The pairs vector runs parallel to the glyphs, indexed by the left character; each entry holds
// the right character and the units. So {0x57, 7} in slot 0 is what zkf_kerning_units(f, 0x41,
// 0x57) later returns.
ZkfFontSource seed_v5() {
  ZkfFontSource s{5, "seed v5 with kerning", 1000, 1000, 0, 0x41, 0x57, {}, true, {}};
  s.glyphs.resize(0x57 - 0x41 + 1);
  s.pairs.resize(s.glyphs.size());
  // Every coordinate given with scale 3 is a multiple of 3, such as 501 = 3 * 167.
  s.glyphs[0] = glyph(600, {c(1, 3, {99, 0}), c(2, 3, {99, 300}), c(5, 3, {297}), c(6, 3, {99}), c(7, 3, {399}),
                            c(8, 3, {201}), c(3, 3, {450, 252, 501, 201}), c(4, 3, {522, 300, 582, 300, 600, 201})});
  s.glyphs[0x56 - 0x41] = glyph(600, {c(1, 0, {0, 1000}), c(2, 0, {300, 0}), c(2, 0, {600, 1000})});
  s.pairs[0] = {{0x56, -10}, {0x57, 7}};
  s.pairs[0x56 - 0x41] = {{0x41, -10}};
  return s;
}

ZkfFontSource seed_v6() {
  ZkfFontSource s{6, "", 1000, 900, 12, 0x80, 0x82, {}, false, {}};
  s.glyphs.resize(3);
  s.glyphs[0] = glyph(500, {c(1, 0, {250, 0}), c(4, 0, {400, 0, 500, 100, 500, 250}), c(3, 0, {250, 500, 0, 250}),
                            c(8, 0, {0}), c(6, 0, {1000})});
  // Slot 1, character 0x81, is left empty on purpose: the test below expects it to have no glyph
  // while 0x80 has one.
  s.glyphs[2] = s.glyphs[0];
  return s;
}

TEST(ZkfFile, TheWriterGivesTheSeedFontsByteForByte) {
  const struct {
    const char* file;
    ZkfFontSource source;
  } cases[] = {{"seed_v4.zkf", seed_v4()}, {"seed_v5_kerning.zkf", seed_v5()}, {"seed_v6.zkf", seed_v6()}};
  for (const auto& k : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(write_zkf_font(k.source, &bytes, &error)) << error;
    EXPECT_EQ(bytes, seed(k.file)) << k.file;
    EXPECT_EQ(zkf_check_image(bytes.data(), bytes.size()), 0) << k.file;
  }
  ZkfFont f;
  const std::vector<uint8_t> v6 = seed("seed_v6.zkf");
  ASSERT_EQ(parse_zkf_font(v6.data(), v6.size(), &f), 0);
  EXPECT_EQ(f.thickness, 12);
  EXPECT_EQ(f.grid_width, 900);
  EXPECT_TRUE(zkf_has_glyph(f, 0x80));
  EXPECT_FALSE(zkf_has_glyph(f, 0x81));
  const std::vector<uint8_t> v5 = seed("seed_v5_kerning.zkf");
  ASSERT_EQ(parse_zkf_font(v5.data(), v5.size(), &f), 0);
  EXPECT_EQ(zkf_kerning_units(f, 0x41, 0x57), 7);
  EXPECT_EQ(zkf_kerning_units(f, 0x56, 0x41), -10);
}

// Each table entry pointed one byte too far, the header longer than the
// file, an unknown version: refused; the header's n bytes are skipped
// whatever n is.
TEST(ZkfFile, TablesPointingOutsideTheFileAreRefused) {
  const std::vector<uint8_t> good = seed("seed_v5_kerning.zkf");
  const size_t header = 4 + 20;  // version, length and "seed v5 with kerning"
  // With 23 characters (0x41 to 0x57), four bytes per offset and two per length, this gives
  // offsets = 30, lengths = 122 and kerning = 170. Changing the seed's header text or character
  // range moves all three.
  const size_t offsets = header + 2 + 2 + 2, lengths = offsets + 4 * 23, kerning = lengths + 2 * 23 + 2;
  // Writes the low byte first. In a four-byte offset entry only the lower half is replaced.
  auto put16 = [](std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF), b[at + 1] = static_cast<uint8_t>(v >> 8 & 0xFF);
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
  } cases[] = {
      {"version 7", [&](auto& b) { put16(b, 0, 7); }},
      {"version 3", [&](auto& b) { put16(b, 0, 3); }},
      {"header past the end", [&](auto& b) { put16(b, 2, static_cast<int>(b.size())); }},
      {"glyph offset past the end", [&](auto& b) { put16(b, offsets, static_cast<int>(b.size())); }},
      {"glyph length past the end", [&](auto& b) { put16(b, lengths, static_cast<int>(b.size())); }},
      {"kerning list past the end", [&](auto& b) { put16(b, kerning, static_cast<int>(b.size()) - 1); }},
      {"cut in the tables", [&](auto& b) { b.resize(lengths); }},
  };
  ZkfFont f;
  ASSERT_EQ(parse_zkf_font(good.data(), good.size(), &f), 0);
  for (const Case& k : cases) {
    // Each case starts from a fresh copy, so exactly one defect is present at a time.
    std::vector<uint8_t> b = good;
    k.change(b);
    EXPECT_EQ(parse_zkf_font(b.data(), b.size(), &f), kZkfBadFont) << k.what;
    // f still holds the good font when the first case runs, so that refusal must also clear what
    // an earlier parse left.
    EXPECT_EQ(f.last, -1) << k.what << ": nothing kept";
  }
  // A header of 100 bytes: all of it skipped.
  ZkfFontSource s = seed_v4();
  s.header = std::string(100, 'h');
  std::vector<uint8_t> long_header;
  ASSERT_TRUE(write_zkf_font(s, &long_header, nullptr));
  ASSERT_EQ(parse_zkf_font(long_header.data(), long_header.size(), &f), 0);
  EXPECT_EQ(f.first, 0x41);
  // Finding the last character shows that the tables were located behind the longer header.
  EXPECT_TRUE(zkf_has_glyph(f, 0x43));
}

// A refused font file is said (error 103) and not loaded.
TEST_F(StrokeFontTest, ABrokenFontFileIsNotLoaded) {
  std::vector<uint8_t> b = seed("seed_v4.zkf");
  b.resize(b.size() - 5);  // the last glyph runs past the end
  spit((fonts_ / "BROKEN.zkf").string(), std::string(b.begin(), b.end()));
  char path[260] = "broken";
  resolve_font_path(path);
  FontEntry* f = get_font(path, 0);
  // Clears the messages shown so far, so error 103 can only come from the read that follows.
  plat::ui::reset();
  EXPECT_EQ(ReadZkfFont(f), 0);
  EXPECT_TRUE(error_was_shown(103));
  double x = 0, y = 0;
  render_text_strokes(f, kStrokeScreen, "A", 1, 1, 0, 0, 1, &x, &y, 0, nullptr, nullptr);
  // Drawing with the refused font must leave the pen position where it was.
  EXPECT_EQ(x, 0);
}

// Mutated seeds: bytes flipped, cut and repeated. The reader answers every
// one, and every glyph walk of a font it takes ends.
TEST(ZkfFile, MutatedFontsNeverCrashTheReader) {
  // The fixed seed makes each run try the same mutations, so a failure can be repeated.
  std::mt19937 rng(74);
  int taken = 0;
  for (const char* name : {"seed_v4.zkf", "seed_v5_kerning.zkf", "seed_v6.zkf"}) {
    const std::vector<uint8_t> good = seed(name);
    for (int round = 0; round < 3000; ++round) {
      std::vector<uint8_t> b = good;
      const int changes = 1 + static_cast<int>(rng() % 4);
      // A cut at position 0 empties the vector; without the second condition the next rng() %
      // b.size() would divide by zero.
      for (int k = 0; k < changes && !b.empty(); ++k) {
        const size_t at = rng() % b.size();
        switch (rng() % 4) {
          case 0: b[at] = static_cast<uint8_t>(rng()); break;
          case 1: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
          case 2: b.resize(at); break;
          // Doubling a byte shifts everything behind it by one, so table entries no longer match
          // the data they point to.
          default: b.insert(b.begin() + static_cast<long>(at), b[at]); break;
        }
      }
      if (zkf_check_image(b.data(), b.size()) == 0) ++taken;
    }
  }
  // Guards against a run in which every mutation is refused and the checks on accepted fonts are
  // never reached.
  EXPECT_GT(taken, 0) << "some mutations are still fonts";
}

}  // namespace

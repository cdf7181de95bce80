#pragma once
// Stroke fonts in the ZKF format (extension ".zkf"), all integers
// little-endian: int16 version (4 to 6), int16 header length n and n bytes
// of header text, int16 grid height, for version 6 an int16 stroke
// thickness, int16 grid width, uint8 first and last code, an int32 glyph
// offset and then an int16 glyph length per code, an int16 kerning flag
// and, when it is set, a uint16 kerning-list offset and then a uint8 pair
// count per code. Offsets count from the start of the file; a list is a
// run of pairs {uint8 second code, int8 adjustment in units of two design
// units}. Fonts below version 5 are indexed by OEM (866) codes, the
// others by ANSI (1251) codes.
//
// A glyph record is a run of commands: one byte whose low four bits are
// the command and whose high four bits a scale s. With s = 0 every
// coordinate is an absolute int16; with s >= 1 a signed byte times s added
// to the point before (the first point of a command to the pen).
//   0 glyph start: int16 advance width, the pen goes to (0, 0)
//   1 move, 2 line to (x, y); 3 arc through (xm, ym) to (xe, ye);
//   4 Bezier with two control points and the end point;
//   5 line, only x given; 6 line, only y given; 7 move, only x; 8 move, only y
// Commands 9 to 15 end the glyph.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "lib2d/export.h"

// The error a font file that is not a stroke font of a known version, or
// whose tables point outside it, is refused with.
inline constexpr int kZkfBadFont = 103;

struct ZkfFont {
  int version = 0;
  int grid_height = 0;
  int grid_width = 0;
  int thickness = 0;  // version 6; 0 for older fonts
  int first = 0, last = -1;
  std::vector<int32_t> offsets;  // per code from first; 0 or negative: no glyph
  std::vector<uint16_t> lengths;
  int kerning = 0;
  std::vector<uint16_t> kern_offsets;
  std::vector<uint8_t> kern_counts;
  std::vector<uint8_t> image;  // the whole file
};

// Reads a font from the bytes of its file. 0 when it is a font of version
// 4 to 6 whose every glyph record and kerning list lies within the bytes,
// else kZkfBadFont (and `font` is left empty).
int parse_zkf_font(const uint8_t* data, size_t size, ZkfFont* font);

// Reads the bytes as parse_zkf_font does and then walks every glyph and
// every kerning list: what a fuzzer drives. 0 or kZkfBadFont.
ZOR2D_API int zkf_check_image(const uint8_t* data, size_t size);

// True when the code lies in the font's range and has a glyph record.
bool zkf_has_glyph(const ZkfFont& font, int code);

// One command of a glyph record with its points in design units.
struct ZkfCommand {
  int op = 0;      // 0..8
  int count = 0;   // points: 1 for commands 0 and 5 to 8, else 1 to 3
  int x[3] = {}, y[3] = {};  // command 0: x[0] the advance width, y[0] 0
};

// Walks the glyph record of a code command by command; the walk ends at a
// command above 8, when the bytes read reach the record's length, or where
// a command's operands would run past the end of the file.
class ZkfGlyphWalk {
 public:
  ZkfGlyphWalk(const ZkfFont& font, int code);
  bool next(ZkfCommand* command);

 private:
  bool read16(int* v);
  bool read8(int* v);
  bool coordinate(int scale, int from, int* v);

  const ZkfFont& font_;
  size_t pos_ = 0, start_ = 0, end_ = 0;
  uint16_t length_ = 0;
  int16_t pen_x_ = 0, pen_y_ = 0;
};

// The kerning adjustment stored for the pair (not doubled), 0 when the
// font has no kerning, a code lies outside the range or the pair is not
// listed.
int zkf_kerning_units(const ZkfFont& font, int code, int next_code);

// ---- Writing ----
// A command to write: its points absolute, in design units; with a scale
// s >= 1 each coordinate is written as its difference from the point
// before divided by s, which must be whole and fit a signed byte.
struct ZkfGlyphCommand {
  int op = 0;
  int scale = 0;
  std::vector<int> xy;  // x, y pairs; one value for commands 0 and 5 to 8
};
struct ZkfKerningPair {
  int second;
  int adjustment;  // stored value, -128..127
};
struct ZkfFontSource {
  int version = 5;
  std::string header;
  int grid_height = 0, grid_width = 0, thickness = 0;
  int first = 32, last = 32;
  // Per code from first to last; an empty glyph has no record (offset 0).
  std::vector<std::vector<ZkfGlyphCommand>> glyphs;
  bool kerning = false;
  std::vector<std::vector<ZkfKerningPair>> pairs;  // per code, when kerning
};
// The bytes of the font file; false (with the reason) when a command
// cannot be encoded or the tables would not fit their fields.
bool write_zkf_font(const ZkfFontSource& source, std::vector<uint8_t>* bytes, std::string* error);

// Stroke-font files: the checked reader, the glyph walk and the writer.
#include "lib2d/zkf_font.h"

#include <cstring>

namespace {

// Little-endian reading with the position checked against the end.
struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;

  // Comparing with size - n avoids an overflow in pos + n, and testing n first keeps that
  // subtraction from wrapping.
  bool has(size_t n) const { return n <= size && pos <= size - n; }
  bool u8(int* v) {
    if (!has(1)) return false;
    *v = data[pos++];
    return true;
  }
  // The cast restores the sign, so the bytes FF FF read as -1. When too few bytes are left,
  // neither the position nor *v changes.
  bool i16(int* v) {
    if (!has(2)) return false;
    *v = static_cast<int16_t>(data[pos] | data[pos + 1] << 8);
    pos += 2;
    return true;
  }
  bool u16(int* v) {
    if (!has(2)) return false;
    *v = data[pos] | data[pos + 1] << 8;
    pos += 2;
    return true;
  }
  bool i32(int32_t* v) {
    if (!has(4)) return false;
    *v = static_cast<int32_t>(static_cast<uint32_t>(data[pos]) | static_cast<uint32_t>(data[pos + 1]) << 8 |
                              static_cast<uint32_t>(data[pos + 2]) << 16 |
                              static_cast<uint32_t>(data[pos + 3]) << 24);
    pos += 4;
    return true;
  }
};

// Reads the fields in file order, starting with the version. The header text is only measured and
// skipped, and a thickness is present only in version 6.
bool read_head(Bytes& b, ZkfFont* f) {
  int header = 0, first = 0, last = 0;
  if (!b.i16(&f->version) || f->version < 4 || f->version > 6) return false;
  if (!b.i16(&header) || header < 0 || !b.has(static_cast<size_t>(header))) return false;
  b.pos += static_cast<size_t>(header);
  if (!b.i16(&f->grid_height)) return false;
  if (f->version == 6 && !b.i16(&f->thickness)) return false;
  if (!b.i16(&f->grid_width) || !b.u8(&first) || !b.u8(&last)) return false;
  f->first = first;
  f->last = last;
  return true;
}

// The offset and length tables; every glyph record lies within the file.
bool read_glyph_tables(Bytes& b, ZkfFont* f) {
  // A last code below the first gives empty tables and no error; codes 32 to 34 give three
  // entries.
  const int count = f->last >= f->first ? f->last - f->first + 1 : 0;
  f->offsets.resize(count);
  f->lengths.resize(count);
  // The file holds all offsets first and then all lengths, so the two loops cannot be merged.
  for (int i = 0; i < count; ++i)
    if (!b.i32(&f->offsets[i])) return false;
  for (int i = 0; i < count; ++i) {
    int v = 0;
    if (!b.u16(&v)) return false;
    f->lengths[i] = static_cast<uint16_t>(v);
  }
  for (int i = 0; i < count; ++i) {
    // An offset of zero or less marks a code without a glyph. zkf_has_glyph applies the same test,
    // so such an entry is never followed and needs no range check.
    if (f->offsets[i] <= 0) continue;
    const size_t at = static_cast<size_t>(f->offsets[i]);
    // The first test guarantees that b.size - at cannot wrap.
    if (at > b.size || f->lengths[i] > b.size - at) return false;
  }
  return true;
}

// With a zero flag the tables stay empty, which is why zkf_kerning_units looks at the flag before
// it indexes them.
bool read_kerning_tables(Bytes& b, ZkfFont* f) {
  if (!b.i16(&f->kerning)) return false;
  if (!f->kerning) return true;
  const size_t count = f->offsets.size();
  f->kern_offsets.resize(count);
  f->kern_counts.resize(count);
  for (size_t i = 0; i < count; ++i) {
    int v = 0;
    if (!b.u16(&v)) return false;
    f->kern_offsets[i] = static_cast<uint16_t>(v);
  }
  for (size_t i = 0; i < count; ++i) {
    int v = 0;
    if (!b.u8(&v)) return false;
    f->kern_counts[i] = static_cast<uint8_t>(v);
  }
  for (size_t i = 0; i < count; ++i) {
    if (f->kern_offsets[i] == 0) continue;
    // A pair takes two bytes, the following code and its adjustment, so the whole list is checked
    // here and lookups need no test of their own.
    const size_t at = f->kern_offsets[i], n = 2u * f->kern_counts[i];
    if (at > b.size || n > b.size - at) return false;
  }
  return true;
}

}  // namespace

// Parsing fills a local font that is moved out only on success; after a failure the caller holds a
// default font, not a half-read one.
int parse_zkf_font(const uint8_t* data, size_t size, ZkfFont* font) {
  *font = ZkfFont{};
  if (!data) return kZkfBadFont;
  Bytes b{data, size};
  ZkfFont f;
  if (!read_head(b, &f) || !read_glyph_tables(b, &f) || !read_kerning_tables(b, &f)) return kZkfBadFont;
  // The offsets count from the start of the file, so the whole file is kept, and the ranges
  // checked against its size hold for the image too.
  f.image.assign(data, data + size);
  *font = std::move(f);
  return 0;
}

// Only the parse decides the result. The walks and the kerning lookups then run through the codes
// of the range with their output discarded.
int zkf_check_image(const uint8_t* data, size_t size) {
  ZkfFont f;
  if (const int error = parse_zkf_font(data, size, &f)) return error;
  for (int code = f.first; code <= f.last; ++code) {
    ZkfGlyphWalk walk(f, code);
    ZkfCommand c;
    while (walk.next(&c)) {
    }
    zkf_kerning_units(f, code, f.first);
  }
  return 0;
}

bool zkf_has_glyph(const ZkfFont& font, int code) {
  // The range test must come first, since the code less the first code is the index into the
  // table.
  return code >= font.first && code <= font.last && font.offsets[code - font.first] > 0;
}

ZkfGlyphWalk::ZkfGlyphWalk(const ZkfFont& font, int code) : font_(font) {
  if (!zkf_has_glyph(font, code)) return;
  start_ = pos_ = static_cast<size_t>(font.offsets[code - font.first]);
  length_ = font.lengths[code - font.first];
  // Reads are bounded by the end of the image, not of the record; the record's length is tested
  // only between commands.
  end_ = font.image.size();
}

bool ZkfGlyphWalk::read16(int* v) {
  // Testing end_ first keeps end_ - 2 from wrapping on a tiny or unset range.
  if (end_ < 2 || pos_ > end_ - 2) return false;
  *v = static_cast<int16_t>(font_.image[pos_] | font_.image[pos_ + 1] << 8);
  pos_ += 2;
  return true;
}

bool ZkfGlyphWalk::read8(int* v) {
  if (pos_ >= end_) return false;
  *v = static_cast<int8_t>(font_.image[pos_++]);
  return true;
}

// One coordinate: absolute with scale 0, else relative to `from`.
bool ZkfGlyphWalk::coordinate(int scale, int from, int* v) {
  // A scaled value is one signed byte: from 100 with scale 3 and byte -2 it gives 94. An absolute
  // value takes two bytes.
  int raw = 0;
  if (scale == 0) return read16(v);
  if (!read8(&raw)) return false;
  *v = static_cast<int16_t>(from + raw * scale);
  return true;
}

bool ZkfGlyphWalk::next(ZkfCommand* c) {
  if (pos_ >= end_ || static_cast<uint16_t>(pos_ - start_) >= length_) return false;
  const int byte = font_.image[pos_++];
  // The low four bits hold the command and the high four the scale: 0x23 is command 3 with scale
  // 2, followed by four one-byte differences.
  const int op = byte & 15, scale = byte >> 4;
  if (op > 8) return false;
  *c = ZkfCommand{};
  c->op = op;
  // The pen is copied to locals, so a command cut short returns false without moving it.
  int x = pen_x_, y = pen_y_;
  switch (op) {
    // Command 0 carries a single value, returned in x[0], and sends the pen back to the origin.
    case 0:
      if (!coordinate(scale, 0, &c->x[0])) return false;
      c->count = 1;
      pen_x_ = pen_y_ = 0;
      return true;
    // Commands 5 and 7 change only x, 6 and 8 only y; the other coordinate comes from the pen, and
    // the code after the switch returns the full point.
    case 5:
    case 7:
      if (!coordinate(scale, x, &x)) return false;
      break;
    case 6:
    case 8:
      if (!coordinate(scale, y, &y)) return false;
      break;
    default: {
      const int points = op == 3 ? 2 : op == 4 ? 3 : 1;
      for (int i = 0; i < points; ++i) {
        // x and y advance with each point, so a second or third point is relative to the one
        // before it, not to the pen at the command's start.
        if (!coordinate(scale, x, &x) || !coordinate(scale, y, &y)) return false;
        c->x[i] = x, c->y[i] = y;
      }
      c->count = points;
      pen_x_ = static_cast<int16_t>(x), pen_y_ = static_cast<int16_t>(y);
      return true;
    }
  }
  c->x[0] = x, c->y[0] = y;
  c->count = 1;
  pen_x_ = static_cast<int16_t>(x), pen_y_ = static_cast<int16_t>(y);
  return true;
}

int zkf_kerning_units(const ZkfFont& font, int code, int next_code) {
  if (!font.kerning || code < font.first || code > font.last || next_code < font.first || next_code > font.last)
    return 0;
  const size_t i = static_cast<size_t>(code - font.first);
  const size_t at = font.kern_offsets[i];
  if (at == 0) return 0;
  for (int k = 0; k < font.kern_counts[i]; ++k) {
    const size_t p = at + 2u * static_cast<size_t>(k);
    // The first matching pair wins. Its second byte is signed, so FE means -2.
    if (font.image[p] == next_code) return static_cast<int8_t>(font.image[p + 1]);
  }
  return 0;
}

// ---- Writing ----

namespace {

// Appends to the caller's vector in the byte order Bytes reads. put16 and put32 overwrite bytes
// that must already be there, which lets tables be filled in later.
struct Out {
  std::vector<uint8_t>& b;
  void u8(int v) { b.push_back(static_cast<uint8_t>(v)); }
  void i16(int v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void i32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int s = 0; s < 32; s += 8) u8(static_cast<int>((u >> s) & 0xFF));
  }
  void put16(size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  void put32(size_t at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int s = 0; s < 4; ++s) b[at + s] = static_cast<uint8_t>((u >> (8 * s)) & 0xFF);
  }
};

bool fits16(int v) { return v >= -32768 && v <= 32767; }

// One coordinate of a command: absolute, or the scaled difference.
bool put_coordinate(Out& o, int scale, int value, int from, std::string* error) {
  if (scale == 0) {
    if (!fits16(value)) return *error = "a coordinate does not fit 16 bits", false;
    o.i16(value);
    return true;
  }
  // The inverse of ZkfGlyphWalk::coordinate: 94 from 100 with scale 3 is stored as -2, while a
  // difference of 7 is refused because 3 does not divide it.
  const int d = value - from;
  if (d % scale != 0 || d / scale < -128 || d / scale > 127)
    return *error = "a difference is not a signed byte times the scale", false;
  o.u8(d / scale & 0xFF);
  return true;
}

bool put_command(Out& o, const ZkfGlyphCommand& c, int* px, int* py, std::string* error) {
  if (c.op < 0 || c.op > 8 || c.scale < 0 || c.scale > 15) return *error = "a command or scale out of range", false;
  const bool one = c.op == 0 || c.op >= 5;
  // Commands 1 and 2 take one point, 3 takes two and 4 takes three, at two values each.
  const size_t values = one ? 1 : c.op == 3 ? 4 : c.op == 4 ? 6 : 2;
  if (c.xy.size() != values) return *error = "a command with the wrong number of values", false;
  o.u8(c.scale << 4 | c.op);
  // px and py must follow the pen exactly as the reader moves it, or later differences would be
  // decoded from another base.
  switch (c.op) {
    case 0:
      *px = *py = 0;
      return put_coordinate(o, c.scale, c.xy[0], 0, error);
    case 5:
    case 7:
      if (!put_coordinate(o, c.scale, c.xy[0], *px, error)) return false;
      *px = c.xy[0];
      return true;
    case 6:
    case 8:
      if (!put_coordinate(o, c.scale, c.xy[0], *py, error)) return false;
      *py = c.xy[0];
      return true;
    default:
      for (size_t i = 0; i < values; i += 2) {
        if (!put_coordinate(o, c.scale, c.xy[i], *px, error) || !put_coordinate(o, c.scale, c.xy[i + 1], *py, error))
          return false;
        *px = c.xy[i], *py = c.xy[i + 1];
      }
      return true;
  }
}

}  // namespace

// The error pointer may be null. The output is cleared first and filled as the writing goes on, so
// after a false return it can hold an unfinished font.
bool write_zkf_font(const ZkfFontSource& s, std::vector<uint8_t>* bytes, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  bytes->clear();
  Out o{*bytes};
  const int count = s.last - s.first + 1;
  // The codes are stored in one byte each and the header's length is read back as a signed 16-bit
  // number, hence 255 and 32767.
  if (s.version < 4 || s.version > 6 || s.first < 0 || s.last > 255 || count < 1 || s.glyphs.size() != size_t(count) ||
      (s.kerning && s.pairs.size() != size_t(count)) || s.header.size() > 32767)
    return *error = "the font's range, tables or header do not fit the format", false;
  o.i16(s.version);
  o.i16(static_cast<int>(s.header.size()));
  bytes->insert(bytes->end(), s.header.begin(), s.header.end());
  o.i16(s.grid_height);
  if (s.version == 6) o.i16(s.thickness);
  o.i16(s.grid_width);
  o.u8(s.first);
  o.u8(s.last);
  // Zeros hold the places of both tables until the records are written. A code with no commands
  // keeps its zero offset, which the reader takes as no glyph.
  const size_t offsets_at = bytes->size();
  for (int i = 0; i < count; ++i) o.i32(0);
  const size_t lengths_at = bytes->size();
  for (int i = 0; i < count; ++i) o.i16(0);
  o.i16(s.kerning ? 1 : 0);
  if (s.kerning) {
    const size_t lists_at = bytes->size();
    for (int i = 0; i < count; ++i) o.i16(0);
    for (int i = 0; i < count; ++i) {
      if (s.pairs[i].size() > 255) return *error = "more than 255 kerning pairs for one code", false;
      o.u8(static_cast<int>(s.pairs[i].size()));
    }
    // The lists come first, so that their 16-bit offsets reach them.
    for (int i = 0; i < count; ++i) {
      if (s.pairs[i].empty()) continue;
      if (bytes->size() > 65535) return *error = "the kerning lists lie beyond 64 KiB", false;
      o.put16(lists_at + 2 * i, static_cast<int>(bytes->size()));
      for (const ZkfKerningPair& p : s.pairs[i]) {
        o.u8(p.second);
        o.u8(p.adjustment & 0xFF);
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    if (s.glyphs[i].empty()) continue;
    const size_t at = bytes->size();
    // Each record starts from the origin, so no glyph depends on the one written before it.
    int px = 0, py = 0;
    for (const ZkfGlyphCommand& c : s.glyphs[i])
      if (!put_command(o, c, &px, &py, error)) return false;
    // The length field is an unsigned 16-bit number, so this is tested before put16 would cut it
    // down.
    if (bytes->size() - at > 65535) return *error = "a glyph record longer than 64 KiB", false;
    o.put32(offsets_at + 4 * i, static_cast<int32_t>(at));
    o.put16(lengths_at + 2 * i, static_cast<int>(bytes->size() - at));
  }
  return true;
}

/*
 * Converts dialog files between bytes and RrcDialog, and checks the bitmap files inside pictures.
 * Decoding walks the directory with one Reader and opens another at each entry's offset;
 * read_record then appends to the list of the entry's kind. Encoding builds all records first,
 * since the directory in front of them needs their sizes and offsets. Picture bytes are stored
 * unexamined on decoding, and inspect_bitmap judges them on its own when somebody wants to draw
 * them.
 */
#include "zsldlg/rrc_file.h"

#include <cstring>

namespace zsldlg {
namespace {

// Reads little-endian fields from a byte range, refusing any read past its end.
class Reader {
 public:
  Reader(const std::vector<uint8_t>& bytes, size_t at) : b_(bytes), at_(at) {}
  bool i32(int32_t& v) {
    // Subtracting after the first test cannot wrap, as at_ + 4 could. With 10 bytes and at_ at 7,
    // 3 are left and the read is refused without moving.
    if (at_ > b_.size() || b_.size() - at_ < 4) return false;
    uint32_t u = uint32_t(b_[at_]) | uint32_t(b_[at_ + 1]) << 8 | uint32_t(b_[at_ + 2]) << 16 | uint32_t(b_[at_ + 3]) << 24;
    // Copies the bit pattern, so FF FF FF FF reads as -1.
    std::memcpy(&v, &u, 4);
    at_ += 4;
    return true;
  }
  // Hands out a pointer into the source vector, not a copy. The negative test must come before the
  // cast, which would turn -1 into a huge size.
  bool bytes(int32_t n, const uint8_t*& p) {
    if (n < 0 || at_ > b_.size() || b_.size() - at_ < size_t(n)) return false;
    p = b_.data() + at_;
    at_ += size_t(n);
    return true;
  }
  bool text(std::string& s) {
    int32_t n = 0;
    const uint8_t* p = nullptr;
    if (!i32(n) || !bytes(n, p)) return false;
    s.assign(reinterpret_cast<const char*>(p), size_t(n));
    return true;
  }

 private:
  // Only a reference: the bytes must outlive the Reader.
  const std::vector<uint8_t>& b_;
  size_t at_;
};

bool read_common(Reader& r, RrcControl& c) {
  // The operands run left to right in the order of the file's fields, and the chain stops at the
  // first that fails.
  return r.i32(c.number) && r.text(c.name) && r.i32(c.x) && r.i32(c.y) && r.i32(c.width) && r.i32(c.height) &&
         r.text(c.caption);
}

bool read_drop_list(Reader& r, RrcDropList& d) {
  int32_t m = 0;
  // A negative count would skip the loop and pass for an empty list, so it is refused outright.
  if (!read_common(r, d) || !r.i32(m) || m < 0) return false;
  for (int32_t i = 0; i < m; ++i) {  // each item needs at least its 4-byte length: no huge reserve
    std::string item;
    if (!r.text(item)) return false;
    d.items.push_back(std::move(item));
  }
  // The selection is not compared with the item count here; users of selected check the range
  // themselves.
  return r.i32(d.selected);
}

bool read_picture(Reader& r, RrcPicture& p) {
  int32_t n = 0;
  const uint8_t* data = nullptr;
  if (!read_common(r, p) || !r.text(p.second_text) || !r.i32(n) || !r.bytes(n, data)) return false;
  // n cannot be negative here, since bytes refused that. 0 gives an empty bitmap, which
  // inspect_bitmap later turns down.
  p.bitmap.assign(data, data + n);
  return true;
}

// Controls are added first and filled in place, so a failed read leaves a partial one at the end
// of its list; decode_rrc then discards the whole dialog. A second dialog record overwrites the
// header of the first.
bool read_record(Reader& r, int32_t kind, RrcDialog& d) {
  switch (kind) {
    case kRrcDialog: return read_common(r, d.header);
    case kRrcPushButton: return read_common(r, d.push_buttons.emplace_back());
    case kRrcEdit: return read_common(r, d.edits.emplace_back());
    case kRrcStatic: return read_common(r, d.statics.emplace_back());
    case kRrcGroupBox: return read_common(r, d.group_boxes.emplace_back());
    case kRrcRadio: {
      RrcStateControl& c = d.radios.emplace_back();
      return read_common(r, c) && r.i32(c.state);
    }
    case kRrcCheck: {
      RrcStateControl& c = d.checks.emplace_back();
      return read_common(r, c) && r.i32(c.state);
    }
    case kRrcDropList: return read_drop_list(r, d.drop_lists.emplace_back());
    case kRrcPicture: return read_picture(r, d.pictures.emplace_back());
    // One entry of an unknown kind fails the whole file.
    default: return false;
  }
}

class Writer {
 public:
  void i32(int32_t v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    // Lowest byte first: 0x01020304 is written as 04 03 02 01.
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(u >> (8 * k)));
  }
  void text(const std::string& s) {
    i32(int32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  void common(const RrcControl& c) {
    i32(c.number);
    text(c.name);
    i32(c.x);
    i32(c.y);
    i32(c.width);
    i32(c.height);
    text(c.caption);
  }
  std::vector<uint8_t> out;
};

// Does no range check of its own: the caller must know that at + 3 lies within b.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16_at(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace

std::optional<RrcDialog> decode_rrc(const std::vector<uint8_t>& bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<RrcDialog> {
    if (error) *error = why;
    return std::nullopt;
  };
  Reader head(bytes, 0);
  int32_t count = 0;
  if (!head.i32(count) || count <= 0) return fail("no directory entries");
  // Dividing avoids an overflow that count * 12 could bring. A file of 40 bytes has room for (40 -
  // 4) / 12 = 3 entries.
  if (size_t(count) > (bytes.size() - 4) / 12) return fail("the directory is longer than the file");
  RrcDialog d;
  for (int32_t i = 0; i < count; ++i) {
    int32_t offset = 0, size = 0, kind = 0;
    // The results can be ignored, because the test above has shown that all entries lie within the
    // file. size is read only to step over it; a record ends where its own lengths say.
    head.i32(offset);
    head.i32(size);
    head.i32(kind);
    if (offset < 0 || size_t(offset) >= bytes.size()) return fail("entry " + std::to_string(i) + ": offset outside the file");
    Reader r(bytes, size_t(offset));
    if (!read_record(r, kind, d)) return fail("entry " + std::to_string(i) + ": malformed record of kind " + std::to_string(kind));
  }
  return d;
}

std::vector<uint8_t> encode_rrc(const RrcDialog& d) {
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> records;
  auto add = [&](int32_t kind, auto&& write) {
    Writer w;
    write(w);
    records.emplace_back(kind, std::move(w.out));
  };
  add(kRrcDialog, [&](Writer& w) { w.common(d.header); });
  for (const auto& c : d.push_buttons) add(kRrcPushButton, [&](Writer& w) { w.common(c); });
  for (const auto& c : d.edits) add(kRrcEdit, [&](Writer& w) { w.common(c); });
  for (const auto& c : d.statics) add(kRrcStatic, [&](Writer& w) { w.common(c); });
  for (const auto& c : d.group_boxes) add(kRrcGroupBox, [&](Writer& w) { w.common(c); });
  for (const auto& c : d.radios) add(kRrcRadio, [&](Writer& w) { w.common(c), w.i32(c.state); });
  for (const auto& c : d.checks) add(kRrcCheck, [&](Writer& w) { w.common(c), w.i32(c.state); });
  for (const auto& c : d.drop_lists)
    add(kRrcDropList, [&](Writer& w) {
      w.common(c);
      w.i32(int32_t(c.items.size()));
      for (const auto& item : c.items) w.text(item);
      w.i32(c.selected);
    });
  for (const auto& c : d.pictures)
    add(kRrcPicture, [&](Writer& w) {
      w.common(c);
      w.text(c.second_text);
      w.i32(int32_t(c.bitmap.size()));
      w.out.insert(w.out.end(), c.bitmap.begin(), c.bitmap.end());
    });
  Writer file;
  file.i32(int32_t(records.size()));
  // Records begin right after the count and the directory. With three of them the first is at 4 +
  // 36 = 40, and if it takes 50 bytes the second is at 90.
  int32_t offset = int32_t(4 + 12 * records.size());
  for (const auto& [kind, bytes] : records) {
    file.i32(offset);
    file.i32(int32_t(bytes.size()));
    file.i32(kind);
    offset += int32_t(bytes.size());
  }
  // Must follow the order of the directory loop, or the offsets written there would point at the
  // wrong records.
  for (const auto& rec : records) file.out.insert(file.out.end(), rec.second.begin(), rec.second.end());
  return file.out;
}

std::optional<BitmapInfo> inspect_bitmap(const std::vector<uint8_t>& f) {
  constexpr size_t kFileHeader = 14;
  // 54 bytes cover all the fixed fields read below, so u32_at and u16_at stay in range.
  if (f.size() < kFileHeader + 40 || f[0] != 'B' || f[1] != 'M') return std::nullopt;
  const uint32_t bits_offset = u32_at(f, 10);
  const uint32_t info_size = u32_at(f, kFileHeader);
  if (info_size < 40 || info_size > f.size() - kFileHeader) return std::nullopt;
  BitmapInfo b;
  b.width = u16_at(f, kFileHeader + 4);
  b.height = u16_at(f, kFileHeader + 8);
  b.bits_per_pixel = u16_at(f, kFileHeader + 14);
  const uint32_t used = u32_at(f, kFileHeader + 32);
  if (used != 0) {
    // A count of 300 becomes -1 here and is refused below.
    b.colours = used > 256 ? -1 : int(used);
  } else if (b.bits_per_pixel == 1 || b.bits_per_pixel == 4 || b.bits_per_pixel == 8) {
    // Without a stated count the depth decides: 4 bits give 16 colours, while 24 bits keep 0.
    b.colours = 1 << b.bits_per_pixel;
  }
  if (b.colours < 0) return std::nullopt;  // a colour count no palette can hold
  b.colour_table = kFileHeader + info_size;
  // The info_size test above keeps colour_table within the file, so this subtraction cannot wrap.
  if (f.size() - b.colour_table < size_t(b.colours) * 4) return std::nullopt;
  // An offset of 0 means the pixels follow the palette: a 40-byte header with 16 colours puts them
  // at 14 + 40 + 64 = 118.
  b.pixel_bits = bits_offset != 0 ? bits_offset : b.colour_table + size_t(b.colours) * 4;
  if (b.pixel_bits > f.size()) return std::nullopt;
  // The pixel rows the drawing reads must be there as well.
  const size_t row = (size_t(b.width) * size_t(b.bits_per_pixel) + 31) / 32 * 4;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits and take 32 bytes. A depth of 0
  // would make rows empty and pass any size, so it is refused; testing the height first avoids
  // dividing by zero.
  if (b.bits_per_pixel == 0 || (b.height > 0 && row > (f.size() - b.pixel_bits) / size_t(b.height))) return std::nullopt;
  return b;
}

}  // namespace zsldlg

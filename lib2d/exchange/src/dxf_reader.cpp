/*
 * Splits DXF text into groups, converts their values and moves the reading position through
 * blocks. DxfReadBlockHeader records where a block's content starts; DxfBeginInsert looks the
 * block up, pushes a frame and jumps there, and DxfEndBlock repeats the content for each copy
 * before it returns behind the INSERT. A block must therefore be read before an INSERT can find
 * it. The frames form a stack, so blocks may nest up to a limit. Malformed groups and exceeded
 * limits throw a DxfError that carries the line number. The layer levels live in the session, not
 * in the reader.
 */
#include "lib2d/exchange/dxf_reader.h"
#include "lib2d/context2d.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zor2d {

// 0 gives -1, 256 gives -2 and numbers outside that range give 0. For 96 the decade is 9 and the
// last digit is in the high half, so the result is 1; 94 gives 8.
int DxfColorToIndex(int n) {
  static const int kFirst[17] = {-1, 3, 8, 1, 2, 7, 11, 6, 6, 10, 8, 8, 9, 7, 11, 12, 6};
  if (n == 256) return -2;
  if (n < 0 || n > 256) return 0;
  if (n <= 16) return kFirst[n];
  if (n >= 250) return 6;
  // From 17 on the numbers run in decades: the low half of each decade
  // (x0 .. x5) and the high half (x6 .. x9) map by the decade's group.
  if (n < 20) return 3;
  const int decade = n / 10;
  const bool high = n % 10 >= 6;
  if (decade <= 3) return high ? 3 : 10;
  if (decade <= 6) return high ? 5 : 8;
  if (decade <= 10) return high ? 1 : 8;
  if (decade <= 14) return high ? 2 : 9;
  if (decade <= 18) return high ? 0 : 7;
  if (decade <= 22) return high ? 4 : 11;
  return high ? 3 : 10;  // 230 .. 249
}

DxfReader::DxfReader(std::string text, const DxfLimits& limits) : groups_(std::move(text)), limits_(limits) {}

void DxfReader::fail(int error, const std::string& what) const {
  throw DxfError(error, "строка " + std::to_string(line()) + ": " + what);
}

bool DxfReader::ReadDxfGroup() {
  using Step = utils::DxfGroupReader::Step;
  const Step step = groups_.next();
  if (step == Step::end) return false;
  // Groups read again for each copy of a block count again, so this also bounds the work that
  // nested INSERTs can cause.
  if (++groups_read_ > limits_.max_groups)
    fail(kDxfTooLarge, "больше " + std::to_string(limits_.max_groups) + " групп");
  if (step == Step::bad_code) fail(kDxfBadGroup, "ожидался код группы");
  if (step == Step::no_value) fail(kDxfBadGroup, "у группы нет строки значения");
  return true;
}

double DxfReader::number() const {
  // strtod needs a terminated string, hence the copy. Leftover characters are refused, and so are
  // "inf" and "nan", which strtod itself accepts.
  const std::string v(word());
  char* end = nullptr;
  const double d = v.empty() ? 0 : std::strtod(v.c_str(), &end);
  if (v.empty() || !end || *end || !std::isfinite(d)) fail(kDxfBadGroup, "ожидалось число");
  return d;
}

int DxfReader::integer() const {
  const double d = number();
  // The range is tested before the cast, because converting a double that does not fit is
  // undefined. A fraction is cut off: 3.7 gives 3.
  if (d < -2147483647.0 || d > 2147483647.0) fail(kDxfBadGroup, "ожидалось целое число");
  return static_cast<int>(d);
}

int DxfReader::line() const { return groups_.line(); }

std::string DxfReader::DxfReadLayerEntry() {
  std::string name;
  while (ReadDxfGroup()) {
    if (code() == 0) return name;
    if (code() == 2) name = std::string(word());
  }
  return name;
}

void DxfReader::DxfReadBlockHeader() {
  DxfBlockEntry b;
  std::string name;
  bool named = false;
  while (ReadDxfGroup()) {
    if (code() == 0) break;
    switch (code()) {
      case 2:
        name = value();
        // The content starts right after the name, so each replay passes over the rest of the
        // header again. A later block of the same name replaces this entry.
        b.start = groups_.position();
        named = true;
        break;
      case 10: b.base[0] = number(); break;
      case 20: b.base[1] = number(); break;
      case 30: b.base[2] = number(); break;
      default: break;
    }
  }
  if (named) blocks_[name] = b;
}

void DxfReader::DxfBeginInsert() {
  DxfInsertFrame f;
  const DxfBlockEntry* block = nullptr;
  double n[3] = {0, 0, 0};
  // Trails the reading by one group: it moves on only after a group that belongs to the INSERT, so
  // at the break it still points before the code-0 group.
  size_t back = groups_.position();
  while (ReadDxfGroup()) {
    if (code() == 0) break;
    switch (code()) {
      case 2: {
        auto it = blocks_.find(value());
        block = it == blocks_.end() ? nullptr : &it->second;
        break;
      }
      case 10: case 20: case 30: f.at[code() / 10 - 1] = number(); break;
      case 41: case 42: case 43: f.scale[code() - 41] = number(); break;
      case 44: f.column_spacing = number(); break;
      case 45: f.row_spacing = number(); break;
      case 50: f.rotation = number(); break;
      case 70: f.columns = integer(); break;
      case 71: f.rows = integer(); break;
      case 210: case 220: case 230: n[code() / 10 - 21] = number(); break;
      default: break;
    }
    back = groups_.position();
  }
  // The position of the code-0 group that ends the INSERT: its lines were
  // read last, so the return goes to the start of its code line.
  f.return_position = back;
  // No jump is made here, so the code-0 group that ended the INSERT stays current.
  if (!block) return;  // an unknown block: the INSERT places nothing
  if (f.columns < 1) f.columns = 1;
  if (f.rows < 1) f.rows = 1;
  if (static_cast<int64_t>(f.columns) * f.rows > limits_.max_copies)
    fail(kDxfTooLarge, "INSERT на " + std::to_string(f.columns) + " x " + std::to_string(f.rows) + " копий");
  if (static_cast<int>(frames_.size()) >= limits_.max_depth)
    fail(kDxfBlockFault, "блоки вложены глубже " + std::to_string(limits_.max_depth) + " уровней");
  std::memcpy(f.base, block->base, sizeof f.base);
  f.extrusion = utils::dxf_axes(n[0], n[1], n[2]);
  f.block_start = block->start;
  frames_.push_back(f);
  groups_.seek(f.block_start);
}

void DxfReader::DxfEndBlock() {
  if (frames_.empty()) fail(kDxfBlockFault, "ENDBLK вне блока");
  DxfInsertFrame& f = frames_.back();
  // Columns run fastest: 2 columns and 3 rows play the block six times, and after each second pass
  // the row advances.
  if (++f.column >= f.columns) {
    f.column = 0;
    ++f.row;
  }
  if (f.row < f.rows) {
    groups_.seek(f.block_start);
  } else {
    // The seek must come before pop_back, which destroys the frame f refers to.
    groups_.seek(f.return_position);
    frames_.pop_back();
  }
}

DxfLayerLevels& dxf_layer_levels() {
  return session_context2d().parts.get<DxfLayerLevels>();
}

void reset_dxf_layer_levels() { dxf_layer_levels() = DxfLayerLevels{}; }

}  // namespace zor2d

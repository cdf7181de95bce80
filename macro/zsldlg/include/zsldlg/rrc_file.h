#pragma once
// The .rrc dialog file: a binary description of one script dialog (its
// header and its controls), written by the dialog-script compiler and read
// by the script dialog extension. Little-endian, strings in Windows-1251
// without terminators:
//   count (int32, > 0), then count directory entries {offset, size, kind}
//   (int32 each); each record starts with number, name length, name,
//   x, y, width, height, caption length, caption; radio buttons and check
//   boxes add a state, drop lists their items and selection, pictures a
//   second text and a whole bitmap file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zsldlg/export.h"

namespace zsldlg {

enum RrcKind : int32_t {
  kRrcDialog = 0,
  kRrcPushButton = 1,
  kRrcEdit = 2,
  kRrcStatic = 3,
  kRrcGroupBox = 4,
  kRrcRadio = 5,
  kRrcCheck = 6,
  kRrcDropList = 7,
  kRrcPicture = 8,
};

struct RrcControl {
  int32_t number = 0;
  std::string name;
  int32_t x = 0, y = 0, width = 0, height = 0;
  std::string caption;
  bool enabled = true;
};

struct RrcEdit : RrcControl {
  std::optional<std::string> value;  // none until a value is set or read back
};

struct RrcStateControl : RrcControl {
  int32_t state = 0;  // 1 selected or checked
};

struct RrcDropList : RrcControl {
  std::vector<std::string> items;
  int32_t selected = -1;
};

struct RrcPicture : RrcControl {
  std::string second_text;
  std::vector<uint8_t> bitmap;  // a whole bitmap file
};

struct RrcDialog {
  RrcControl header;
  std::vector<RrcControl> push_buttons;
  std::vector<RrcEdit> edits;
  std::vector<RrcControl> statics;
  std::vector<RrcControl> group_boxes;
  std::vector<RrcStateControl> radios;
  std::vector<RrcStateControl> checks;
  std::vector<RrcDropList> drop_lists;
  std::vector<RrcPicture> pictures;
};

// Reads a file's bytes. Every count, length and offset is checked against
// the bytes there are: a malformed file gives nullopt and *error says why,
// never a read beyond the data.
ZSLDLG_API std::optional<RrcDialog> decode_rrc(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
// The file's bytes: the dialog record first, then the lists in kind order.
ZSLDLG_API std::vector<uint8_t> encode_rrc(const RrcDialog& dialog);

// A picture's bitmap file, checked: sizes, offsets and the colour count lie
// within the bytes. width and height are the low 16 bits of the info
// header's values; colours is the palette's size (0 for none).
struct BitmapInfo {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  int colours = 0;
  size_t colour_table = 0;  // offset of the colour table in the file
  size_t pixel_bits = 0;    // offset of the pixel bits in the file
};
ZSLDLG_API std::optional<BitmapInfo> inspect_bitmap(const std::vector<uint8_t>& file);

}  // namespace zsldlg

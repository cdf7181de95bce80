#pragma once
// The reading layer of the DXF import: the text form of the format (a group
// code line, then a value line) read from the file held in memory, the
// keywords, the LAYER table's level names, the index of block definitions,
// the replay of blocks for INSERT entities through a stack of placement
// frames (nested inserts, column and row arrays), the arbitrary axis
// algorithm of entity extrusions and the DXF colour numbers mapped to the
// 16-colour palette.
//
// One reader serves one import: the blocks and frames of a file never
// reach the next. The layer names and the levels they went to are kept
// while the library is loaded (DxfLayerLevels), so that a layer keeps its
// level in every later import. Every bound a hostile file could push (file
// size, nesting, copies, groups read, vertices, layers) is checked and ends
// the import with a DxfError naming what was wrong.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "utils/dxf_groups.h"

namespace zor2d {

struct DxfLimits {
  size_t max_file_bytes = size_t{1} << 30;
  int max_depth = 32;                    // nested inserts being replayed
  int64_t max_copies = 1'000'000;        // columns × rows of one INSERT
  int64_t max_groups = 500'000'000;      // groups read in one import, replays included
  int64_t max_vertices = 4'000'000;      // vertices, control points or knots of one entity
  int max_new_layers = 4096;             // layer names one import adds
  // Control points of the splines one import makes, replays included: an
  // ellipse or a NURBS curve makes more of them than it has groups.
  int64_t max_spline_points = 16'000'000;
};

// A fault of the file that ends the import: the message number (an error
// of the message table) and the text it is formatted with.
class DxfError : public std::runtime_error {
 public:
  DxfError(int error, std::string detail) : std::runtime_error(detail), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// Errors of the DXF and PostScript imports (text n + 20000).
inline constexpr int kDxfBadGroup = 771;      // "line %d: ..." the file is not DXF text
inline constexpr int kDxfTooLarge = 772;      // a count above its bound
inline constexpr int kDxfBlockFault = 773;    // block nesting, ENDBLK outside a block
inline constexpr int kDxfTruncated = 774;     // the file ends inside an entity
inline constexpr int kDxfNoEntities = 775;    // no ENTITIES section

// An entity's own axes (the arbitrary axis algorithm of its extrusion).
using DxfExtrusion = utils::DxfAxes;

// One INSERT being replayed: the placement of its current copy, how many
// copies it makes and where its block and the entities after it start.
struct DxfInsertFrame : utils::DxfPlacement {
  int columns = 1, rows = 1;
  size_t block_start = 0;
  size_t return_position = 0;
};

// DXF colour number to palette index; -1 by block (0), -2 by layer (256).
int DxfColorToIndex(int number);

class DxfReader {
 public:
  DxfReader(std::string text, const DxfLimits& limits);
  DxfReader(const DxfReader&) = delete;
  DxfReader& operator=(const DxfReader&) = delete;

  // Reads the next group; false at the end of the text (the group stays).
  bool ReadDxfGroup();
  int code() const { return groups_.code(); }
  const std::string& value() const { return groups_.value(); }
  // The value without the blanks around it (names of layers).
  std::string_view word() const { return groups_.word(); }
  // 1-based line of the current value.
  int line() const;
  // The value as a number; a value that is no number is a DxfError.
  double number() const;
  int integer() const;
  // The current group is the code-0 keyword (the whole value, blanks around
  // it aside).
  bool is_keyword(std::string_view keyword) const { return is(0, keyword); }
  bool is(int code, std::string_view text) const { return groups_.is(code, text); }

  // Placement of the current entity's points: its extrusion, then every
  // frame from the innermost insert out.
  DxfExtrusion extrusion;
  void SetDxfExtrusion(double nx, double ny, double nz) { extrusion = utils::dxf_axes(nx, ny, nz); }
  void DxfPlacePoint(double& x, double& y, double& z) const { utils::dxf_place(extrusion, frames_, x, y, z); }
  void DxfPlacePoint(double& x, double& y) const {
    double z = 0;
    DxfPlacePoint(x, y, z);
  }
  // True when inserts are being replayed.
  bool inside_insert() const { return !frames_.empty(); }
  // Nothing is left to read.
  bool at_end() const { return groups_.at_end(); }

  // With code-0 "LAYER" current: reads the entry; its name, empty when none.
  std::string DxfReadLayerEntry();
  // With code-0 "BLOCK" current: indexes the definition (a later one of the
  // same name replaces an earlier).
  void DxfReadBlockHeader();
  // With code-0 "INSERT" current: pushes a frame and moves to the block's
  // definition; an unknown block drops the INSERT.
  void DxfBeginInsert();
  // "ENDBLK" met while entities are read: the next copy, or back after the
  // INSERT once the last copy was read.
  void DxfEndBlock();

  const DxfLimits& limits() const { return limits_; }
  [[noreturn]] void fail(int error, const std::string& what) const;

 private:
  utils::DxfGroupReader groups_;
  DxfLimits limits_;
  int64_t groups_read_ = 0;

  struct DxfBlockEntry {
    size_t start = 0;
    double base[3] = {0, 0, 0};
  };
  std::unordered_map<std::string, DxfBlockEntry> blocks_;
  std::vector<DxfInsertFrame> frames_;
};

// The layers the imports met: each name with its level, and the level the
// next new name takes (1 when the library is loaded).
struct DxfLayerLevels {
  std::unordered_map<std::string, int> levels;
  int next = 1;
};
DxfLayerLevels& dxf_layer_levels();
// Forgets every layer (the library's state when it is loaded).
void reset_dxf_layer_levels();

}  // namespace zor2d

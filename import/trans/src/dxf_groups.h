#pragma once
// The reading layer of DXF drawings: the group pairs of the file (code
// line, value line) as the reader of utils reads them, keywords compared as
// whole values, the index of block definitions and the placement of an
// entity's points through its extrusion and the frames of the INSERTs being
// replayed.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "model_items.h"
#include "utils/dxf_groups.h"

namespace trans::dxf {

struct Group {
  int code = 0;
  std::string value;  // without its line end
};

// The groups of a DXF text (LF or CR LF); false when the text is no group
// pairs (a code line that is no number, or a code without its value).
bool read_groups(const std::string& text, std::vector<Group>& groups);

// The value is the keyword (blanks around it aside).
bool is(const Group& g, const char* keyword);
double real(const Group& g);
int integer(const Group& g);

// The extrusion of an entity or INSERT (its own axes) and one INSERT
// being replayed, as the DXF group reader of utils gives them.
using Extrusion = utils::DxfAxes;
using Frame = utils::DxfPlacement;

// An entity's point in the model: its extrusion, then every frame from the
// innermost INSERT out.
P3 place(const P3& p, const Extrusion& e, const std::vector<Frame>& frames);

// The block definitions of the groups: name -> index of the first group
// after the block's header, with its base point. A later definition of a
// name replaces an earlier one.
struct Block {
  size_t start = 0;
  P3 base;
};
std::map<std::string, Block> index_blocks(const std::vector<Group>& groups);

}  // namespace trans::dxf

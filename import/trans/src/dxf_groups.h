#pragma once
// The reading layer of DXF drawings: the group pairs of the file (code
// line, value line), keywords compared by prefix, the index of block
// definitions and the placement of an entity's points through its
// extrusion (the arbitrary axis algorithm) and the frames of the INSERTs
// being replayed.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "model_items.h"

namespace trans::dxf {

struct Group {
  int code = 0;
  std::string value;  // without its line end
};

// The groups of a DXF text (LF or CR LF); false when the text is no group
// pairs (a code line that is no number, or a code without its value).
bool read_groups(const std::string& text, std::vector<Group>& groups);

// The value begins with the keyword.
bool is(const Group& g, const char* keyword);
double real(const Group& g);
int integer(const Group& g);

// The extrusion of an entity or INSERT: present when the normal is not
// zero; then X, Y and N are its axes.
struct Extrusion {
  bool present = false;
  P3 x, y, n;
};
Extrusion make_extrusion(double nx, double ny, double nz);
P3 ocs_to_wcs(const Extrusion& e, const P3& p);

// One INSERT being replayed: the placement of its block's points.
struct Frame {
  P3 base, at;
  double scale[3] = {1, 1, 1};
  double rotation = 0;  // degrees
  double column_spacing = 0, row_spacing = 0;
  int column = 0, row = 0;
  Extrusion extrusion;
};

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

/*
 * Flattens DXF text into a list of code and value pairs, then scans that list for block headers.
 * Values stay text until real or integer converts them. Block starts are indices into the same
 * list, so they hold only while it keeps its order.
 */
#include "dxf_groups.h"

#include <cmath>
#include <cstdlib>

namespace trans::dxf {

bool read_groups(const std::string& text, std::vector<Group>& groups) {
  using Step = utils::DxfGroupReader::Step;
  utils::DxfGroupReader reader(text);
  for (;;) {
    const Step step = reader.next();
    if (step == Step::end) return true;
    if (step != Step::group) return false;
    groups.push_back({reader.code(), reader.value()});
  }
}

bool is(const Group& g, const char* keyword) { return utils::dxf_word(g.value) == keyword; }

double real(const Group& g) {
  // Text without a leading number gives 0, as do infinities and NaN.
  const double v = std::strtod(g.value.c_str(), nullptr);
  return std::isfinite(v) ? v : 0.0;
}

int integer(const Group& g) {
  const long v = std::strtol(g.value.c_str(), nullptr, 10);
  // Clamping before the cast keeps it within int: 5000000000 becomes 1000000000 where long is 64
  // bits.
  return v < -1000000000L ? -1000000000 : (v > 1000000000L ? 1000000000 : static_cast<int>(v));
}

P3 place(const P3& p, const Extrusion& e, const std::vector<Frame>& frames) {
  P3 q = p;
  utils::dxf_place(e, frames, q.x, q.y, q.z);
  return q;
}

std::map<std::string, Block> index_blocks(const std::vector<Group>& groups) {
  std::map<std::string, Block> blocks;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code != 0 || !is(groups[i], "BLOCK")) continue;
    std::string name;
    Block b;
    size_t k = i + 1;
    for (; k < groups.size() && groups[k].code != 0; ++k) {
      const Group& g = groups[k];
      if (g.code == 2) name = g.value;
      if (g.code == 10) b.base.x = real(g);
      if (g.code == 20) b.base.y = real(g);
      if (g.code == 30) b.base.z = real(g);
    }
    b.start = k;
    if (!name.empty()) blocks[name] = b;
    // The loop's increment then lands on k, so a BLOCK directly after this header is still seen.
    i = k - 1;
  }
  return blocks;
}

}  // namespace trans::dxf

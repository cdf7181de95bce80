// The current milling tool of the 2D library.
#include "lib2d/machining/milling_tool.h"

#include <algorithm>

namespace zor2d {

MillingTool2D& DetailMillTool2D() {
  static MillingTool2D tool;
  return tool;
}

void SetMillToolFromCutter2D(const Freza5Record& cutter) {
  MillingTool2D& t = DetailMillTool2D();
  t.diameter = cutter.Diametr;
  t.corner_radius = cutter.Radius;
  t.length = std::max(cutter.Length_max, cutter.Length);
  t.position = cutter.Position;
}

}  // namespace zor2d

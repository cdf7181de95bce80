// The current milling tool of the 2D library.
#include "lib2d/machining/milling_tool.h"

#include <algorithm>
#include <cmath>

#include "lib2d/context2d.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/settings2d.h"

namespace zor2d {

MillingTool2D& DetailMillTool2D() {
  return detail_context2d().parts.get<MillingTool2D>();
}

void SetMillToolFromCutter2D(const Freza5Record& cutter) {
  MillingTool2D& t = DetailMillTool2D();
  t.diameter = cutter.Diametr;
  t.corner_radius = cutter.Radius;
  t.length = std::max(cutter.Length_max, cutter.Length);
  t.position = cutter.Position;
}

namespace {

// "path.tmp" with the tool line (the seven-number one with the first
// technology height for a tapered cutter), the header, the cutter's name
// and the toolpath kind.
bool create_toolpath(const Freza5Record& cutter, double length, int kind) {
  int error = 0;
  if (!CreateTextToolpath(kWorkToolpath, &error) || error) return false;
  const MillingTool2D& t = DetailMillTool2D();
  if (std::fabs(cutter.Konus) >= get_Zor_epsilon_2d()) {
    double h1 = 0, h2 = 0, h3 = 0, h4 = 0;
    ToolpathGetHeights(&h1, &h2, &h3, &h4);
    WriteToolpathStart7(cutter.Diametr, cutter.Radius, cutter.Length, cutter.Position, h1, cutter.Konus,
                        cutter.Min_diametr);
  } else {
    WriteToolpathStart(t.diameter, t.corner_radius, length, t.position);
  }
  WriteToolpathHeader();
  WriteToolpathToolName(cutter.Name);
  WriteToolpathKind(kind);
  return true;
}

}  // namespace

bool CreateMillingToolpath(const Freza5Record& cutter) {
  return create_toolpath(cutter, DetailMillTool2D().length, kToolpathKindContourMilling);
}

bool CreateMarkingToolpath(const Freza5Record& cutter) {
  return create_toolpath(cutter, cutter.Length, kToolpathKindMarking);
}

}  // namespace zor2d

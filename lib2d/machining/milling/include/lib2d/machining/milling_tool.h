#pragma once
// The 2D library's current milling tool: the values the machining
// commands write into the tool line of the toolpath they make.
#include "lib2d/machining/machining_params.h"

namespace zor2d {

struct MillingTool2D {
  double diameter = 10.0;
  double corner_radius = 0.0;
  double length = 10.0;  // working length
  int position = 1;
};

MillingTool2D& DetailMillTool2D();
// Diameter, corner radius, position and the working length (the larger of
// Length_max and Length) of a cutter record into the current tool.
void SetMillToolFromCutter2D(const Freza5Record& cutter);
// Creates "path.tmp" with the tool line of the current tool (the
// seven-number line with the first technology height for a tapered
// cutter), the header, the cutter's name and the toolpath kind of contour
// milling; false when it cannot be created.
bool CreateMillingToolpath(const Freza5Record& cutter);
// The same for marking: the tool line carries the cutter's own length and
// the toolpath is of the marking kind.
bool CreateMarkingToolpath(const Freza5Record& cutter);

}  // namespace zor2d

#pragma once
#include <vector>
#include "fiveaxis/path5x_points.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
// Milling with the side of the tool along the ruled surface between two
// guide lines: at each station the tool axis lies along the ruling that
// joins corresponding points of the lines, the tool stands off the ruled
// surface by half its diameter plus an allowance and its tip comes down
// the ruling until it rests on a floor surface; passes are stacked along
// the axis.

namespace zor::fiveaxis {

inline constexpr int kMessageProgressTwoLines = 247;

struct TwoLinesParams5x {
  double diameter = 10, corner_radius = 0;
  int passes = 1;
  double pass_step = 0;  // 0 with passes > 1: divide the way up to the upper surface
  double side_allowance = 0, floor_allowance = 0;
  int lead_in_kind = 0, lead_out_kind = 0;
  double lead_in[3] = {}, lead_out[3] = {};
  double lead_in_clearance = 0, lead_out_clearance = 0;
  bool zigzag = false;
  double step = 1;        // along the guide lines
  bool on_lines = false;  // the tool axis runs through the lines themselves
};

struct TwoLinesInput5x {
  Obj3D* line1 = nullptr;  // the holder's side: the axis points towards it
  Obj3D* line2 = nullptr;
  Obj3D* floor = nullptr;
  int floor_side = 1;      // the side of the floor the tool stays on
  Obj3D* upper = nullptr;  // optional
  int side = 1;            // of the ruled surface, along (P1 - P2) x T1
  std::vector<Point3d> pairs;  // corresponding points: on line 1, on line 2, ...
};

// A ball end mill: diameter and twice the corner radius agree within the
// model tolerance.
bool is_ball_5x(double diameter, double corner_radius);

struct TwoLinesStation5x {
  double t1 = 0, t2 = 0;  // fractions of each line's length
};
// The stations along both lines, section by section between the
// corresponding pairs, with stations added where a chord leaves its line
// by the model tolerance or more; a Result5x code in *result.
std::vector<TwoLinesStation5x> two_lines_stations(const TwoLinesInput5x& in, double step, int* result);

// The worker: the passes appended to *head; a Result5x code.
int two_lines_5x_points(const TwoLinesInput5x& in, const TwoLinesParams5x& p, Path5xPoint** head);

}  // namespace zor::fiveaxis

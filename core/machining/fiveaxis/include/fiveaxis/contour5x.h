#pragma once
#include <vector>
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/path5x_points.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
// The 5-axis contour: a ball-end cutter along a guide curve on a surface,
// its axis by one of five rules.

namespace zor::fiveaxis {

enum ContourRule { kRuleAxisLines = 0, kRuleSecondCurve = 1, kRuleFixedPoint = 2, kRuleLineFrame = 3, kRuleSurfaceFrame = 4 };


struct AxisLine5x {
  Point3d first, last;  // the line's first and last point
};

struct ContourParams5x {
  double radius = 5, allowance = 0, step = 1;
  int rule = kRuleSurfaceFrame;
  int lead_in_kind = 0, lead_out_kind = 0;
  double lead_in[3] = {}, lead_out[3] = {};
  double lead_in_clearance = 0, lead_out_clearance = 0;
};

struct ContourInput5x {
  const SurfaceData* surface = nullptr;
  int side = 1;                      // +1 or -1: the side of the surface the tool runs on
  Obj3D* guide = nullptr;
  std::vector<AxisLine5x> axis_lines;  // rule 0
  Obj3D* second = nullptr;             // rule 1
  std::vector<AxisLine5x> sync_lines;  // rule 1: first point on the guide, last on the second curve
  bool has_point = false;              // rule 2
  Point3d point{0, 0, 0};
  Obj3D* law1 = nullptr;  // rules 3, 4
  Obj3D* law2 = nullptr;
  Point3d f1{0, 0, 1}, f2{0, 1, 0}, f3{1, 0, 0};  // rule 3
  const SurfaceData* frame_surface = nullptr;      // rule 4
  double base_code = 0, code1 = 0, code2 = 0;      // rule 4
};

// The sample positions 0, 1/n, .. 1 along the guide, n = max(ceil(L /
// step), 3), at equal arc length. Empty for a guide of no length; a step
// of no length (or not finite) gives none either.
std::vector<double> guide_positions(Obj3D* guide, double step, double* length);

// Axis by table: the direction at position t among entries sorted by s.
struct AxisKey5x {
  double s = 0;
  Point3d d{0, 0, 1};
};
Point3d interpolate_axis_table(double t, const std::vector<AxisKey5x>& table);
// Position on the second curve of t among the pairs (s, s') sorted by s.
double sync_map(double t, const std::vector<std::pair<double, double>>& pairs);

// The worker: the toolpath points of the contour appended to *head; a
// Result5x code.
int contour_5x_points(const ContourInput5x& in, const ContourParams5x& p, Path5xPoint** head);

}  // namespace zor::fiveaxis

#pragma once
#include <vector>
#include "fiveaxis/contour5x.h"
#include "fiveaxis/path5x_points.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
// Spiral milling: a band of one surface between two closed boundaries (two
// guide curves on it, or two parameter lines of a surface closed across
// one direction) machined in one pass that winds round the band from the
// start boundary to the end boundary, the tool axis blended from the
// start boundary's definition to the end boundary's.

namespace zor::fiveaxis {

struct SpiralParams5x {
  double radius = 5, allowance = 0;
  int passes = 3;  // the start pass, passes - 2 turns, the end pass
  int lead_in_kind = 0, lead_out_kind = 0;
  double lead_in[3] = {}, lead_out[3] = {};
  double lead_in_clearance = 0, lead_out_clearance = 0;
  double spacing = 1;  // largest point spacing along the boundaries
  int start_rule = kRuleSurfaceFrame, end_rule = kRuleSurfaceFrame;
  bool no_refine = false, start_only = false, end_only = false;
};

struct SpiralInput5x {
  const SurfaceData* surface = nullptr;
  int side = 1;         // the machining side: along du x dv or against it
  bool loop_u = false;  // the band winds round the first parameter (else the second)
  // Between guide curves (both closed) ...
  Obj3D* guide1 = nullptr;
  Obj3D* guide2 = nullptr;
  // ... or, without them, between the parameter lines at the fractions
  // start and end of the run direction, from the seam (a fraction of the
  // loop direction) in the sense dir (+1 or -1).
  double seam = 0, start = 0, end = 1;
  int dir = 1;
  // The tool-axis definitions at the start and end boundary (their side is
  // the machining side).
  ContourInput5x start_axis, end_axis;
};

// Two rails of M (u, v) points with the unit tool axis at each.
struct SpiralRails5x {
  std::vector<Point3d> uv1, uv2, a1, a2;
  bool loop_u = false;
  double loop_range = 1;
};

struct SpiralSample5x {
  double u = 0, v = 0;
  Point3d axis{0, 0, 1};
  double f = 0;  // turn j, rail index k of M: j + k / M
  int pass = 0;  // 0 start, 1 turn, 2 end
};

// The start pass (rail 1 whole), turns - 1 turns of rail indices 1 .. M -
// 1 blended from rail 1 towards rail 2 (the loop parameter the short way
// round), then rail 2 from index 1.
std::vector<SpiralSample5x> spiral_samples(const SpiralRails5x& rails, int turns);

// The rails of the band and their axes; a Result5x code.
int spiral_rails(const SpiralInput5x& in, const SpiralParams5x& p, SpiralRails5x& out);

// The worker: the path appended to *head; a Result5x code.
int spiral_5x_points(const SpiralInput5x& in, const SpiralParams5x& p, Path5xPoint** head);

}  // namespace zor::fiveaxis

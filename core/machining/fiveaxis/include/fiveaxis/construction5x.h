#pragma once
#include <vector>
#include "fiveaxis/contour5x.h"
#include "fiveaxis/tilt_law_graph.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
// The construction commands of the 5-axis menu that build geometry, not
// toolpaths: the tilt-law graphs of axis lines along a guide (case 10) and
// tool-vector lines along a curve on a surface (case 6).

namespace zor::fiveaxis {

// The two tilt graphs of the axis lines placed along the guide: each
// line's position is that of its first point's nearest point on the guide,
// its direction from first to last point. Round a closed guide the graphs
// end with the direction of the line met first. Empty for a guide of no
// length.
TiltGraphs case10_graphs(Obj3D* guide, const std::vector<AxisLine5x>& lines);
// The graphs as two splines through their points, and the four marker
// lines at x = 100, committed under one undo step; false when an entity
// cannot be made (what was made stays under the step).
bool commit_case10_graphs(const TiltGraphs& g);

struct ConvecParams5x {
  int lines = 1;
  double length = 20;
  double b1 = 0, a1 = 0, b2 = 0, a2 = 0;  // degrees: B about N x T, A about T
  bool surface_directions = false;         // base among N, Su, -Su, Sv, -Sv
};

struct ConvecInput5x {
  const SurfaceData* surface = nullptr;
  int side = 1;
  Obj3D* curve = nullptr;
  Point3d p1{0, 0, 0};
  bool has_p2 = false;
  Point3d p2{0, 0, 0};
};

// The candidate base directions at a curve point with unit tangent T and
// unit normal N (times the side) at (u, v).
std::vector<Point3d> convec_candidates(const SurfaceData* s, double u, double v, const Point3d& T, const Point3d& N,
                                       bool surface_directions);

// What the user answers while the lines are made: the direction of travel
// (+1 / -1, 0 cancelled) and the base direction (1-based, 0 cancelled).
struct ConvecChoices {
  int (*travel)(const Point3d& at, const Point3d& tangent) = nullptr;
  int (*base)(const Point3d& at, const std::vector<Point3d>& candidates) = nullptr;
};

// The tool-vector lines (start, end) along the curve; a Result5x code.
int convec_lines(const ConvecInput5x& in, const ConvecParams5x& p, const ConvecChoices& ask,
                 std::vector<std::pair<Point3d, Point3d>>& out);

}  // namespace zor::fiveaxis

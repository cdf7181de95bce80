#pragma once
#include <utility>
#include <vector>
#include "fiveaxis/contour5x.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/surface_foot5x.h"
// The tool axis of the five rules at a position along a guide: axis lines
// placed along it, a second curve followed in step (optionally through
// linking lines), a fixed point, a frame of lines turned by two law
// graphs, or a surface's own frame turned likewise (the surface normal
// without one).

namespace zor::fiveaxis {

struct AxisRules5x {
  const ContourInput5x& in;
  int rule = kRuleSurfaceFrame;
  std::vector<AxisKey5x> table;                  // axis lines by position
  std::vector<std::pair<double, double>> pairs;  // guide position -> second curve position
  CurveSamples5x second;

  AxisRules5x(const ContourInput5x& input, int r) : in(input), rule(r) {}
  // The rule's tables measured along the guide (sampled at step); without
  // a guide every line and link counts at position 0. False when the
  // second curve cannot be sampled.
  bool prepare(const CurveSamples5x* guide, double step);
  // The unit axis at position t where the surface point and normal are f.
  Point3d axis(double t, const SurfaceFrame5x& f) const;
};

}  // namespace zor::fiveaxis

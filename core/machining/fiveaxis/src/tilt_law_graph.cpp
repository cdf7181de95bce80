/*
 * Turns tool axes given at positions along a path into two graphs of tilt in degrees, about Y and
 * about X, over 0 to 100 percent. Entries may come in any order; they are sorted, and of several
 * at one position the first given is kept.
 */
#include "fiveaxis/tilt_law_graph.h"

#include <algorithm>
#include <cmath>

namespace zor::fiveaxis {
namespace {
constexpr double kDegrees = 57.29577951308232;
}  // namespace

TiltAngles tilt_angles(const Point3d& d) {
  TiltAngles a;
  // The clamp keeps a component that rounding pushed past 1 from making asin return NaN. An x of
  // 0.5 gives 30 degrees.
  a.about_y = std::asin(std::clamp(d.x, -1.0, 1.0)) * kDegrees;
  // A level axis has no quotient d.y / d.z: its limit, a quarter turn
  // against the side d.y points to.
  if (d.z != 0)
    a.about_x = -std::atan(d.y / d.z) * kDegrees;
  else
    a.about_x = d.y > 0 ? -90.0 : d.y < 0 ? 90.0 : 0.0;
  return a;
}

TiltGraphs tilt_law_graphs(const std::vector<AxisAtPosition>& entries) {
  std::vector<AxisAtPosition> sorted = entries;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.s < b.s; });
  sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.s == b.s; }),
               sorted.end());
  TiltGraphs g;
  if (sorted.empty()) return g;
  auto add = [&g](double x, const Point3d& d) {
    const TiltAngles a = tilt_angles(d);
    g.first.push_back({x, a.about_y, 0});
    g.second.push_back({x, a.about_x, 0});
  };
  // The first and last tilts are held out to the ends: entries at 0.25 and 0.75 give points at 0,
  // 25, 75 and 100.
  if (sorted.front().s > 0) add(0, sorted.front().d);
  for (const auto& e : sorted) add(100 * e.s, e.d);
  if (sorted.back().s < 1) add(100, sorted.back().d);
  return g;
}

}  // namespace zor::fiveaxis

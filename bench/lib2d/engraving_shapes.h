#pragma once
// The shapes the engraving core's benchmarks measure against Boost.Polygon:
// a random star polygon and a plate of many small outlines (as a text's
// letters give), put into the contour builder or scaled to integer segments.
#include <boost/polygon/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "lib2d/machining/bcnt_builder.h"

namespace engraving_shapes {

struct P2 {
  double x, y;
};
using Outline = std::vector<P2>;

constexpr double kPi = 3.141592653589793;

// A star polygon of n vertices, counter-clockwise, radius about 1000.
inline std::vector<Outline> Star(int n) {
  std::mt19937 g(7);
  std::uniform_real_distribution<double> r(700, 1000);
  Outline o;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n, d = r(g);
    o.push_back({d * std::cos(a), d * std::sin(a)});
  }
  return {o};
}

// A plate with small clockwise hexagonal holes on a grid: n segments in all.
inline std::vector<Outline> Plate(int n) {
  const int holes = std::max(1, (n - 4) / 6), side = static_cast<int>(std::ceil(std::sqrt(holes)));
  const double pitch = 10, w = side * pitch + pitch;
  std::vector<Outline> out{{{0, 0}, {w, 0}, {w, w}, {0, w}}};
  for (int k = 0; k < holes; ++k) {
    const double cx = pitch + (k % side) * pitch, cy = pitch + (k / side) * pitch;
    Outline h;
    for (int i = 0; i < 6; ++i) h.push_back({cx + 3 * std::cos(-kPi * i / 3), cy + 3 * std::sin(-kPi * i / 3)});
    out.push_back(h);
  }
  return out;
}

inline std::vector<Outline> Shape(int kind, int n) { return kind == 0 ? Star(n) : Plate(n); }

// The outlines as closed contours in a fresh contour builder.
inline void BuildOutlines(const std::vector<Outline>& outlines) {
  zor2d::FreeBCntBuilder();
  for (const Outline& o : outlines) {
    zor2d::BCntBuilderNewContour();
    for (const P2& p : o) zor2d::BCntBuilderAddLine(p.x, p.y);
    zor2d::BCntBuilderAddLine(o[0].x, o[0].y);
  }
}

// The outlines' segments in thousandths, as Boost.Polygon's integer input.
inline std::vector<boost::polygon::segment_data<int>> ScaledSegments(const std::vector<Outline>& outlines) {
  auto scaled = [](const P2& p) {
    return boost::polygon::point_data<int>(static_cast<int>(std::lround(p.x * 1000)),
                                           static_cast<int>(std::lround(p.y * 1000)));
  };
  std::vector<boost::polygon::segment_data<int>> segments;
  for (const Outline& o : outlines)
    for (size_t i = 0; i < o.size(); ++i) segments.emplace_back(scaled(o[i]), scaled(o[(i + 1) % o.size()]));
  return segments;
}

}  // namespace engraving_shapes

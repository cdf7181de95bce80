#pragma once
// The pocket of the pass module B benchmarks: a rectangle 200 x 120 about
// the origin with corners of radius 20 and a round island of radius 20 at
// (20, 0), both closed polylines of n vertices in all.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "contour/engine.h"

namespace rounded_pocket {

constexpr double kPi = 3.14159265358979323846;

inline BCnt* Head(BCntElement* first) {
  MeasureElements(first);
  BCnt* h = nullptr;
  AddBCnt(&h, 0, first, nullptr, 0);
  UpdateBCnt(h);
  return h;
}

// A closed polyline through `pts` (the first point repeated at the end).
inline BCnt* Polyline(const std::vector<std::pair<double, double>>& pts) {
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  int id = 0;
  for (const auto& [x, y] : pts) {
    AddBCntElement(&cur, id++, first ? 1 : 0, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = cur;
  }
  AddBCntElement(&cur, id, 1, 0, first->x, first->y, 0, 0, 0, 0, 0, 0, 0, 0);
  return Head(first);
}

// The outline's vertices spaced evenly along it, counter-clockwise, then
// the clockwise island's: n in all, shared by their lengths.
inline std::vector<std::vector<std::pair<double, double>>> Points(int n) {
  const double w = 200, h = 120, r = 20, arc = kPi / 2 * r;
  const double outer = 2 * (w - 2 * r) + 2 * (h - 2 * r) + 4 * arc, island = 2 * kPi * r;
  const int no = static_cast<int>(std::lround(n * outer / (outer + island))), ni = n - no;
  const double side[4] = {w - 2 * r, h - 2 * r, w - 2 * r, h - 2 * r};
  const double sx[4] = {-w / 2 + r, w / 2, w / 2 - r, -w / 2}, sy[4] = {-h / 2, -h / 2 + r, h / 2, h / 2 - r};
  const double ax[4] = {1, 0, -1, 0}, ay[4] = {0, 1, 0, -1};
  const double cx[4] = {w / 2 - r, w / 2 - r, -w / 2 + r, -w / 2 + r};
  const double cy[4] = {-h / 2 + r, h / 2 - r, h / 2 - r, -h / 2 + r};
  std::vector<std::vector<std::pair<double, double>>> shapes(2);
  std::vector<std::pair<double, double>>& pts = shapes[0];
  for (int k = 0; k < 4; ++k) {
    const int ns = std::max(1, static_cast<int>(std::lround(side[k] / outer * no)));
    const int na = std::max(1, static_cast<int>(std::lround(arc / outer * no)));
    for (int i = 0; i < ns; ++i)
      pts.emplace_back(sx[k] + ax[k] * side[k] * i / ns, sy[k] + ay[k] * side[k] * i / ns);
    for (int i = 0; i < na; ++i) {
      const double a = kPi / 2 * (k - 1 + static_cast<double>(i) / na);
      pts.emplace_back(cx[k] + r * std::cos(a), cy[k] + r * std::sin(a));
    }
  }
  for (int i = 0; i < ni; ++i) {
    const double a = -2 * kPi * i / ni;
    shapes[1].emplace_back(20 + r * std::cos(a), r * std::sin(a));
  }
  return shapes;
}

// The pocket as the engine's contour list: the outline, then the island.
inline BCnt* Contours(int n) {
  const auto shapes = Points(n);
  BCnt* pocket = Polyline(shapes[0]);
  pocket->next = Polyline(shapes[1]);
  return pocket;
}

}  // namespace rounded_pocket

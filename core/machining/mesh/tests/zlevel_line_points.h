#pragma once
// What the section tests read off a result line: its points with the arcs
// divided finely, and the signed area they enclose.
#include <vector>

#include "mesh/zlevel.h"

namespace zor::mesh::test {

inline std::vector<Point2> DensePoints(const ZLevelLine& l, double tol) {
  Point2Array pts;
  int m = 0;
  LineToPoints(&l, tol, &m, &pts);
  return std::vector<Point2>(pts.data, pts.data + m);
}

// Negative for a clockwise line.
inline double SignedArea(const std::vector<Point2>& p) {
  double a = 0;
  for (std::size_t k = 0; k + 1 < p.size(); ++k) a += p[k].u * p[k + 1].v - p[k + 1].u * p[k].v;
  return a / 2;
}

}  // namespace zor::mesh::test

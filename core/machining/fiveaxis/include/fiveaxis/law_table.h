#pragma once
#include <vector>
// A tool-tilt law as a table: pairs (x, y), x the position along the guide
// in percent, y the law's value; kept sorted by x.

namespace zor::fiveaxis {

struct LawPoint {
  double x = 0, y = 0;
};

// 1 when a lies before b.
int law_point_less(const LawPoint& a, const LawPoint& b);
// The value at x: interpolated between the two keys around x, the point
// (0, 0) standing before the first key, limited to 0..1; 0 beyond the last
// key and for an empty table.
double law_value(double x, std::vector<LawPoint> table);

}  // namespace zor::fiveaxis

#include "fiveaxis/law_table.h"

#include <algorithm>

namespace zor::fiveaxis {

int law_point_less(const LawPoint& a, const LawPoint& b) { return a.x < b.x ? 1 : 0; }

double law_value(double x, std::vector<LawPoint> table) {
  std::stable_sort(table.begin(), table.end(), [](const LawPoint& a, const LawPoint& b) { return law_point_less(a, b) == 1; });
  LawPoint before;
  for (const LawPoint& key : table) {
    if (before.x <= x && x <= key.x) {
      // Two keys at one x: the later one holds from there on.
      const double y = key.x > before.x ? before.y + (key.y - before.y) * (x - before.x) / (key.x - before.x) : key.y;
      return std::clamp(y, 0.0, 1.0);
    }
    before = key;
  }
  return 0.0;
}

}  // namespace zor::fiveaxis

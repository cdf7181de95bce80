#pragma once
// The 2D mode with the drawing's point pick and subroutine display answered
// by the test: the picks hand out the queued points (then 0, the picking
// ended); Confirm_sub records each shift it is asked about and accepts.
#include <utility>
#include <vector>

#include "base/entry_table.h"
#include "base/shell_state.h"

namespace uvpost_test {

struct DrawingPicks {
  std::vector<std::pair<double, double>> points;
  std::vector<std::pair<double, double>> shifts;
  int accept = 1;

  static DrawingPicks*& current() {
    static DrawingPicks* p = nullptr;
    return p;
  }
  static int pick(int, double* x, double* y) {
    DrawingPicks* d = current();
    if (d->points.empty()) return 0;
    *x = d->points.front().first, *y = d->points.front().second;
    d->points.erase(d->points.begin());
    return 1;
  }
  static int confirm(int, const char*, int, double dx, double dy) {
    current()->shifts.emplace_back(dx, dy);
    return current()->accept;
  }
  explicit DrawingPicks(std::vector<std::pair<double, double>> given) : points(std::move(given)) {
    current() = this;
    zor::shell::set_mode(2);
    ZorRegisterEntry("pick_point", reinterpret_cast<void*>(&pick));
    ZorRegisterEntry("Confirm_sub", reinterpret_cast<void*>(&confirm));
  }
  ~DrawingPicks() {
    ZorRegisterEntry("pick_point", nullptr);
    ZorRegisterEntry("Confirm_sub", nullptr);
    zor::shell::set_mode(0);
    current() = nullptr;
  }
};

}  // namespace uvpost_test

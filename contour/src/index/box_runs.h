#pragma once
// Items in order with a box around each, and the boxes of runs of
// consecutive items, so that a query near a few items passes over whole runs
// out of its reach yet visits the rest in their order (not installed).
#include <algorithm>
#include <cmath>
#include <vector>

#include "geom_util.h"
#include "run_box.h"

template <typename Item>
class BoxRuns {
 public:
  void Clear() {
    items_.clear();
    boxes_.clear();
    runs_.clear();
  }
  void Add(const Item& item, const RunBox& box) {
    items_.push_back(item);
    boxes_.push_back(box);
  }
  // Gathers the runs' boxes once all items are added.
  void Close() {
    runs_.clear();
    for (size_t i = 0; i < items_.size(); i += kRun) {
      Run r{boxes_[i], i, std::min(items_.size(), i + kRun)};
      for (size_t j = i + 1; j < r.end; ++j) r.box.Widen(boxes_[j]);
      runs_.push_back(r);
    }
  }
  // Calls fn(item) in order for the items whose boxes come within apart's
  // reach of `box`: apart(a, b) tells two boxes out of reach (read afresh at
  // each box, so a shrinking reach takes effect at once). Stops when fn is
  // false. With `runsNear` the caller has found `box` within reach of every
  // run's box already: the runs' tests are left out (and a run of one item
  // is visited untested).
  template <typename Apart, typename Fn>
  __attribute__((always_inline)) void ForNear(const RunBox& box, Apart apart, Fn fn,
                                              bool runsNear = false) const {
    for (const Run& r : runs_) {
      if (!runsNear && apart(box, r.box)) continue;
      // A run of one item has that item's box: its test was the item's.
      const bool one = r.end - r.begin == 1;
      for (size_t i = r.begin; i < r.end; ++i)
        if ((one || !apart(box, boxes_[i])) && !fn(items_[i])) return;
    }
  }
  // How many runs the items make.
  size_t Runs() const { return runs_.size(); }

 private:
  static constexpr size_t kRun = 16;
  struct Run {
    RunBox box;
    size_t begin, end;
  };
  std::vector<Item> items_;
  std::vector<RunBox> boxes_;
  std::vector<Run> runs_;
};

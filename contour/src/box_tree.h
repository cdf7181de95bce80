#pragma once
// Boxes of items in order, and the boxes of ranges of them halved down to
// short runs, so that a query near a few items of a long list finds them in
// order at a cost of about the logarithm of the list's length plus what it
// finds, where the runs of BoxRuns still cost the list's length over their
// size (not installed).
#include <cmath>
#include <cstddef>
#include <vector>

#include "box_runs.h"

class BoxTree {
 public:
  // Files the boxes, item i the box boxes[i]; may throw bad_alloc.
  void Build(const std::vector<RunBox>& boxes) {
    boxes_ = &boxes;
    nodes_.clear();
    if (!boxes.empty()) BuildRange(0, boxes.size());
  }
  // Calls fn(i), in ascending order, for every item whose box does not lie
  // more than `reach` from `box` (RunBoxesApart); stops when fn is false.
  // False when it stopped.
  template <typename Fn>
  bool ForNear(const RunBox& box, double reach, Fn fn) const {
    return nodes_.empty() || Visit(0, box, reach, fn);
  }
  // The box around all items (NaNs when an item's box has one).
  RunBox Hull() const { return nodes_.empty() ? RunBox{1, 1, 0, 0} : nodes_[0].box; }

 private:
  static constexpr size_t kRun = 8;
  // The box of a range with an item whose box has a NaN coordinate: widening
  // passes over NaNs, so the range's box would not hold that item's, and
  // a box of NaNs is apart from none.
  static constexpr RunBox kUnknown{NAN, NAN, NAN, NAN};
  struct Node {
    RunBox box;    // around the boxes of items begin .. end - 1
    size_t begin, end;
    int left = -1;  // the two halves; -1 for a run searched item by item
    int right = -1;
  };
  static bool HasNaN(const RunBox& b) {
    return std::isnan(b.xmin) || std::isnan(b.ymin) || std::isnan(b.xmax) || std::isnan(b.ymax);
  }
  int BuildRange(size_t begin, size_t end) {
    const int at = static_cast<int>(nodes_.size());
    nodes_.push_back({(*boxes_)[begin], begin, end});
    if (end - begin <= kRun) {
      bool nan = HasNaN(nodes_[at].box);
      for (size_t i = begin + 1; i < end; ++i) {
        nodes_[at].box.Widen((*boxes_)[i]);
        nan = nan || HasNaN((*boxes_)[i]);
      }
      if (nan) nodes_[at].box = kUnknown;
      return at;
    }
    const size_t mid = begin + (end - begin) / 2;
    const int l = BuildRange(begin, mid);
    const int r = BuildRange(mid, end);
    RunBox b = nodes_[l].box;
    b.Widen(nodes_[r].box);
    if (HasNaN(nodes_[l].box) || HasNaN(nodes_[r].box)) b = kUnknown;
    nodes_[at].box = b;
    nodes_[at].left = l;
    nodes_[at].right = r;
    return at;
  }
  template <typename Fn>
  bool Visit(int at, const RunBox& box, double reach, Fn& fn) const {
    const Node& n = nodes_[at];
    // A box apart from the range's box is apart from each item's inside it.
    if (RunBoxesApart(box, n.box, reach)) return true;
    if (n.left < 0) {
      for (size_t i = n.begin; i < n.end; ++i)
        if (!RunBoxesApart(box, (*boxes_)[i], reach) && !fn(i)) return false;
      return true;
    }
    return Visit(n.left, box, reach, fn) && Visit(n.right, box, reach, fn);
  }
  const std::vector<RunBox>* boxes_ = nullptr;
  std::vector<Node> nodes_;
};

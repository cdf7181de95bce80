#pragma once
// Boxes of items in order, and the boxes of ranges of them halved down to
// short runs, so that a query near a few items of a long list finds them in
// order at a cost of about the logarithm of the list's length plus what it
// finds, where the runs of BoxRuns still cost the list's length over their
// size (not installed).
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "box_runs.h"

inline const RunBox& BoxOf(const RunBox& b) { return b; }

// Item i has the box BoxOf(items[i]) (found by argument-dependent lookup for
// other item types).
template <typename Item = RunBox>
class BoxTree {
 public:
  // Files the items, which must stay unchanged while the tree is used; may
  // throw bad_alloc.
  void Build(std::span<const Item> items) {
    items_ = items;
    nodes_.clear();
    // A short list is searched item by item, as a run is: its tree would
    // cost more to build than it saves.
    if (items.size() > kShort) {
      BuildRange(0, items.size());
      hull_ = nodes_[0].box;
    } else {
      hull_ = RunHull(0, items.size());
    }
  }
  // Calls fn(i), in ascending order, for every item whose box does not lie
  // more than `reach` from `box` (RunBoxesApart); stops when fn is false.
  // False when it stopped.
  template <typename Fn>
  bool ForNear(const RunBox& box, double reach, Fn fn) const {
    return ForNearUnless(box, reach, [](const RunBox&) { return false; }, fn);
  }
  // ForNear, passing over every range and item whose box `away(box)` sets
  // aside as a whole: fn is called for those items near `box` that no such
  // box holds, still in ascending order.
  template <typename Away, typename Fn>
  bool ForNearUnless(const RunBox& box, double reach, Away away, Fn fn) const {
    if (nodes_.empty()) return ScanRun(0, items_.size(), box, reach, away, fn);
    return Visit(0, box, reach, away, fn);
  }
  // Whether the items are searched one by one, without a tree.
  bool Short() const { return nodes_.empty(); }
  // The box around all items (NaNs when an item's box has one).
  RunBox Hull() const { return hull_; }

 private:
  static constexpr size_t kRun = 8, kShort = 32;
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
  // The box around items begin .. end - 1; {1, 1, 0, 0} around none.
  RunBox RunHull(size_t begin, size_t end) const {
    if (begin == end) return {1, 1, 0, 0};
    RunBox b = BoxOf(items_[begin]);
    bool nan = HasNaN(b);
    for (size_t i = begin + 1; i < end; ++i) {
      b.Widen(BoxOf(items_[i]));
      nan = nan || HasNaN(BoxOf(items_[i]));
    }
    return nan ? kUnknown : b;
  }
  int BuildRange(size_t begin, size_t end) {
    const int at = static_cast<int>(nodes_.size());
    nodes_.push_back({BoxOf(items_[begin]), begin, end});
    if (end - begin <= kRun) {
      nodes_[at].box = RunHull(begin, end);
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
  template <typename Away, typename Fn>
  bool Visit(int at, const RunBox& box, double reach, Away& away, Fn& fn) const {
    const Node& n = nodes_[at];
    // A box apart from the range's box is apart from each item's inside it.
    if (RunBoxesApart(box, n.box, reach) || away(n.box)) return true;
    if (n.left < 0) return ScanRun(n.begin, n.end, box, reach, away, fn);
    return Visit(n.left, box, reach, away, fn) && Visit(n.right, box, reach, away, fn);
  }
  template <typename Away, typename Fn>
  bool ScanRun(size_t begin, size_t end, const RunBox& box, double reach, Away& away,
               Fn& fn) const {
    for (size_t i = begin; i < end; ++i) {
      const RunBox& b = BoxOf(items_[i]);
      if (!RunBoxesApart(box, b, reach) && !away(b) && !fn(i)) return false;
    }
    return true;
  }
  std::span<const Item> items_;  // none before Build
  std::vector<Node> nodes_;  // none for a short list
  RunBox hull_{1, 1, 0, 0};
};

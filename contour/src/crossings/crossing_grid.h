#pragma once
// Crossings filed by where they lie, so that those within a short distance of
// a point are found among the few filed in its cell and the eight around it
// rather than by a walk over the whole list: merging the crossings of a
// drawing with thousands of them pair by pair would take millions of
// distance tests.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "contour/stretches.h"

class CrossingGrid {
 public:
  // Files the nodes of `list` (side A's point), numbered in list order from
  // 0, for searches up to `reach` (> 0) from a point.
  CrossingGrid(CrossNode* list, double reach);

  size_t size() const { return count_; }
  CrossNode* node(size_t i) const { return Nodes()[i]; }
  // A node's number, or size() for a node not in the list.
  size_t IndexOf(const CrossNode* n) const;

  // Calls fn(i) for each node i that may lie within reach of (x, y), in no
  // set order; every node within reach is among them. Nodes far out or at
  // a non-finite point are offered to every search, and a search from such
  // a point is offered every node.
  template <typename Fn>
  void ForNear(double x, double y, Fn fn) const {
    int64_t kx, ky;
    if (Unfiled() || !CellOf(x, y, &kx, &ky)) {
      for (size_t i = 0; i < count_; ++i) fn(i);
      return;
    }
    for (uint32_t i : loose_) fn(static_cast<size_t>(i));
    int64_t x0, x1, y0, y1;
    Neighbours(x, kx, &x0, &x1);
    Neighbours(y, ky, &y0, &y1);
    for (int64_t dx = x0; dx <= x1; ++dx)
      for (int64_t dy = y0; dy <= y1; ++dy) {
        const auto [from, to] = Cell(kx + dx, ky + dy);
        for (uint32_t k = from; k < to; ++k) fn(static_cast<size_t>(filed_[k].index));
      }
  }

  // The lowest-numbered node that may lie within reach of (x, y) and for
  // which accept(node) holds, or null.
  template <typename Accept>
  CrossNode* First(double x, double y, Accept accept) const {
    CrossNode* const* nodes = Nodes();
    if (Unfiled()) {
      for (size_t i = 0; i < count_; ++i)
        if (accept(nodes[i])) return nodes[i];
      return nullptr;
    }
    size_t best = count_;
    ForNear(x, y, [&](size_t i) {
      if (i < best && accept(nodes[i])) best = i;
    });
    return best < count_ ? nodes[best] : nullptr;
  }

  // A list of at most kFew nodes is not filed: every search is offered
  // all of them, which costs less than filing them and looking up cells (a
  // star of arcs over a circle crosses it 16 times).
  static constexpr size_t kFew = 32;

 private:
  struct Filed {
    int64_t kx, ky;
    uint32_t index;
  };
  bool Unfiled() const { return count_ <= kFew; }
  // The nodes in list order: a few held here, without an allocation.
  CrossNode* const* Nodes() const { return Unfiled() ? few_ : nodes_.data(); }
  bool CellOf(double x, double y, int64_t* kx, int64_t* ky) const;
  // The neighbours along one axis, -1 to 1 about cell k, that a point at
  // coordinate v in that cell can reach: a point in the cell's far half
  // (by a margin well above the rounding of v / cell) reaches no node in
  // the cell on its other side. Mostly two cells a side rather than three.
  void Neighbours(double v, int64_t k, int64_t* lo, int64_t* hi) const {
    const double q = v / cell_, f = q - static_cast<double>(k);
    const bool exact = std::fabs(q) < 1099511627776.0;  // 2^40: rounding below 2^-12
    *lo = exact && f > 0.5625 ? 0 : -1;
    *hi = exact && f < 0.4375 ? 0 : 1;
  }
  // The range of filed_ in cell (kx, ky), empty for a cell without nodes.
  std::pair<uint32_t, uint32_t> Cell(int64_t kx, int64_t ky) const;
  // Hashes of a cell and of a node's address into a table of `mask` + 1
  // (a power of two) entries.
  static size_t CellHash(int64_t kx, int64_t ky, size_t mask);
  static size_t AddressHash(const CrossNode* n, size_t mask);
  // A table of at least twice `entries` slots, all empty: a probe mostly
  // ends at once.
  static std::vector<uint32_t> EmptyTable(size_t entries);
  static constexpr uint32_t kEmpty = UINT32_MAX;

  double cell_;
  size_t count_ = 0;
  CrossNode* few_[kFew];
  std::vector<CrossNode*> nodes_;  // a list of more than kFew
  std::vector<Filed> filed_;      // by cell, each cell's in number order
  std::vector<uint32_t> loose_;   // far out or not finite
  // Open addressing, probed on: each cell that holds nodes by the first of
  // them in filed_, and every node's number by its address. A search or a
  // lookup costs a probe or two rather than a halving search over the whole
  // list (10^5 crossings of a drawing take 17 halvings each).
  std::vector<uint32_t> cells_;
  std::vector<uint32_t> byAddress_;
};

// Points the crossings of the groups at the first node of `crossings` within
// tolAccuracy of them (side 0 where that changes the node): of nodes that
// coincide, the groups keep the one listed first. 0, or 1 when out of
// memory (the groups unchanged).
int PointGroupsAtFirstCoincident(PieceGroup* groups, CrossNode* crossings);

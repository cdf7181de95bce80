#include "crossing_grid.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "geom_util.h"

using namespace cgeom;

CrossingGrid::CrossingGrid(CrossNode* list, double reach) : cell_(2 * reach) {
  // Cells twice the reach: two points within reach of each other then lie
  // in the same or in neighbouring cells whatever the rounding of x / cell.
  for (CrossNode* n = list; n; n = n->next) ++count_;
  if (Unfiled()) {
    size_t i = 0;
    for (CrossNode* n = list; n; n = n->next) few_[i++] = n;
    return;
  }
  nodes_.reserve(count_);
  for (CrossNode* n = list; n; n = n->next) nodes_.push_back(n);
  filed_.reserve(nodes_.size());
  byAddress_ = EmptyTable(nodes_.size());
  const size_t nodeMask = byAddress_.size() - 1;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const auto index = static_cast<uint32_t>(i);
    size_t h = AddressHash(nodes_[i], nodeMask);
    while (byAddress_[h] != kEmpty) h = (h + 1) & nodeMask;
    byAddress_[h] = index;
    int64_t kx, ky;
    if (CellOf(nodes_[i]->xA, nodes_[i]->yA, &kx, &ky))
      filed_.push_back({kx, ky, index});
    else
      loose_.push_back(index);
  }
  // Each cell's nodes lie together in filed_, in list order: a counting
  // sort over the cells numbered as first met, which costs a probe per node
  // where sorting by cell would cost a logarithm. A search visits the cells
  // about its point in a set order and each cell's nodes in list order, so
  // the order of the cells within filed_ is never seen.
  cells_ = EmptyTable(filed_.size());
  const size_t cellMask = cells_.size() - 1;
  std::vector<uint32_t> cellOf(filed_.size());
  std::vector<uint32_t> firstOfCell;  // the first of each cell's nodes in filed_
  for (size_t k = 0; k < filed_.size(); ++k) {
    const Filed& f = filed_[k];
    size_t h = CellHash(f.kx, f.ky, cellMask);
    for (;; h = (h + 1) & cellMask) {
      const uint32_t c = cells_[h];
      if (c == kEmpty) {
        cells_[h] = static_cast<uint32_t>(firstOfCell.size());
        firstOfCell.push_back(static_cast<uint32_t>(k));
        break;
      }
      const Filed& g = filed_[firstOfCell[c]];
      if (g.kx == f.kx && g.ky == f.ky) break;
    }
    cellOf[k] = cells_[h];
  }
  // The nodes each cell holds, then where each cell starts.
  std::vector<uint32_t> start(firstOfCell.size() + 1, 0);
  for (uint32_t c : cellOf) ++start[c + 1];
  for (size_t c = 0; c + 1 < start.size(); ++c) start[c + 1] += start[c];
  std::vector<Filed> sorted(filed_.size());
  {
    std::vector<uint32_t> at(start.begin(), start.end() - 1);
    for (size_t k = 0; k < filed_.size(); ++k) sorted[at[cellOf[k]]++] = filed_[k];
  }
  filed_.swap(sorted);
  for (uint32_t& c : cells_)
    if (c != kEmpty) c = start[c];
}

std::vector<uint32_t> CrossingGrid::EmptyTable(size_t entries) {
  size_t slots = 16;
  while (slots < 2 * entries) slots *= 2;
  return std::vector<uint32_t>(slots, kEmpty);
}

size_t CrossingGrid::CellHash(int64_t kx, int64_t ky, size_t mask) {
  const uint64_t h = (static_cast<uint64_t>(kx) * 0x9E3779B97F4A7C15ull) ^
                     (static_cast<uint64_t>(ky) * 0xC2B2AE3D27D4EB4Full);
  return static_cast<size_t>(h ^ (h >> 29)) & mask;
}

size_t CrossingGrid::AddressHash(const CrossNode* n, size_t mask) {
  const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(n)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h >> 32) & mask;
}

size_t CrossingGrid::IndexOf(const CrossNode* n) const {
  if (Unfiled()) return static_cast<size_t>(std::find(few_, few_ + count_, n) - few_);
  const size_t mask = byAddress_.size() - 1;
  for (size_t h = AddressHash(n, mask);; h = (h + 1) & mask) {
    const uint32_t i = byAddress_[h];
    if (i == kEmpty) return nodes_.size();
    if (nodes_[i] == n) return i;
  }
}

std::pair<uint32_t, uint32_t> CrossingGrid::Cell(int64_t kx, int64_t ky) const {
  const size_t mask = cells_.size() - 1;
  for (size_t h = CellHash(kx, ky, mask);; h = (h + 1) & mask) {
    const uint32_t from = cells_[h];
    if (from == kEmpty) return {0, 0};
    if (filed_[from].kx == kx && filed_[from].ky == ky) {
      uint32_t to = from + 1;
      while (to < filed_.size() && filed_[to].kx == kx && filed_[to].ky == ky) ++to;
      return {from, to};
    }
  }
}

bool CrossingGrid::CellOf(double x, double y, int64_t* kx, int64_t* ky) const {
  const double fx = std::floor(x / cell_), fy = std::floor(y / cell_);
  // Beyond 2^52 cells the cell numbers would no longer be exact (and NaN or
  // infinite coordinates have none).
  constexpr double kFar = 4503599627370496.0;
  if (!(std::fabs(fx) < kFar && std::fabs(fy) < kFar)) return false;
  *kx = static_cast<int64_t>(fx);
  *ky = static_cast<int64_t>(fy);
  return true;
}

namespace {

// Whether no node of a short list lies within `reach` of an earlier one
// (false for a long list, which is not looked at): then every node is the
// first within reach of itself, and no group moves. A pair walk over a few
// nodes costs less than filing them and finding each group's node.
bool FewApart(const CrossNode* list, double reach) {
  size_t count = 0;
  for (const CrossNode* n = list; n; n = n->next)
    if (++count > CrossingGrid::kFew) return false;
  for (const CrossNode* d = list->next; d; d = d->next)
    for (const CrossNode* c = list; c != d; c = c->next)
      if (DistAtMost(c->xA, c->yA, d->xA, d->yA, reach)) return false;
  return true;
}

}  // namespace

int PointGroupsAtFirstCoincident(PieceGroup* groups, CrossNode* crossings) {
  if (!groups || !crossings || !crossings->next) return 0;
  const double ta = T().tolAccuracy;
  if (FewApart(crossings, ta)) return 0;
  // Everything allocated before any group changes: out of memory leaves them as they were.
  std::vector<CrossNode*> first;
  std::optional<CrossingGrid> filed;
  try {
    filed.emplace(crossings, ta);
    first.assign(filed->size(), nullptr);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  const CrossingGrid& grid = *filed;
  // Taking each node in list order and pointing the groups of every later
  // node within reach at it leaves each group at the first node within reach
  // of its own: a group moved once points at an earlier node, which no later
  // step moves.
  auto target = [&](CrossNode* d) -> CrossNode* {
    const size_t i = grid.IndexOf(d);
    if (i == grid.size()) return d;
    if (!first[i])
      first[i] = grid.First(d->xA, d->yA, [&](const CrossNode* c) {
        return DistAtMost(c->xA, c->yA, d->xA, d->yA, ta);
      });
    return first[i] ? first[i] : d;
  };
  for (PieceGroup* g = groups; g; g = g->next) {
    if (g->startCross) {
      CrossNode* c = target(g->startCross);
      if (c != g->startCross) {
        g->startCross = c;
        g->startSide = 0;
      }
    }
    if (g->endCross) {
      CrossNode* c = target(g->endCross);
      if (c != g->endCross) {
        g->endCross = c;
        g->endSide = 0;
      }
    }
  }
  return 0;
}

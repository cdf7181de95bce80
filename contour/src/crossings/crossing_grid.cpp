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
  byAddress_.reserve(nodes_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const auto index = static_cast<uint32_t>(i);
    byAddress_.push_back({nodes_[i], index});
    int64_t kx, ky;
    if (CellOf(nodes_[i]->xA, nodes_[i]->yA, &kx, &ky))
      filed_.push_back({kx, ky, index});
    else
      loose_.push_back(index);
  }
  std::sort(filed_.begin(), filed_.end(), [](const Filed& a, const Filed& b) {
    return a.kx != b.kx ? a.kx < b.kx : a.ky != b.ky ? a.ky < b.ky : a.index < b.index;
  });
  std::sort(byAddress_.begin(), byAddress_.end(),
            [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
}

size_t CrossingGrid::IndexOf(const CrossNode* n) const {
  if (Unfiled()) return static_cast<size_t>(std::find(few_, few_ + count_, n) - few_);
  auto it = std::lower_bound(
      byAddress_.begin(), byAddress_.end(), n,
      [](const auto& e, const CrossNode* v) { return std::less<>()(e.first, v); });
  return it != byAddress_.end() && it->first == n ? it->second : nodes_.size();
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

std::pair<size_t, size_t> CrossingGrid::Cells(int64_t kx, int64_t ky0, int64_t ky1) const {
  auto before = [](const Filed& f, std::pair<int64_t, int64_t> k) {
    return f.kx != k.first ? f.kx < k.first : f.ky < k.second;
  };
  auto after = [](std::pair<int64_t, int64_t> k, const Filed& f) {
    return k.first != f.kx ? k.first < f.kx : k.second < f.ky;
  };
  auto from = std::lower_bound(filed_.begin(), filed_.end(), std::pair{kx, ky0}, before);
  auto to = std::upper_bound(from, filed_.end(), std::pair{kx, ky1}, after);
  return {static_cast<size_t>(from - filed_.begin()), static_cast<size_t>(to - filed_.begin())};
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

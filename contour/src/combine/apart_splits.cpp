#include "apart_splits.h"

#include <algorithm>
#include <cmath>

#include "combine_internal.h"
#include "contour/alloc.h"
#include "contour/stretches.h"
#include "geom_util.h"
#include "record_pool.h"
#include "stretches_internal.h"

using namespace cgeom;
using combine_detail::LastItem;

// Why the splits one by one make these pieces. Each side is taken by the
// first group in the list on its contour (its owner), and lies at least m = 4
// accuracies inside the owner's range [from, to] and from the owner's other
// sides. Before a side at p is taken, the owner's pieces run between the
// positions taken so far and follow the owner in the list, and the piece
// [a, b] holding p starts at a (no position is negative) and was probed to
// end within the accuracy before b (b lies within the chain's length, so the
// probe finds an element past b - accuracy). Its span, a + tolThird to that
// end - tolThird, holds p (p - a >= m and b - p >= m), while the spans of its
// neighbours end before a and start past b: whether the search finds the
// one span holding p or walks the list to the first group holding it, it
// finds that piece. Both halves are at least the accuracy long, so the side
// splits it at p, and the new half [p, b] follows the piece. Positions below
// 2^40 accuracies keep every rounding of these sums and differences far
// below the margins.
bool ApartSplits::Plan(CrossNode* z, int nz, PieceGroup* groups) {
  const double ta = T().tolAccuracy;
  const double margin = 4 * ta, largest = ta * 0x1p40;
  for (PieceGroup* g = groups; g; g = g->next) {
    if (!g->items) continue;
    const BCnt* contour = g->contour;
    if (!contour || !contour->first || !contour->first->next) return false;
    if (nOwners_ == kMostOwners) return false;
    const PieceItem* last = LastItem(g);
    const BCntElement* end = last->lastElement;
    if (!end) return false;
    while (end->next) end = end->next;
    const double from = g->items->startPos, to = last->endPos;
    if (!(from >= 0 && to <= end->cumLength && to <= largest)) return false;
    owners_[nOwners_++] = {g, from, to, 0, 0, false, g->items->firstElement};
  }
  sides_.reserve(2 * static_cast<size_t>(nz));
  order_.reserve(2 * static_cast<size_t>(nz));
  for (CrossNode* c = z; c; c = c->next)
    for (int side = 0; side < 2; ++side) {
      const void* ref = side ? c->refB : c->refA;
      int o = 0;
      while (o < nOwners_ && owners_[o].group->contour != ref) ++o;
      if (o == nOwners_) continue;
      Owner& owner = owners_[o];
      const double p = side ? c->posB : c->posA;
      if (!(p - owner.from >= margin && owner.to - p >= margin)) return false;
      order_.push_back({p, sides_.size()});
      sides_.push_back({c, side, o});
      ++owner.count;
    }
  if (sides_.empty()) return false;
  // The sides by owner (most splits have one), then by position.
  size_t split = 0;
  if (nOwners_ > 1) {
    const std::pmr::vector<Place> listed(order_, order_.get_allocator());
    size_t at = 0;
    for (int o = 0; o < nOwners_; ++o) {
      owners_[o].first = at;
      at += owners_[o].count;
      owners_[o].count = 0;
    }
    for (const Place& place : listed) {
      Owner& o = owners_[sides_[place.side].owner];
      order_[o.first + o.count++] = place;
    }
  }
  for (int o = 0; o < nOwners_; ++o) {
    const Owner& owner = owners_[o];
    split += owner.count > 0;
    const auto begin = order_.begin() + owner.first, end = begin + owner.count;
    std::sort(begin, end, [](const Place& u, const Place& v) { return u.pos < v.pos; });
    for (auto it = begin; it != end && it + 1 != end; ++it)
      if (!((it + 1)->pos - it->pos >= margin)) return false;
  }
  made_.assign(sides_.size(), nullptr);
  pieces_.reserve(sides_.size() + split);
  return true;
}

int ApartSplits::Make(size_t at) {
  Owner& o = owners_[sides_[at].owner];
  auto* h = static_cast<PieceGroup*>(record_pool::AllocCleared(sizeof(PieceGroup)));
  if (!h) return 1;
  h->contour = o.group->contour;
  made_[at] = h;
  if (!o.split) {
    o.split = true;
    FreePieceItems(&o.group->items);
  }
  return 0;
}

int ApartSplits::Finish(int status) {
  for (int k = 0; k < nOwners_; ++k) {
    const Owner& o = owners_[k];
    if (!o.split) continue;
    PieceGroup* piece = o.group;
    double from = o.from;
    for (size_t i = o.first; i < o.first + o.count; ++i) {
      const Place& place = order_[i];
      PieceGroup* h = made_[place.side];
      if (!h) continue;  // its side not taken yet
      const Side& s = sides_[place.side];
      LinkGroupTail(piece, h);
      h->startCross = s.node;
      h->startSide = s.side;
      piece->endCross = s.node;
      piece->endSide = s.side;
      pieces_.push_back({piece, from, place.pos, k});
      piece = h;
      from = place.pos;
    }
    pieces_.push_back({piece, from, o.to, k});
  }
  return status;
}

int ApartSplits::BuildPieces() const {
  PiecePointMemo memo;
  const PieceGroup* before = nullptr;
  for (const Piece& piece : pieces_) {
    PieceGroup* g = piece.group;
    const Owner& o = owners_[piece.owner];
    const BCntElement* hint = before && before->contour == g->contour && before->items
                                  ? LastItem(before)->lastElement
                                  : o.start;
    // Plan's margins keep every range at least four accuracies long, from
    // 0 on and within the chain: the checked build takes it as it is.
    if (BuildGroupPieceWithin(g, hint, piece.from, piece.to, &memo)) return 1;
    before = g;
  }
  return 0;
}

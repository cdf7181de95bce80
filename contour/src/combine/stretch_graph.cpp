// Piece graphs: input contours cut at their crossings, coincident crossings
// merged, doubled pieces dropped, pieces filtered by regions and open ends
// bridged.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory_resource>
#include <set>
#include <type_traits>
#include <new>
#include <optional>
#include <vector>

#include "address_table.h"
#include "apart_splits.h"
#include "combine_internal.h"
#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/cross_list.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "crossing_grid.h"
#include "point_index.h"
#include "trace.h"
#include "geom_util.h"
#include "record_pool.h"
#include "chain_edit_internal.h"
#include "point_relations_internal.h"
#include "stretches_internal.h"

using namespace cgeom;
using namespace combine_detail;

namespace {

// The splits and the filter report progress, and so poll Esc, once every so
// many groups or crossings: a step reads the clock, which costs more than
// finding a group's end crossings, and the poll stays within a few groups.
constexpr int kStepEvery = 16;

// How ContourPieces updates a contour first: in full, as one the caller has
// just updated (UpdateMeasuredBCnt), or not at all for a settled one.
enum class Update { Full, Measured, None };

// One closed contour's pieces with its own crossing at its start.
int ContourPieces(BCnt* k, bool takeClosed, PieceGroup** groups, CrossNode** crossings,
                  CrossNode** ctail, Update update = Update::Full) {
  if (update == Update::Full ? UpdateBCnt(k)
                             : update == Update::Measured && UpdateMeasuredBCnt(k))
    return 0;
  BCntElement* last = k->last ? k->last : LastElement(k->first);
  const double L = last->cumLength;
  PieceGroup* before = *groups;
  while (before && before->next) before = before->next;
  // The last element found above: a contour of 10^5 elements is not walked
  // again to its end.
  if (ContourToLevelItemsEndingAt(k, last, nullptr, groups)) return 1;
  if (!(takeClosed || k->closed)) return 0;
  PieceGroup* g = before ? before->next : *groups;
  while (g && g->contour != k) g = g->next;
  if (!g) return 0;
  if (AddCrossNode(ctail, 0, last->x, last->y, 0.0, k, 0, last->x, last->y, L, k)) return 1;
  if (!*crossings) *crossings = *ctail;
  g->startCross = *ctail;
  g->startSide = 0;
  g->endCross = *ctail;
  g->endSide = 1;
  return 0;
}

CrossNode* Tail(CrossNode* c) {
  while (c && c->next) c = c->next;
  return c;
}

// Crosses pairs of groups into a new list; `same` crosses each group with
// itself and every later one of the same list.
int CrossPairs(PieceGroup* a, PieceGroup* b, bool same, CrossNode** z) {
  long total = 0, done = 0;
  const long na = CountGroups(a), nb = CountGroups(b);
  total = same ? na * (na + 1) / 2 : na * nb;
  for (PieceGroup* g = a; g; g = g->next)
    for (PieceGroup* h = same ? g : b; h; h = h->next) {
      if (int r = ProgressStep(960, 5, 0, 0, total ? done * 100.0 / total : 100.0)) {
        FreeCrossNodeList(z);
        return r;
      }
      ++done;
      if (int r = CrossPieceGroups(g, h, z)) return r;
    }
  return 0;
}

}  // namespace

int ContoursToPieceGroups(BCnt* list, PieceGroup** groups, CrossNode** crossings) {
  PieceGroup* g = nullptr;
  CrossNode* c = nullptr;
  CrossNode* ct = nullptr;
  for (BCnt* k = list; k; k = k->next)
    if (ContourPieces(k, false, &g, &c, &ct)) {
      FreePieceGroups(&g);
      FreeCrossNodeList(&c);
      return 1;
    }
  AppendCrossings(crossings, c);
  AppendGroups(groups, g);
  return 0;
}

int RegionsToPieceGroups(BCntRegion* regions, PieceGroup** groups, CrossNode** crossings) {
  return RegionsToPieceGroupsFresh(regions, {}, groups, crossings);
}

int RegionsToPieceGroupsFresh(BCntRegion* regions, const SettledContours& settled,
                              PieceGroup** groups, CrossNode** crossings) {
  // A settled contour is not updated again.
  const auto isSettled = [&](const BCnt* k) {
    return std::find(settled.begin(), settled.end(), k) != settled.end();
  };
  PieceGroup* g = nullptr;
  CrossNode* c = nullptr;
  CrossNode* ct = nullptr;
  auto fail = [&](int r) {
    FreePieceGroups(&g);
    FreeCrossNodeList(&c);
    return r;
  };
  for (BCntRegion* r = regions; r; r = r->next) {
    if (!r->outer) continue;
    const bool outerSettled = isSettled(r->outer);
    if (!outerSettled && UpdateBCnt(r->outer)) continue;
    if (ContourPieces(r->outer, true, &g, &c, &ct,
                      outerSettled ? Update::None : Update::Measured))
      return fail(1);
    for (BCnt* is = r->islands; is; is = is->next)
      if (ContourPieces(is, true, &g, &c, &ct, isSettled(is) ? Update::None : Update::Full))
        return fail(1);
  }
  CrossNode* z = nullptr;
  for (PieceGroup* a = g; a; a = a->next)
    for (PieceGroup* b = a->next; b; b = b->next)
      if (int rc = CrossPieceGroups(a, b, &z)) return fail(rc);
  if (z) {
    if (int rc = SplitGroupsAtCrossings(z, &g)) {
      FreeCrossNodeList(&z);
      return fail(rc);
    }
    AppendCrossings(&c, z);
    if (int rc = MergeCrossingsDropDoubled(&c, &g)) return fail(rc);
  }
  AppendCrossings(crossings, c);
  AppendGroups(groups, g);
  return 0;
}

int SplitGroupAtCrossing(PieceGroup** ref, int s, CrossNode* c, int s2, CrossNode* c2) {
  PieceGroup* g = *ref;
  if (!g || !g->items || !c) return 0;
  const double p = s ? c->posB : c->posA;
  const double s0 = g->items->startPos, s1 = LastItem(g)->endPos;
  PieceGroup* first = nullptr;
  PieceGroup* second = nullptr;
  if (ContourPieceToGroupFrom(g->contour, g->items->firstElement, s0, p, &first)) return 1;
  if (ContourPieceToGroupFrom(g->contour, g->items->firstElement, p, s1, &second)) {
    FreePieceGroups(&first);
    return 1;
  }
  if (!first || !second) {
    FreePieceGroups(&first);
    FreePieceGroups(&second);
    return 0;
  }
  FreePieceItems(&g->items);
  g->items = first->items;
  first->items = nullptr;
  FreePieceGroups(&first);
  LinkGroupTail(g, second);
  CrossNode* j = c2 ? c2 : c;
  int js = c2 ? s2 : s;
  second->startCross = j;
  second->startSide = js;
  g->endCross = j;
  g->endSide = js;
  *ref = second;
  return 0;
}

namespace {

// Splits of groups at crossings with the pieces built once at the end. A
// split rebuilds both halves of a group from the contour, so that splitting
// a long group at many crossings one by one would rebuild its elements again
// and again. Here a split only files the ranges the two halves would be
// built from and the positions their pieces would start and end at (the
// end found by building the last few elements); Build then builds each
// group's pieces once, from the range its last split gave it: the pieces
// are those the splits one by one leave.
class DeferredSplits {
 public:
  // `splits` bounds the splits to come (two for each crossing).
  DeferredSplits(size_t splits, size_t groups, std::pmr::memory_resource* pool)
      : ranges_(std::min(groups, splits) + splits, pool),
        chainAt_(groups, pool),
        chains_(pool) {
    chains_.reserve(groups);
  }
  ~DeferredSplits() { FreePieceGroups(&probe_); }
  bool HasItems(const PieceGroup* g) const { return g->items || ranges_.Find(g); }
  // Where the pieces of g start and end, as its last split left them.
  void Bounds(const PieceGroup* g, double* start, double* end) const {
    // The spans ask for the two halves of the last split first.
    for (const Recent& k : recent_)
      if (k.group == g) {
        *start = k.start;
        *end = k.end;
        return;
      }
    if (const Range* r = ranges_.Find(g)) {
      *start = r->start;
      *end = r->end;
      return;
    }
    *start = g->items->startPos;
    *end = LastItem(g)->endPos;
  }

  // SplitGroupAtCrossing(g, side, c, 0, null), its pieces left unbuilt. 1
  // when out of memory (may throw bad_alloc).
  int Split(PieceGroup* g, int side, CrossNode* c) {
    const double ta = T().tolAccuracy;
    const BCnt* contour = g->contour;
    if (!contour || !contour->first || !contour->first->next || !c) return 0;
    Range* filed = ranges_.Find(g);
    const bool probed = filed;  // g's end was probed (EndAt) by a split
    const Range r = filed ? *filed : WholeRange(g);
    const double p = side ? c->posB : c->posA;
    // Either half shorter than the accuracy would build no group: no split.
    if (std::fabs(r.from - p) < ta || std::fabs(p - r.to) < ta) return 0;
    Range first{r.from, p, Start(r.from, p), 0};
    Range second{p, r.to, Start(p, r.to), 0};
    Chain& chain = ChainOf(contour);
    if (EndAt(contour, chain, first.from, first.to, &first.end)) return 1;
    // The second half ends where g ends: where g's end was probed from the
    // same position (the split lies before the probe), the probe finds it
    // again.
    if (probed && SameBits(ProbeFrom(p, r.to), ProbeFrom(r.from, r.to)))
      second.end = r.end;
    else if (EndAt(contour, chain, second.from, second.to, &second.end))
      return 1;
    auto* h = static_cast<PieceGroup*>(record_pool::AllocCleared(sizeof(PieceGroup)));
    if (!h) return 1;
    h->contour = g->contour;
    LinkGroupTail(g, h);
    h->startCross = c;
    h->startSide = side;
    g->endCross = c;
    g->endSide = side;
    FreePieceItems(&g->items);
    *(filed ? filed : ranges_.Add(g)) = first;
    *ranges_.Add(h) = second;
    recent_[0] = {g, first.start, first.end};
    recent_[1] = {h, second.start, second.end};
    return 0;
  }

  // Files, for the contour of each of the groups, the first element of every
  // piece item the groups hold: elements spread along the contour, from
  // which an element near a position is found by a step or two along it.
  // The builder starts from such an element (FirstNotBefore) and finds the
  // same first element from any element of the chain: the whole contour is
  // not walked to list its elements. May throw bad_alloc. (Out of line: it
  // runs once, before the splits, whose code it would only lengthen.)
  [[gnu::noinline]] void FileItemElements(const PieceGroup* groups) {
    for (const PieceGroup* g = groups; g; g = g->next) {
      if (!g->contour || !g->contour->first) continue;
      Chain* chain = nullptr;  // looked up once for the group
      for (const PieceItem* it = g->items; it; it = it->next)
        if (it->firstElement && std::isfinite(it->firstElement->cumLength)) {
          if (!chain) chain = &ChainEntry(g->contour);
          chain->elements.push_back(it->firstElement);
        }
    }
    for (Chain& chain : chains_)
      std::sort(chain.elements.begin(), chain.elements.end(),
                [](const BCntElement* a, const BCntElement* b) {
                  return a->cumLength < b->cumLength;
                });
  }

  // Builds the pieces of every group split, `groups` the list that holds
  // them: 0, or 1 when out of memory. The groups are built in list order, in
  // which a split group's second half follows its first: the point where
  // they meet is placed once.
  int Build(PieceGroup* groups) {
    PiecePointMemo memo;
    size_t built = 0;
    for (PieceGroup* g = groups; g && built < ranges_.size(); g = g->next) {
      Range* r = ranges_.Find(g);
      if (!r) continue;
      ++built;
      if (BuildOne(g, *r, &memo)) return 1;
      r->built = true;
    }
    if (built < ranges_.size())  // groups the list does not hold
      return ranges_.ForEach([&](PieceGroup* g, Range* r) {
        if (r->built) return 0;
        r->built = true;
        return BuildOne(g, *r, &memo);
      });
    return 0;
  }

 private:
  // The range a group's pieces are built from, and where they start and end.
  struct Range {
    double from, to;
    double start, end;
    bool built = false;
  };
  // The ranges by group: a table sized for every group the splits can range
  // (each split ranges its group and the half it adds).
  using RangeTable = AddressTable<PieceGroup, Range>;

  // Elements of a contour by position (all of them, or those
  // FileItemElements filed), to find an element near a position without a
  // walk along the chain; the last one a start for the walk to its end.
  struct Chain {
    explicit Chain(std::pmr::memory_resource* pool) : elements(pool) {}
    std::pmr::vector<const BCntElement*> elements;
    const BCntElement* end = nullptr;  // the chain's last element, once found
    // The chain's last element: every build and probe of the contour starts
    // its walk to the end there.
    const BCntElement* End() {
      if (!end) {
        end = elements.back();
        while (end->next) end = end->next;
      }
      return end;
    }
    const BCntElement* Near(double s) const {
      auto it = std::lower_bound(elements.begin(), elements.end(), s,
                                 [](const BCntElement* e, double v) { return e->cumLength < v; });
      return it == elements.end() ? elements.back() : *it;
    }
  };

  // Builds the pieces of g from its range.
  int BuildOne(PieceGroup* g, const Range& r, PiecePointMemo* memo) {
    Chain& chain = ChainOf(g->contour);
    return BuildGroupPieceFrom(g, chain.Near(r.from), r.from, r.to, chain.End(), memo);
  }

  static double Start(double a, double b) { return ExactMax(ExactMin(a, b), 0.0); }
  // Where EndAt's probe of the range from `from` to `to` starts: the answer
  // depends on nothing else of the range.
  static double ProbeFrom(double from, double to) {
    return ExactMax(from, to - 2 * T().tolAccuracy);
  }

  // The range of a group no split has ranged: its pieces as they stand.
  static Range WholeRange(const PieceGroup* g) {
    const double from = g->items->startPos, to = LastItem(g)->endPos;
    return {from, to, from, to};
  }

  // The contour's entry, its row from the pool the entries come from. The
  // entries are kept in a row reserved for a contour for each group, which
  // the groups' contours never pass; should more come, the entries move and
  // the one ChainOf keeps is dropped.
  Chain& ChainEntry(const BCnt* contour) {
    if (const size_t* at = chainAt_.Find(contour)) return chains_[*at];
    if (chains_.size() == chains_.capacity()) lastContour_ = nullptr;
    *chainAt_.Add(const_cast<BCnt*>(contour)) = chains_.size();
    return chains_.emplace_back(chains_.get_allocator().resource());
  }

  // The splits and builds of a contour come one after another: its entry
  // is kept from one to the next (ChainEntry drops it before the row of
  // entries moves).
  Chain& ChainOf(const BCnt* contour) {
    if (contour == lastContour_) return *lastChain_;
    Chain& chain = ChainEntry(contour);
    if (chain.elements.empty())
      for (const BCntElement* e = contour->first; e; e = e->next) chain.elements.push_back(e);
    lastContour_ = contour;
    lastChain_ = &chain;
    return chain;
  }

  // Where the pieces built from `from` to `to` end: the builder ends them at
  // the first element past to - tolAccuracy, which a build of the range's
  // last two accuracies finds as well. The end is worked out without the
  // build where the chain allows.
  int EndAt(const BCnt* contour, Chain& chain, double from, double to, double* end) {
    const double probeFrom = ProbeFrom(from, to);
    if (ContourPieceEndFrom(contour, chain.Near(probeFrom), probeFrom, to, chain.End(),
                            end))
      return 0;
    FreePieceGroups(&probe_);
    if (ContourPieceToGroupFrom(contour, chain.Near(probeFrom), probeFrom, to, &probe_,
                                chain.End()))
      return 1;
    *end = probe_ && probe_->items ? LastItem(probe_)->endPos : to;
    return 0;
  }

  RangeTable ranges_;
  // The bounds of the halves of the last split, as filed in ranges_ (a
  // group's range changes only in its own split, which sets these).
  struct Recent {
    const PieceGroup* group = nullptr;
    double start = 0, end = 0;
  };
  Recent recent_[2];
  AddressTable<BCnt, size_t> chainAt_;  // index in chains_ by contour
  std::pmr::vector<Chain> chains_;
  const BCnt* lastContour_ = nullptr;
  Chain* lastChain_ = nullptr;
  PieceGroup* probe_ = nullptr;
};

}  // namespace

namespace {

// The groups of each contour by the positions a crossing must fall between
// to split them (their start + tolThird to end - tolThird), to find the group
// a crossing splits by a binary search. The walk over the list splits the
// first group in list order whose span holds the position; while the spans
// of each contour's groups are apart, that is the one group whose span holds
// it. `Apart` turns false once two spans meet, and the caller walks the
// list from then on.
using SpanKey = std::pair<uintptr_t, double>;  // contour, low end
struct Span {
  SpanKey key;
  mutable double hi;  // not part of the order: a span shrinks where it is filed
  PieceGroup* group;
};
// The pairs' order, which their <=> gives through an ordering of the doubles
// that allows for NaN; the keys hold none (a span with a NaN end is not filed)
// and the order written out takes a compare or two.
inline bool KeyLess(const SpanKey& a, const SpanKey& b) {
  return a.first < b.first || (a.first == b.first && a.second < b.second);
}
struct SpanOrder {
  using is_transparent = void;
  bool operator()(const Span& a, const Span& b) const { return KeyLess(a.key, b.key); }
  bool operator()(const Span& a, const SpanKey& k) const { return KeyLess(a.key, k); }
  bool operator()(const SpanKey& k, const Span& b) const { return KeyLess(k, b.key); }
};

// The spans of a call with few groups and crossings, sorted in one row: its
// searches and insertions cost less than a tree's nodes, while the moves an
// insertion makes stay short.
struct SpanRow {
  std::pmr::vector<Span> spans;
  SpanRow(size_t most, std::pmr::memory_resource* pool) : spans(pool) { spans.reserve(most); }
  auto begin() { return spans.begin(); }
  auto end() { return spans.end(); }
  bool empty() const { return spans.empty(); }
  auto LowerBound(const SpanKey& k) {
    return std::lower_bound(spans.begin(), spans.end(), k, SpanOrder());
  }
  // The same, every span before `from` known to lie before k: a step or two
  // from there.
  auto LowerBoundFrom(std::pmr::vector<Span>::iterator from, const SpanKey& k) {
    while (from != spans.end() && KeyLess(from->key, k)) ++from;
    return from;
  }
  auto UpperBound(const SpanKey& k) {
    return std::upper_bound(spans.begin(), spans.end(), k, SpanOrder());
  }
  auto Insert(std::pmr::vector<Span>::iterator at, const Span& s) { return spans.insert(at, s); }
  void Erase(std::pmr::vector<Span>::iterator at) { spans.erase(at); }
};

// The spans of a larger call in a tree.
struct SpanTree {
  using Set = std::pmr::set<Span, SpanOrder>;
  Set spans;
  SpanTree(size_t, std::pmr::memory_resource* pool) : spans(pool) {}
  auto begin() { return spans.begin(); }
  auto end() { return spans.end(); }
  bool empty() const { return spans.empty(); }
  auto LowerBound(const SpanKey& k) { return spans.lower_bound(k); }
  auto LowerBoundFrom(Set::iterator, const SpanKey& k) { return spans.lower_bound(k); }
  auto UpperBound(const SpanKey& k) { return spans.upper_bound(k); }
  auto Insert(Set::iterator at, const Span& s) { return spans.insert(at, s); }
  void Erase(Set::iterator at) { spans.erase(at); }
};

template <class Store>
class SpansAlong {
 public:
  // `most` bounds the spans filed at once.
  SpansAlong(PieceGroup* groups, const DeferredSplits& splits, size_t most,
             std::pmr::memory_resource* pool)
      : splits_(splits), spans_(most, pool) {
    for (PieceGroup* g = groups; g && apart_; g = g->next)
      if (splits.HasItems(g)) File(g);
  }
  bool Apart() const { return apart_; }

  // The group whose span holds position p of contour ref, or null; *lo its
  // span's low end.
  PieceGroup* Holding(const void* ref, double p, double* lo) {
    if (!(p == p) || spans_.empty()) return nullptr;
    // A contour filed before the first span's or after the last one's (the
    // crossing's other side, of a contour of the other set) holds no span.
    const uintptr_t at = Address(ref);
    if (at < spans_.begin()->key.first || std::prev(spans_.end())->key.first < at) return nullptr;
    const SpanKey key{at, p};
    // The last span filed is tried first: a crossing after one that split
    // a group often lies in the group's second half, filed last. It is the
    // span the search finds when its key is not after p's and the next
    // one's is.
    auto it = filed_;
    if (!filedValid_ || KeyLess(key, it->key) ||
        (std::next(it) != spans_.end() && !KeyLess(key, std::next(it)->key))) {
      it = spans_.UpperBound(key);
      if (it == spans_.begin()) return nullptr;
      --it;
    }
    if (it->key.first != at || !(p <= it->hi)) return nullptr;
    *lo = it->key.second;
    held_ = it;
    return it->group;
  }

  // Refiles g, the group Holding last found, whose span started at lo, and
  // files the group its split linked after it. Where g's span still starts
  // at lo, the refiled span takes the place the old one leaves, and keeps
  // it: the old one's neighbour before it stays apart from it, and only the
  // one after it is checked again. (The split between leaves the spans as
  // they are: g's span is the one Holding found.)
  void Resplit(PieceGroup* g, double lo, PieceGroup* after) {
    const auto it = held_;
    filedValid_ = false;
    double start, end;
    splits_.Bounds(g, &start, &end);
    const double tt = T().tolThird;
    const double lo2 = start + tt, hi2 = end - tt;
    if (apart_ && lo2 == lo && lo2 <= hi2) {
      it->hi = hi2;
      CheckAfter(it);
      // The half after g is searched for from g's span on, unless it
      // starts before it.
      if (apart_) File(after, it);
      return;
    }
    spans_.Erase(it);
    File(g);
    if (apart_) File(after);
  }

 private:
  static uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

  // Files g's span; `from`, when given, a filed span whose key is not
  // after the ones before it, from which the place is searched when g's key
  // does not lie before it.
  template <class It = std::nullptr_t>
  void File(PieceGroup* g, It from = nullptr) {
    const double tt = T().tolThird;
    double start, end;
    splits_.Bounds(g, &start, &end);
    const double lo = start + tt, hi = end - tt;
    if (!(lo <= hi)) return;  // holds no position
    const SpanKey key{Address(g->contour), lo};
    auto it = [&] {
      if constexpr (!std::is_same_v<It, std::nullptr_t>)
        if (!KeyLess(key, from->key)) return spans_.LowerBoundFrom(from, key);
      return spans_.LowerBound(key);
    }();
    if (it != spans_.end() && !KeyLess(key, it->key)) {  // the key is filed already
      apart_ = false;
      return;
    }
    it = spans_.Insert(it, Span{key, hi, g});
    filed_ = it;
    filedValid_ = true;
    if (it != spans_.begin()) {
      auto before = std::prev(it);
      if (before->key.first == key.first && !(before->hi < lo)) apart_ = false;
    }
    CheckAfter(it);
  }

  // Whether the span at `it` and the next one of its contour meet.
  template <class It>
  void CheckAfter(It it) {
    auto after = std::next(it);
    if (after != spans_.end() && after->key.first == it->key.first &&
        !(it->hi < after->key.second))
      apart_ = false;
  }

  const DeferredSplits& splits_;
  Store spans_;
  decltype(spans_.begin()) held_{};   // the span Holding last found
  decltype(spans_.begin()) filed_{};  // the span filed last, while filedValid_
  bool filedValid_ = false;           // no span filed or dropped since
  bool apart_ = true;
};

}  // namespace

int SplitGroupsAtCrossings(CrossNode* z, PieceGroup** groups) {
  if (!z || !*groups) return 0;
  const double ta = T().tolAccuracy, tt = T().tolThird;
  ProgressLevels levels;
  levels.Push();
  const int ng = CountGroups(*groups);
  int nz = 0;
  for (CrossNode* c = z; c; c = c->next) ++nz;
  try {
    // A group's open end takes the first crossing within the accuracy of it.
    // (Filed when a group first asks: a closed contour's groups have their
    // ends already.)
    std::optional<CrossingGrid> filed;
    auto near = [&]() -> const CrossingGrid& {
      if (!filed) filed.emplace(z, ta);
      return *filed;
    };
    int k = 0;
    for (PieceGroup* g = *groups; g; g = g->next, ++k) {
      if (k % kStepEvery == 0)
        if (int r = ProgressStep(961, 5, 0, 0, k * 50.0 / ng)) return r;
      if (!g->items || (g->startCross && g->endCross)) continue;
      const PieceItem* first = g->items;
      const PieceItem* last = LastItem(g);
      if (!g->startCross)
        g->startCross = near().First(first->startX, first->startY, [&](const CrossNode* c) {
          return DistBelow(c->xA, c->yA, first->startX, first->startY, ta);
        });
      if (!g->endCross)
        g->endCross = near().First(last->endX, last->endY, [&](const CrossNode* c) {
          return DistBelow(c->xA, c->yA, last->endX, last->endY, ta);
        });
    }
    // The maps' nodes come from one pool, a call's few from the stack: a
    // small call pays no allocation for each.
    alignas(std::max_align_t) std::byte place[8192];
    std::pmr::monotonic_buffer_resource pool(place, sizeof place);
    // Crossings clearly apart on their groups split them without the search
    // for the group that holds each, and file no ranges.
    ApartSplits apart(&pool);
    auto step = [&](int k) {
      return k % kStepEvery == 0 ? ProgressStep(961, 5, 0, 0, 50 + k * 50.0 / nz) : 0;
    };
    if (apart.Plan(z, nz, *groups)) {
      if (int r = apart.Apply(z, step)) return r;
      return apart.BuildPieces();
    }
    DeferredSplits splits(2 * static_cast<size_t>(nz), ng, &pool);
    splits.FileItemElements(*groups);
    // The crossings in list order, each side splitting the group that holds it.
    auto splitAll = [&](auto& spans) -> int {
      k = 0;
      for (CrossNode* c = z; c; c = c->next, ++k) {
        if (int r = step(k)) return r;
        for (int side = 0; side < 2; ++side) {
          const void* ref = side ? c->refB : c->refA;
          const double p = side ? c->posB : c->posA;
          if (spans.Apart()) {
            double lo = 0;
            PieceGroup* g = spans.Holding(ref, p, &lo);
            if (!g) continue;
            PieceGroup* after = g->next;
            if (splits.Split(g, side, c)) return 1;
            if (g->next != after) spans.Resplit(g, lo, g->next);
            continue;
          }
          for (PieceGroup* g = *groups; g; g = g->next) {
            if (g->contour != ref || !splits.HasItems(g)) continue;
            double start, end;
            splits.Bounds(g, &start, &end);
            if (start + tt <= p && p <= end - tt) {
              if (splits.Split(g, side, c)) return 1;
              break;
            }
          }
        }
      }
      return 0;
    };
    // Each split adds a span at most once per side of a crossing.
    constexpr int kRowSpans = 64;
    const size_t most = ng + 2 * static_cast<size_t>(nz);
    if (most <= kRowSpans) {
      SpansAlong<SpanRow> spans(*groups, splits, most, &pool);
      if (int r = splitAll(spans)) return r;
    } else {
      SpansAlong<SpanTree> spans(*groups, splits, most, &pool);
      if (int r = splitAll(spans)) return r;
    }
    return splits.Build(*groups);
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

namespace {

// Merges each crossing with the later ones within the accuracy of it, taking
// them in list order: a node merged away takes part in no later merge, and
// the groups at it move to the node it merged into. The nodes are unlinked
// one by one as the walk over all pairs unlinked them, so that the list ends
// as that left it.
int MergeCoincidentCrossings(CrossNode** crossings, PieceGroup* groups) {
  const double ta = T().tolAccuracy;
  constexpr size_t kNone = static_cast<size_t>(-1);
  // Everything allocated before the list changes.
  const CrossingGrid grid(*crossings, ta);
  const size_t n = grid.size();
  std::vector<CrossNode*> into(n, nullptr);  // a merged node: the node it merged into
  std::vector<size_t> before(n), after(n), near;
  near.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    before[i] = i ? i - 1 : kNone;
    after[i] = i + 1 < n ? i + 1 : kNone;
  }
  auto unlink = [&](size_t j) {
    CrossNode* d = grid.node(j);
    CrossNode** link = before[j] == kNone ? crossings : &grid.node(before[j])->next;
    *link = d->next;
    if (d->next) d->next->prev = d->prev;
    d->next = nullptr;
    if (before[j] != kNone) after[before[j]] = after[j];
    if (after[j] != kNone) before[after[j]] = before[j];
  };
  // Points the groups at merged nodes at the nodes they merged into and
  // frees the merged ones.
  auto finish = [&](int r) {
    auto moved = [&](CrossNode* c) {
      const size_t i = c ? grid.IndexOf(c) : n;
      return i < n && into[i] ? into[i] : c;
    };
    for (PieceGroup* g = groups; g; g = g->next) {
      g->startCross = moved(g->startCross);
      g->endCross = moved(g->endCross);
    }
    for (size_t i = 0; i < n; ++i)
      if (into[i]) ContourFree(grid.node(i));
    return r;
  };
  int k = 0;
  for (size_t i = 0; i < n; ++i) {
    if (into[i]) continue;
    if (int r = ProgressStep(960, 5, 0, 0, k++ * 20.0 / static_cast<int>(n))) return finish(r);
    CrossNode* c = grid.node(i);
    near.clear();
    grid.ForNear(c->xA, c->yA, [&](size_t j) {
      if (j > i && !into[j]) near.push_back(j);
    });
    std::sort(near.begin(), near.end());
    for (size_t j : near) {
      const CrossNode* d = grid.node(j);
      if (DistAtMost(c->xA, c->yA, d->xA, d->yA, ta)) {
        into[j] = c;
        unlink(j);
      }
    }
  }
  return finish(0);
}

// Marks (flags) both groups of each pair that runs from one crossing to
// another and back enclosing next to nothing: a doubled stretch.
int MarkDoubledGroups(PieceGroup* groups) {
  const double tf = T().tolFar;
  std::vector<PieceGroup*> list;
  for (PieceGroup* g = groups; g; g = g->next) list.push_back(g);
  // The groups by their crossings, to find those running back along a
  // group without a walk over all later ones.
  auto address = [](const CrossNode* c) { return reinterpret_cast<uintptr_t>(c); };
  struct Ends {
    uintptr_t from, to;
    size_t index;
    bool operator<(const Ends& o) const {
      return from != o.from ? from < o.from : to != o.to ? to < o.to : index < o.index;
    }
  };
  std::vector<Ends> byEnds;
  byEnds.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i)
    byEnds.push_back({address(list[i]->startCross), address(list[i]->endCross), i});
  std::sort(byEnds.begin(), byEnds.end());
  for (PieceGroup* g : list) g->flags = 0;
  const int ng = static_cast<int>(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (int r = ProgressStep(960, 5, 0, 0, 20 + static_cast<int>(i) * 60.0 / ng)) return r;
    PieceGroup* g = list[i];
    if (!g->startCross || !g->endCross || g->startCross == g->endCross) continue;
    // The groups after g from g's end back to its start.
    const Ends key{address(g->endCross), address(g->startCross), i + 1};
    for (auto it = std::lower_bound(byEnds.begin(), byEnds.end(), key);
         it != byEnds.end() && it->from == key.from && it->to == key.to; ++it) {
      PieceGroup* h = list[it->index];
      PieceGroup* pair[2] = {g, h};
      double len, area;
      GroupArrayLengthArea(pair, 2, &len, &area);
      if (std::fabs(len) < tf || std::fabs(area / len) < tf) {
        ++g->flags;
        ++h->flags;
      }
    }
  }
  return 0;
}

}  // namespace

int MergeCrossingsDropDoubled(CrossNode** crossings, PieceGroup** groups) {
  if (!*crossings || !*groups) return 0;
  ProgressLevels levels;
  levels.Push();
  try {
    if (int r = MergeCoincidentCrossings(crossings, *groups)) return r;
    if (int r = MarkDoubledGroups(*groups)) return r;
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return DropGroups(groups, [](PieceGroup* g, bool* drop) {
    *drop = g->flags != 0;
    return 0;
  });
}

int SelfCrossPieceGroups(PieceGroup** groups, CrossNode** crossings) {
  ProgressLevels levels;
  levels.Push(3);
  if (int r = ProgressStepAt(2, 999, 0, 0, 0, 0)) return r;
  if (int r = ProgressStepAt(1, 1014, 0, 0, 0, 0)) return r;
  CrossNode* z = nullptr;
  if (int r = CrossPairs(*groups, nullptr, true, &z)) return r;
  if (!z) return 0;
  if (int r = SplitGroupsAtCrossings(z, groups)) {
    FreeCrossNodeList(&z);
    return r;
  }
  AppendCrossings(crossings, z);
  return MergeCrossingsDropDoubled(crossings, groups);
}

int CrossPieceSets(PieceGroup** a, PieceGroup** b, CrossNode** crossings) {
  ProgressLevels levels;
  levels.Push(3);
  if (int r = ProgressStepAt(1, 999, 0, 0, 0, 0)) return r;
  if (int r = ProgressStepAt(1, 1014, 0, 0, 0, 0)) return r;
  CrossNode* z = nullptr;
  if (int r = CrossPairs(*a, *b, false, &z)) return r;
  if (!z) return 0;
  int r = SplitGroupsAtCrossings(z, a);
  if (!r) r = SplitGroupsAtCrossings(z, b);
  if (r) {
    FreeCrossNodeList(&z);
    return r;
  }
  AppendCrossings(crossings, z);
  return 0;
}

namespace {

// A position along a group where its point was placed: the contour it lies
// on, the element of that contour found to measure it on (-1 for none),
// and whether the stretch to the next sample is settled.
struct Sample {
  double pos;
  BCnt* on;
  int at;
  bool done;
};

// Points placed in the regions through their index, the answers at groups'
// ends kept: the groups cut from one contour meet end to start at the same
// point, which a classification of one group after the other places twice,
// and the last of them ends where the first starts.
class PointPlacer {
 public:
  explicit PointPlacer(const RegionPointIndex& index) : index_(index) {}
  // FindRegionOfPoint(x, y, nullptr, contour, far, tol, element); `far`
  // and `tol` as the index takes them; *element -1 where the index names
  // none. For a point along a group, which no other group's placement
  // meets: its answer is not kept.
  int Place(double x, double y, BCnt** contour, int* element, const BCnt* far = nullptr,
            double tol = 0) const {
    BCnt* on = nullptr;
    int at = -1;
    const int c = index_.FindRegionOfPoint(x, y, nullptr, &on, far, tol, &at);
    if (c == 0) *contour = on;
    *element = at;
    return c;
  }
  // Place for the start of a group of `of`, mostly the end of the group
  // before. The first group of a contour starts where its last one ends
  // (the contour closes): that answer is kept apart for the ends to come.
  int PlaceStart(double x, double y, const BCnt* of, BCnt** contour, int* element) {
    const Placed* p = Kept(x, y);
    if (!p) p = &Keep(x, y);
    if (of != firstOf_) {
      first_ = *p;
      firstOf_ = of;
    }
    return Take(*p, contour, element);
  }
  // Place for a group's end, which meets no point placed before but the
  // start of its contour's first group: the answers kept are not looked
  // through for it.
  int PlaceEnd(double x, double y, BCnt** contour, int* element) {
    const Placed* p = firstOf_ && Same(first_, x, y) ? &first_ : &Keep(x, y);
    return Take(*p, contour, element);
  }
  const ContourPointIndex* Of(const BCnt* contour) const { return index_.Of(contour); }

 private:
  struct Placed {
    std::uint64_t x, y;
    int c;
    BCnt* on;
    int at;
  };
  // A point is the same only bit for bit: the answer for -0 may differ
  // from that for +0.
  static bool Same(const Placed& p, double x, double y) {
    return ((p.x ^ std::bit_cast<std::uint64_t>(x)) | (p.y ^ std::bit_cast<std::uint64_t>(y))) == 0;
  }
  // The answer kept for the point, the latest first (mostly the end of the
  // group before); null for none.
  const Placed* Kept(double x, double y) const {
    if (latest_ && Same(*latest_, x, y)) return latest_;
    for (int k = 0; k < used_; ++k)
      if (Same(kept_[k], x, y)) return &kept_[k];
    return nullptr;
  }
  const Placed& Keep(double x, double y) {
    Placed& p = kept_[next_];
    p = {std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y), 0, nullptr, -1};
    p.c = index_.FindRegionOfPoint(x, y, nullptr, &p.on, nullptr, 0, &p.at);
    next_ = next_ + 1 == kKept ? 0 : next_ + 1;
    if (used_ < kKept) ++used_;
    latest_ = &p;
    return p;
  }
  static int Take(const Placed& p, BCnt** contour, int* element) {
    if (p.c == 0) *contour = p.on;
    *element = p.at;
    return p.c;
  }
  static constexpr int kKept = 4;
  const RegionPointIndex& index_;
  Placed kept_[kKept];
  int used_ = 0, next_ = 0;
  const Placed* latest_ = nullptr;
  Placed first_;
  const BCnt* firstOf_ = nullptr;  // the contour whose first start first_ holds
};

// The classification of ClassifyPieceGroupByRegions, its points placed
// through an index of the regions; the placer and `s` (scratch) serve a
// caller classifying many groups from one to the next.
int ClassifyGroup(PieceGroup* g, PointPlacer& regions, double d1, double d2, int* place,
                  std::pmr::vector<Sample>& s, ArcAngleKept& kept) {
  *place = 0;
  if (!g || !g->items) return 0;
  const PieceItem* last = LastItem(g);
  BCnt* on = nullptr;
  int at = -1;
  int c = regions.PlaceStart(g->items->startX, g->items->startY, g->contour, &on, &at);
  if (c != 0) {
    *place = c;
    return 0;
  }
  s.clear();
  try {
    s.push_back({g->items->startPos, on, at, false});
    on = nullptr;
    c = regions.PlaceEnd(last->endX, last->endY, &on, &at);
    if (c != 0) {
      *place = c;
      return 0;
    }
    s.push_back({last->endPos, on, at, false});
    const double yref = LowestY(g);
    const BCntElement* chain = g->contour ? g->contour->first : nullptr;
    if (!chain) return 0;
    // Positions along the chain are searched from the group's own first
    // element rather than from the chain's start.
    const BCntElement* hint = g->items->firstElement;
    // A start inside an arc was placed when the group's pieces were built:
    // the trace from it takes that point rather than placing it again.
    ArcPointsKnown start;
    if (g->items->placedEnds & 1)
      start.Add(g->items->firstElement, g->items->startPos, g->items->startX, g->items->startY);
    auto classifyAt = [&](double pos, size_t after) -> bool {
      double x, y;
      PointAtLengthKeeping(chain, hint, pos, &x, &y, nullptr, &kept);
      BCnt* b = nullptr;
      int bAt = -1;
      int cc = regions.Place(x, y, &b, &bAt);
      if (cc != 0) {
        *place = cc;
        return true;
      }
      s.insert(s.begin() + after + 1, Sample{pos, b, bAt, false});
      return false;
    };
    for (;;) {
      size_t pick = s.size();
      double gap = -1;
      for (size_t i = 0; i + 1 < s.size(); ++i)
        if (!s[i].done && s[i + 1].pos - s[i].pos > gap) {
          gap = s[i + 1].pos - s[i].pos;
          pick = i;
        }
      if (pick == s.size() || gap < d2) {
        *place = 0;
        return 0;
      }
      const double p = s[pick].pos, q = s[pick + 1].pos, mid = (p + q) / 2;
      if (!s[pick].on || s[pick].on != s[pick + 1].on) {
        if (classifyAt(mid, pick)) return 0;
        continue;
      }
      BCnt* k = s[pick].on;
      double x = 0, y = 0;
      int flag = 0;
      bool farFromK = false;
      // A trace from the start mostly places its first sample on the arc the
      // start lies inside, whose angle the group's build noted.
      if (pick == 0 && g->startArc) kept = {g->startArc, true, g->startArcAngle};
      // The trace ends at its first point where that keeps off k: the index
      // tells so without a search over all of k, and k's elements need not
      // be measured again to place the point. The trace starts where the
      // sample's point was placed: the element of k found to measure it on
      // is measured first.
      if (int r = TraceAlongContour(chain, p, q, k->first, 3, d1, d2, yref, &x, &y, &flag,
                                    regions.Of(k), hint, &kept, &farFromK, s[pick].at,
                                    pick == 0 ? &start : nullptr))
        return r;
      if (flag != 0) {
        s[pick].done = true;
        continue;
      }
      BCnt* b = nullptr;
      int bAt = -1;
      int cc = regions.Place(x, y, &b, &bAt, farFromK ? k : nullptr, d1);
      if (cc != 0) {
        *place = cc;
        return 0;
      }
      if (b == k) {
        s[pick].done = true;
        continue;
      }
      double dist, nx, ny, pos;
      BCntElement* el;
      NearestPointOnContour(x, y, chain, &dist, &nx, &ny, &pos, &el);
      if (!(pos >= p + d2 && pos <= q - d2)) pos = mid;
      if (classifyAt(pos, pick)) return 0;
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

}  // namespace

int ClassifyPieceGroupByRegions(PieceGroup* g, BCntRegion* regions, double d1, double d2,
                                int* place) {
  *place = 0;
  if (!g || !g->items) return 0;
  RegionPointIndex index;
  if (index.Build(regions)) return 1;
  PointPlacer placer(index);
  std::pmr::vector<Sample> samples;
  ArcAngleKept kept;
  return ClassifyGroup(g, placer, d1, d2, place, samples, kept);
}

namespace {

// FilterPieceGroupsByRegions; the contours `current` names have the extents
// of their chains as they stand (RegionPointIndex::Build).
int FilterByRegionsKnowing(BCntRegion* regions, int mode, PieceGroup** groups,
                           const std::function<bool(const BCnt*)>& current) {
  ProgressLevels levels;
  levels.Push(2);
  if (int r = ProgressStepAt(1, 998, 0, 0, 0, 0)) return r;
  RegionPointIndex index;
  if (*groups && index.Build(regions, current)) return 1;
  const int n = CountGroups(*groups);
  const double tf = T().tolFar;
  int k = 0;
  PointPlacer placer(index);
  // A group's samples, mostly a few: room for them on the stack.
  std::byte room[32 * sizeof(Sample)];
  std::pmr::monotonic_buffer_resource pool(room, sizeof room);
  std::pmr::vector<Sample> samples(&pool);
  // The groups' chains stay as they are while the groups are classified:
  // an arc's start angle serves every group that places points on it.
  ArcAngleKept kept;
  return DropGroups(groups, [&](PieceGroup* g, bool* drop) {
    if (k % kStepEvery == 0)
      if (int r = ProgressStep(960, 5, 0, 0, k * 100.0 / n)) return r;
    ++k;
    int place = 0;
    if (int r = ClassifyGroup(g, placer, tf, 3 * tf, &place, samples, kept)) return r;
    *drop = place == 0 ? (mode & 2) != 0 : (place > 0) != ((mode & 1) != 0);
    return 0;
  });
}

}  // namespace

int FilterPieceGroupsByRegions(BCntRegion* regions, int mode, PieceGroup** groups) {
  return FilterByRegionsKnowing(regions, mode, groups, {});
}

int BridgeOpenEnds(PieceGroup* groups, double t, CrossNode** crossings, BCnt** bridges,
                   PieceGroup** bridgeGroups) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  auto fail = [&](int r) {
    FreeBCntList(bridges);
    FreePieceGroups(bridgeGroups);
    return r;
  };
  for (PieceGroup* g = groups; g; g = g->next) {
    for (int end = 0; end < 2; ++end) {
      if (!g->items || !g->contour) break;
      if (end == 0 ? g->startCross != nullptr : g->endCross != nullptr) continue;
      if (ContourEscHit()) return fail(10);
      const PieceItem* last = LastItem(g);
      const double px = end == 0 ? g->items->startX : last->endX;
      const double py = end == 0 ? g->items->startY : last->endY;
      const double pg = end == 0 ? g->items->startPos : last->endPos;
      double best = t, qx = 0, qy = 0, qpos = 0;
      PieceGroup* target = nullptr;
      {
        double s1 = end == 0 ? pg + 1.1 * t : g->items->startPos;
        double s2 = end == 0 ? last->endPos : pg - 1.1 * t;
        if (s2 - s1 >= tf) {
          double d, x, y, pos;
          BCntElement* el;
          NearestPointInRange(px, py, g->contour->first, s1, s2, &d, &x, &y, &pos, &el);
          if (d < best) {
            best = d;
            qx = x;
            qy = y;
            qpos = pos;
            target = g;
          }
        }
      }
      for (PieceGroup* h = groups; h; h = h->next) {
        if (h == g || !h->items) continue;
        double d, x, y, pos;
        PieceListNearestPoint(px, py, h->items, &d, &x, &y, &pos);
        if (d < best) {
          best = d;
          qx = x;
          qy = y;
          qpos = pos;
          target = h;
        }
      }
      if (!target) continue;
      CrossNode* j = nullptr;
      for (CrossNode* c = *crossings; c; c = c->next)
        if (Dist(c->xA, c->yA, qx, qy) < ta) {
          j = c;
          break;
        }
      PieceGroup* open = g;  // the group that holds the open end
      if (!j) {
        CrossNode* tail = Tail(*crossings);
        if (AddCrossNode(&tail, 0, qx, qy, qpos, target->contour, 0, qx, qy, qpos,
                         target->contour))
          return fail(1);
        if (!*crossings) *crossings = tail;
        j = tail;
        PieceGroup* at = target;
        if (SplitGroupAtCrossing(&at, 0, j, 0, j)) return fail(1);
        if (target == g && end == 1 && at != g) open = at;
      }
      if (Dist(px, py, qx, qy) < ta) {
        if (end == 0) {
          open->startCross = j;
          open->startSide = 0;
        } else {
          open->endCross = j;
          open->endSide = 0;
        }
        continue;
      }
      BCnt* bc = nullptr;
      PieceGroup* bg = nullptr;
      int r = end == 0 ? SegmentToLevelItems(qx, qy, px, py, &bc, &bg)
                       : SegmentToLevelItems(px, py, qx, qy, &bc, &bg);
      if (r) return fail(1);
      if (!bc) continue;
      bc->next = *bridges;
      *bridges = bc;
      bg->flags |= kGroupBridge;
      AppendGroups(bridgeGroups, bg);
      const double bl = bc->last ? bc->last->cumLength : LastElement(bc->first)->cumLength;
      CrossNode* tail = Tail(*crossings);
      if (AddCrossNode(&tail, 1, px, py, pg, g->contour, 1, px, py, end == 0 ? bl : 0.0, bc))
        return fail(1);
      if (!*crossings) *crossings = tail;
      if (end == 0) {
        open->startCross = tail;
        open->startSide = 0;
        bg->endCross = tail;
        bg->endSide = 1;
        bg->startCross = j;
        bg->startSide = 0;
      } else {
        open->endCross = tail;
        open->endSide = 0;
        bg->startCross = tail;
        bg->startSide = 1;
        bg->endCross = j;
        bg->endSide = 0;
      }
    }
  }
  return 0;
}

namespace {

int PrepareWithRegions(BCnt* contours, BCntRegion* regions, int filterMode, bool keepRegions,
                       double t, BCnt** bridges, PieceGroup** outGroups,
                       CrossNode** outCrossings) {
  *outGroups = nullptr;
  *outCrossings = nullptr;
  PieceGroup* a = nullptr;
  PieceGroup* b = nullptr;
  PieceGroup* d = nullptr;
  CrossNode* c = nullptr;
  CrossNode* x = nullptr;
  auto fail = [&](int r) {
    FreePieceGroups(&a);
    FreePieceGroups(&b);
    FreePieceGroups(&d);
    FreeCrossNodeList(&c);
    FreeCrossNodeList(&x);
    FreeBCntList(bridges);
    return r;
  };
  if (int r = ContoursToPieceGroups(contours, &a, &c)) return fail(r);
  if (!regions) {
    if (int r = SelfCrossPieceGroups(&a, &c)) return fail(r);
  } else {
    if (int r = RegionsToPieceGroups(regions, &b, &x)) return fail(r);
    if (int r = SelfCrossPieceGroups(&a, &c)) return fail(r);
    if (int r = CrossPieceSets(&a, &b, &c)) return fail(r);
    if (int r = FilterPieceGroupsByRegions(regions, filterMode, &a)) return fail(r);
    if (keepRegions) {
      AppendCrossings(&c, x);
      x = nullptr;
      if (!a) {
        a = b;
        b = nullptr;
      } else {
        AppendGroups(&a, b);
        b = nullptr;
      }
    } else {
      FreePieceGroups(&b);
      FreeCrossNodeList(&x);
    }
  }
  if (a) {
    if (int r = BridgeOpenEnds(a, t, &c, bridges, &d)) {
      d = nullptr;
      return fail(r);
    }
    if (d) {
      if (int r = CrossPieceSets(&d, &a, &c)) return fail(r);
      AppendGroups(&a, d);
      d = nullptr;
    }
  }
  *outGroups = a;
  *outCrossings = c;
  return 0;
}

}  // namespace

int PrepareUniteSet(BCnt* contours, BCntRegion* regions, double t, BCnt** bridges,
                    PieceGroup** groups, CrossNode** crossings) {
  return PrepareWithRegions(contours, regions, 1, false, t, bridges, groups, crossings);
}

int PrepareCombineSets(BCnt* contours, BCntRegion* regions, int filterMode, double t,
                       BCnt** bridges, PieceGroup** groups, CrossNode** crossings) {
  return PrepareWithRegions(contours, regions, filterMode, true, t, bridges, groups, crossings);
}

namespace {

bool InRegions(const BCnt* k, const BCntRegion* list) {
  for (const BCntRegion* r = list; r; r = r->next) {
    if (r->outer == k) return true;
    for (const BCnt* is = r->islands; is; is = is->next)
      if (is == k) return true;
  }
  return false;
}

}  // namespace

int PrepareBooleanSets(BCntRegion* a, BCntRegion* b, int op, PieceGroup** groups,
                       CrossNode** crossings) {
  return PrepareBooleanSetsFresh(a, b, op, {}, groups, crossings);
}

int PrepareBooleanSetsFresh(BCntRegion* a, BCntRegion* b, int op,
                            const SettledContours& settled, PieceGroup** groups,
                            CrossNode** crossings) {
  *groups = nullptr;
  *crossings = nullptr;
  PieceGroup* ga = nullptr;
  PieceGroup* gb = nullptr;
  CrossNode* x = nullptr;
  auto fail = [&](int r) {
    FreePieceGroups(&ga);
    FreePieceGroups(&gb);
    FreeCrossNodeList(&x);
    return r;
  };
  // A contour in both sets is cut for the first one before the second: it is
  // not taken as settled there.
  SettledContours settledB(settled.get_allocator());
  try {
    for (const BCnt* k : settled)
      if (!InRegions(k, a)) settledB.push_back(k);
  } catch (const std::bad_alloc&) {
    settledB.clear();
  }
  if (int r = RegionsToPieceGroupsFresh(a, settled, &ga, &x)) return fail(r);
  if (int r = RegionsToPieceGroupsFresh(b, settledB, &gb, &x)) return fail(r);
  if (int r = CrossPieceSets(&ga, &gb, &x)) return fail(r);
  // The settled contours keep their chains and the extents the orientation
  // left them while they are cut and crossed: the point indexes take those
  // extents. One in both sets is updated again for the second: not taken.
  const auto keptInA = [&settled, b](const BCnt* k) {
    return std::find(settled.begin(), settled.end(), k) != settled.end() && !InRegions(k, b);
  };
  const auto keptInB = [&settledB](const BCnt* k) {
    return std::find(settledB.begin(), settledB.end(), k) != settledB.end();
  };
  if (int r = FilterByRegionsKnowing(a, op == 1 ? 0 : 1, &gb, keptInA)) return fail(r);
  if (int r = FilterByRegionsKnowing(b, op == 0 ? 1 : 0, &ga, keptInB)) return fail(r);
  AppendGroups(&ga, gb);
  *groups = ga;
  *crossings = x;
  return 0;
}

int ClassifyPieceGroupByContour(PieceGroup* g, BCnt* k, double d1, double d2, int* place) {
  *place = 0;
  if (!g || !g->items || !k || !k->first || !k->closed) return 0;
  const PieceItem* last = LastItem(g);
  BCnt* tmp = nullptr;
  const BCntElement* chain = g->contour ? g->contour->first : nullptr;
  double from = g->items->startPos, to = last->endPos;
  if (!chain) {
    PieceGroup* sg = nullptr;
    if (SegmentToLevelItems(g->items->startX, g->items->startY, last->endX, last->endY, &tmp,
                            &sg))
      return 1;
    FreePieceGroups(&sg);
    if (!tmp) return 0;
    chain = tmp->first;
    from = 0;
    to = tmp->last->cumLength;
  }
  double x = 0, y = 0;
  int flag = 0;
  int r = TraceAlongContour(chain, from, to, k->first, 3, d1, d2, LowestY(g), &x, &y, &flag);
  FreeBCntList(&tmp);
  if (r) return r;
  *place = flag != 0 ? 0 : ClassifyPointContour(x, y, k->first);
  return 0;
}

int FilterPieceGroupsByContours(BCnt* list, PieceGroup** groups, int flag) {
  ProgressLevels levels;
  levels.Push(2);
  if (int r = ProgressStepAt(1, 129, 0, 0, 0, 0)) return r;
  const double tf = T().tolFar;
  for (BCnt* k = list; k; k = k->next) {
    if (!k->closed) continue;
    int n = CountGroups(*groups), i = 0;
    int r = DropGroups(groups, [&](PieceGroup* g, bool* drop) {
      if (int rc = ProgressStep(960, 5, 0, 0, n ? i++ * 100.0 / n : 100.0)) return rc;
      if (g->contour == k) return 0;
      int place = 0;
      if (int rc = ClassifyPieceGroupByContour(g, k, tf, 3 * tf, &place)) return rc;
      *drop = flag == 0 ? place < 0 : place > 0;
      return 0;
    });
    if (r) return r;
  }
  return 0;
}

void RemovePieceGroupsOfContour(const BCnt* contour, PieceGroup** list) {
  combine_detail::DropGroups(list, [&](PieceGroup* g, bool* drop) {
    *drop = g->contour == contour;
    return 0;
  });
}

int ContourListToPieceGroups(BCntRegion* regions, CombineNode** out) {
  *out = nullptr;
  CombineNode* tail = nullptr;
  auto add = [&](BCnt* c, int role, CombineNode* parent, CombineNode** made) {
    PieceGroup* groups = nullptr;
    if (ContourToLevelItems(c, nullptr, &groups)) return 1;
    CombineNode* n = tail;
    if (AddCombineNode(&n, groups)) {
      FreePieceGroups(&groups);
      return 1;
    }
    if (!*out) *out = n;
    tail = n;
    n->orientation = 1;
    n->role = role;
    n->parent = parent;
    *made = n;
    return 0;
  };
  for (BCntRegion* r = regions; r; r = r->next) {
    CombineNode* outer = nullptr;
    if (r->outer) {
      if (add(r->outer, 0, nullptr, &outer)) {
        FreeCombineResult(out);
        return 1;
      }
      if (r->hole) {
        outer->parent = reinterpret_cast<CombineNode*>(r->hole);
        outer->role = -1;
      }
    }
    for (BCnt* is = r->islands; is; is = is->next) {
      CombineNode* made = nullptr;
      if (add(is, 1, outer, &made)) {
        FreeCombineResult(out);
        return 1;
      }
    }
  }
  for (CombineNode* n = *out; n; n = n->next) {
    if (n->role != -1) continue;
    const BCnt* island = reinterpret_cast<const BCnt*>(n->parent);
    n->role = 0;
    n->parent = nullptr;
    for (CombineNode* m = *out; m; m = m->next)
      if (m->groups && m->groups->contour == island) {
        n->parent = m;
        break;
      }
  }
  return 0;
}

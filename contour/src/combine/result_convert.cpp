// Conversion of combination results into element chains of their own,
// contour lists and region lists.
#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <vector>

#include "combine_internal.h"
#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "cut.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "geom_util.h"
#include "alloc_internal.h"
#include "chain_edit_internal.h"
#include "stretches_internal.h"
#include "tolerances_internal.h"

using namespace cgeom;
using namespace combine_detail;

// A node's closed chain as its conversion to a region makes it, made by the
// nesting and kept for the conversion, which then takes it rather than
// making it again. It serves only while the node's groups, their items,
// their sources and the tolerances stand as they were when it was made (the
// sources' elements, which the result reads throughout, are not changed in
// between). One block holds the record and, after it, its groups' and
// items' entries. While the nesting traces along the chain the node holds
// it as its own chain (`owned` false).
struct KeptChain {
  struct Item {
    const BCntElement* firstElement;
    double startPos, endPos, startX, startY, endX, endY;
  };
  struct Group {
    const PieceGroup* group;
    const PieceItem* items;
    const BCnt* contour;
    const BCntElement* first;  // the contour's chain, where it has one
    int direction;
    size_t itemsTo;  // the end of its items' entries
  };
  EngineTolerances tolerances;
  size_t groupCount, itemCount;
  Group* groups;
  Item* items;
  BCntElement* chain;
  bool owned;
  NormalizedChain facts;

  // The record of the node's groups as they stand, without a chain; null
  // when out of memory.
  static KeptChain* Of(const CombineNode* n) {
    size_t groupCount = 0, itemCount = 0;
    for (const PieceGroup* g = n->groups; g; g = g->next, ++groupCount)
      for (const PieceItem* it = g->items; it; it = it->next) ++itemCount;
    const size_t size =
        sizeof(KeptChain) + groupCount * sizeof(Group) + itemCount * sizeof(Item);
    // Every word is set below, each entry in whole: the block needs no
    // clearing first.
    auto* k = static_cast<KeptChain*>(ContourAllocFilled(size));
    if (!k) return nullptr;
    k->tolerances = T();
    k->groupCount = groupCount;
    k->itemCount = itemCount;
    k->groups = reinterpret_cast<Group*>(k + 1);
    k->items = reinterpret_cast<Item*>(k->groups + groupCount);
    k->chain = nullptr;
    k->owned = false;
    k->facts = NormalizedChain{};
    size_t gi = 0, ii = 0;
    for (const PieceGroup* g = n->groups; g; g = g->next) {
      for (const PieceItem* it = g->items; it; it = it->next)
        k->items[ii++] = {it->firstElement, it->startPos, it->endPos, it->startX,
                          it->startY,       it->endX,     it->endY};
      k->groups[gi++] = {g, g->items, g->contour, g->contour ? g->contour->first : nullptr,
                         g->direction, ii};
    }
    return k;
  }
  void Free() {
    if (owned) FreeBCntElements(&chain);
    ContourFree(this);
  }
  // Whether the chain serves the node `n` as it stands.
  bool Serves(const CombineNode* n) const {
    if (!SameTolerances(tolerances, T())) return false;
    size_t gi = 0, ii = 0;
    for (const PieceGroup* g = n->groups; g; g = g->next, ++gi) {
      if (gi == groupCount) return false;
      const Group& k = groups[gi];
      if (k.group != g || k.items != g->items || k.contour != g->contour ||
          k.first != (g->contour ? g->contour->first : nullptr) || k.direction != g->direction)
        return false;
      for (const PieceItem* it = g->items; it; it = it->next, ++ii) {
        if (ii == k.itemsTo) return false;
        const Item& i = items[ii];
        if (i.firstElement != it->firstElement || i.startPos != it->startPos ||
            i.endPos != it->endPos || i.startX != it->startX || i.startY != it->startY ||
            i.endX != it->endX || i.endY != it->endY)
          return false;
      }
      if (ii != k.itemsTo) return false;
    }
    return gi == groupCount;
  }
};
static_assert(sizeof(KeptChain) % alignof(KeptChain::Group) == 0 &&
              sizeof(KeptChain::Group) % alignof(KeptChain::Item) == 0);

void FreeKeptChain(KeptChain** kept) {
  if (*kept) (*kept)->Free();
  *kept = nullptr;
}

namespace {

// Appends `more`, ending at `moreLast`, after `*tail`, the last element of
// the chain at `*head` (null with an empty chain), and moves the tail to its
// end.
void JoinKnowingTail(BCntElement** head, BCntElement** tail, BCntElement* more,
                     BCntElement* moreLast) {
  if (!more) return;
  if (!*head) {
    *head = more;
  } else {
    (*tail)->next = more;
    more->prev = *tail;
  }
  *tail = moreLast;
}

// JoinKnowingTail of a piece whose end is found by walking it: appending many
// pieces walks each piece once, not the chain built so far.
void JoinAtTail(BCntElement** head, BCntElement** tail, BCntElement* more) {
  if (more) JoinKnowingTail(head, tail, more, LastElement(more));
}

// The closing element: a straight segment from `*last`, the chain's last
// element, back to the first point; `*last` moves to it when it is added.
int AppendClosingAt(BCntElement* chain, BCntElement** last, bool copyLinks) {
  BCntElement* first = chain;
  if (DistAtMost(first->x, first->y, (*last)->x, (*last)->y, T().tolAccuracy)) return 0;
  BCntElement* cur = *last;
  if (AddBCntElement(&cur, 0, 0, 0, first->x, first->y, first->z, 0, 0, 0, first->param,
                     first->paramIn, first->paramOut, 0))
    return 1;
  *last = cur;
  if (copyLinks) {
    cur->pointFlag = first->pointFlag;
    cur->linkIn = first->linkIn;
    cur->linkOut = first->linkOut;
    cur->pointLink = first->pointLink;
  }
  return 0;
}

// Whether NormalizeElementsLeavingLengthsTo is known to leave `chain` as it
// is: one segment linked back whose arc (if any) fits its ends (its refit
// then only links it back, and a collapse changes nothing), or a chain that
// stands normalized.
bool NormalizingKeepsPoints(const BCntElement* chain) {
  const BCntElement* e = chain->next;
  if (e && !e->next)
    return !chain->prev && e->prev == chain &&
           (e->arcDir == 0 || CentreFits(chain->x, chain->y, e));
  return NormalizingOnlyMeasures(chain);
}

// The pieces of a group's items cut one by one and joined into `*out`, the
// last element joined in `*tail`: 0, or 1 (nothing kept) when out of memory.
// `measured` as GroupChain takes it.
int JoinGroupPieces(const PieceGroup* g, bool measured, BCntElement** out, BCntElement** tail) {
  for (const PieceItem* it = g->items; it; it = it->next) {
    BCntElement* piece = nullptr;
    if (g->contour) {
      const BCntElement* chain = g->contour->first;
      if (measured
              ? CutElementsPieceFrom(chain, it->firstElement, it->startPos, it->endPos, &piece)
              : CutElementsPieceLeavingLengthsKnowing(chain, it->firstElement, it->startPos,
                                                      it->endPos, PlacedEnds(it), &piece)) {
        FreeBCntElements(out);
        return 1;
      }
    } else {
      BCntElement* cur = nullptr;
      if (AddBCntElement(&cur, 0, 0, 0, it->startX, it->startY, 0, 0, 0, 0, 0, 0, 0, 0)) {
        FreeBCntElements(out);
        return 1;
      }
      piece = cur;
      if (AddBCntElement(&cur, 0, 0, 0, it->endX, it->endY, 0, 0, 0, 0, 0, 0, 0, 0)) {
        FreeBCntElements(&piece);
        FreeBCntElements(out);
        return 1;
      }
    }
    JoinAtTail(out, tail, piece);
  }
  return 0;
}

// The chain of a group's pieces, its last element in `*last` (null with an
// empty chain): the normalizing walk ends on it, so a chain of 10^5 elements
// is not walked again to join it. `measured` false: for a chain normalized
// again before its lengths are read, which may keep stale lengths.
// With `kNoting`, `asCut` tells whether the chain is known to be the group's
// pieces as cut and joined (for a group of a contour), normalizing having
// left their points and arcs as they were.
template <bool kNoting = false>
int GroupChain(const PieceGroup* g, bool linked, bool measured, BCntElement** out,
               BCntElement** last, bool* asCut = nullptr) {
  *out = nullptr;
  *last = nullptr;
  BCntElement* tail = nullptr;
  // The piece of a group of one item, normalized as it is cut, needs no
  // second normalizing where it is known to stand so (its last element).
  BCntElement* standing = nullptr;
  if (!measured && g->contour && g->items && !g->items->next) {
    const PieceItem* it = g->items;
    if (CutElementsPieceLeavingLengthsStanding(g->contour->first, it->firstElement, it->startPos,
                                               it->endPos, PlacedEnds(it), out, &standing))
      return 1;
    tail = standing ? standing : *out ? LastElement(*out) : nullptr;
  } else if (JoinGroupPieces(g, measured, out, &tail)) {
    return 1;
  }
  // Where normalizing fails the chain keeps its elements, and the tail joined.
  *last = tail;
  if (standing) {
    if (kNoting) *asCut = true;
  } else if (*out) {
    if (measured) {
      NormalizedChain facts;
      NormalizeElementsKnowingEnd(*out, last, &facts);
    } else if (kNoting) {
      // (Found so, the chain ends on the tail its joining kept.)
      *asCut = NormalizingKeepsPoints(*out);
      if (!*asCut) NormalizeElementsLeavingLengthsTo(*out, last);
    } else {
      NormalizeElementsLeavingLengthsTo(*out, last);
    }
  }
  if (kNoting && !*out) *asCut = true;
  // A group of no contour is joined as lines the nesting does not join.
  if (kNoting && !g->contour && g->items) *asCut = false;
  if (linked)
    for (BCntElement* e = *out; e; e = e->next) e->linkIn = e->linkOut = g->contour;
  return 0;
}

// GroupChain (lengths left) in the group's direction, its last element in
// `*last`: a reversed chain ends on its former first element.
// `asNested`, where given, tells whether the chain is known to join the
// very pieces the nesting joins for the group (BuildCombineNodeChain), in
// points and arcs: those of a group traversed forwards as cut, or the one
// piece of a reversed group cut backwards (cut, normalized, turned round and
// normalized again, as here).
template <bool kNested>
int DirectedGroupChain(const PieceGroup* g, bool linked, BCntElement** out, BCntElement** last,
                       bool* asNested) {
  bool asCut = false;
  if (GroupChain<kNested>(g, linked, false, out, last, &asCut)) return 1;
  if (kNested) *asNested = asCut && (g->direction >= 0 || !g->items || !g->items->next);
  if (*out && g->direction < 0) {
    BCntElement* formerFirst = *out;
    ReverseElements(out);
    *last = formerFirst;
    NormalizeElementsLeavingLengthsTo(*out, last);
  }
  return 0;
}

// What joining groups tells the nesting of the joined chain: whether it is
// known to be, in points, arcs and lengths, the chain the nesting makes
// (BuildCombineNodeChain) of the same groups, and its last element where
// the normalizing gave it.
struct JoinedAsNested {
  bool same = true;
  BCntElement* last = nullptr;
};

// Joins the chains of groups; `next(i)` gives the i-th group or null. The
// group chains are measured once, when joined; `facts` keeps what the
// joined chain's normalizing learnt of it (NormalizeElementsNoting).
// With `kNested`, `nested` tells the nesting what it may take of the chain.
template <bool kNested, typename Next>
int JoinGroups(Next next, bool linked, int close, BCntElement** out, NormalizedChain* facts,
               JoinedAsNested* nested) {
  *out = nullptr;
  *facts = NormalizedChain{};
  BCntElement* tail = nullptr;
  // Whether a chain starts on the end of the one before, within the
  // accuracy: the joined chain then does not stand normalized, which the
  // normalizing need not find by a walk of its own.
  bool meets = false;
  const double ta = T().tolAccuracy;
  for (int i = 0;; ++i) {
    const PieceGroup* g = next(i);
    if (!g) break;
    BCntElement* c = nullptr;
    BCntElement* cLast = nullptr;
    bool asNested = false;
    if (DirectedGroupChain<kNested>(g, linked, &c, &cLast, &asNested)) {
      FreeBCntElements(out);
      return 1;
    }
    if (kNested) nested->same = nested->same && asNested;
    if (*out && c) {
      if (linked) tail->linkOut = c->linkIn;
      meets = meets || DistAtMost(c->x, c->y, tail->x, tail->y, ta);
    }
    JoinKnowingTail(out, &tail, c, cLast);
  }
  if (!*out) return 0;
  if (close) {
    // The tail the joining kept: a result of 10^5 elements is not walked
    // again to find its end.
    BCntElement* prevLast = tail;
    BCntElement* closing = tail;
    if (AppendClosingAt(*out, &closing, true)) {
      FreeBCntElements(out);
      return 1;
    }
    if (closing != prevLast) {
      if (!linked) {
        closing->pointFlag = prevLast->pointFlag;
        closing->linkIn = prevLast->linkIn;
        closing->linkOut = prevLast->linkOut;
        closing->pointLink = prevLast->pointLink;
        closing->codeIn = prevLast->codeIn;
        closing->codeOut = prevLast->codeOut;
      }
    }
    BCntElement* first = *out;
    void* formerIn = prevLast->linkIn;
    prevLast->linkOut = first->linkIn;
    first->linkIn = formerIn;
    prevLast->pointLink = first->pointLink;
  }
  // Both normalize as the nesting's walk does, in points, arcs and lengths:
  // the one that finds the chain standing only measures it, as that walk
  // then does.
  int r;
  BCntElement* end = nullptr;
  if (meets) {
    r = NormalizeElementsKnowingEnd(*out, &end, facts);
  } else {
    bool onlyMeasured;
    r = NormalizeElementsNoting(*out, &onlyMeasured, facts);
    end = facts->standing;
  }
  if (kNested) {
    nested->same = nested->same && r == 0;
    nested->last = end;
  }
  return 0;
}

}  // namespace

namespace {

int OneGroupChain(const PieceGroup* g, bool linked, int close, BCntElement** out) {
  // A closed chain is normalized again once closed.
  BCntElement* last = nullptr;
  if (GroupChain(g, linked, !close, out, &last)) return 1;
  if (close && *out && AppendClosingAt(*out, &last, true)) {
    FreeBCntElements(out);
    return 1;
  }
  if (close && *out) NormalizeElements(*out);
  return 0;
}

}  // namespace

int GroupToElementChain(const PieceGroup* g, int close, BCntElement** out) {
  return OneGroupChain(g, false, close, out);
}

int GroupToLinkedElementChain(const PieceGroup* g, int close, BCntElement** out) {
  return OneGroupChain(g, true, close, out);
}

int CycleToElementChain(PieceGroup* const* groups, int n, int close, BCntElement** out) {
  *out = nullptr;
  BCntElement* tail = nullptr;
  for (int i = 0; i < n; ++i) {
    BCntElement* c = nullptr;
    BCntElement* cLast = nullptr;
    if (DirectedGroupChain<false>(groups[i], false, &c, &cLast, nullptr)) {
      FreeBCntElements(out);
      return 1;
    }
    JoinKnowingTail(out, &tail, c, cLast);
  }
  if (!*out) return 0;
  if (close && AppendClosingAt(*out, &tail, true)) {
    FreeBCntElements(out);
    return 1;
  }
  NormalizeElements(*out);
  return 0;
}

namespace {

int ListToChain(const PieceGroup* first, bool linked, int close, BCntElement** out,
                NormalizedChain* facts, JoinedAsNested* nested = nullptr) {
  const PieceGroup* g = first;
  int at = 0;
  auto nth = [&](int i) {
    while (at < i && g) {
      g = g->next;
      ++at;
    }
    return g;
  };
  return nested ? JoinGroups<true>(nth, linked, close, out, facts, nested)
                : JoinGroups<false>(nth, linked, close, out, facts, nullptr);
}

}  // namespace

int GroupListToElementChain(const PieceGroup* first, int close, BCntElement** out) {
  NormalizedChain facts;
  return ListToChain(first, false, close, out, &facts);
}

int GroupListToLinkedElementChain(const PieceGroup* first, int close, BCntElement** out) {
  NormalizedChain facts;
  return ListToChain(first, true, close, out, &facts);
}

int BuildCombineNodeChain(CombineNode* node) {
  NodeChainEnd end;
  return BuildCombineNodeChainKnowingEnd(node, &end);
}

int BuildCombineNodeChainKnowingEnd(CombineNode* node, NodeChainEnd* end) {
  *end = NodeChainEnd{};
  FreeBCntElements(&node->chain);
  BCntElement* chain = nullptr;
  BCntElement* tail = nullptr;
  std::vector<const PieceItem*> backwards;
  auto append = [&](const BCntElement* src, const PieceItem* it, double from, double to) {
    BCntElement* p = nullptr;
    if (CutElementsPieceLeavingLengthsKnowing(src, it->firstElement, from, to, PlacedEnds(it),
                                              &p)) {
      FreeBCntElements(&chain);
      return false;
    }
    JoinAtTail(&chain, &tail, p);
    return true;
  };
  for (PieceGroup* g = node->groups; g; g = g->next) {
    if (!g->contour || !g->items) continue;
    const BCntElement* src = g->contour->first;
    if (g->direction >= 0) {
      for (const PieceItem* it = g->items; it; it = it->next)
        if (!append(src, it, it->startPos, it->endPos)) return 1;
    } else {
      backwards.clear();
      for (const PieceItem* it = g->items; it; it = it->next) backwards.push_back(it);
      for (auto it = backwards.rbegin(); it != backwards.rend(); ++it)
        if (!append(src, *it, (*it)->endPos, (*it)->startPos)) return 1;
    }
  }
  if (chain && node->orientation != 0) {
    if (Dist(chain->x, chain->y, tail->x, tail->y) > T().tolAccuracy) {
      BCntElement* copy = nullptr;
      if (CopyBCntElementRange(chain, chain, &copy)) {
        FreeBCntElements(&chain);
        return 1;
      }
      JoinAtTail(&chain, &tail, copy);
    }
  }
  // The normalizing walk leaves the chain's end and the extents of a chain
  // of lines, which the nesting's tests read.
  BCntElement* last;
  NormalizedChain facts;
  if (chain && NormalizeElementsKnowingEnd(chain, &last, &facts) == 0) {
    end->last = last;
    end->extentsKnown = facts.extentsKnown;
    end->xmin = facts.xmin;
    end->ymin = facts.ymin;
    end->xmax = facts.xmax;
    end->ymax = facts.ymax;
  }
  node->chain = chain;
  return 0;
}

int BuildKeptNodeChain(CombineNode* node, NodeChainEnd* end) {
  FreeKeptChain(&node->kept);
  FreeBCntElements(&node->chain);
  KeptChain* kept = KeptChain::Of(node);
  if (!kept) return 1;
  node->kept = kept;
  kept->owned = true;
  JoinedAsNested nested;
  if (ListToChain(node->groups, false, 1, &kept->chain, &kept->facts, &nested)) return 1;
  // The nesting's own chain closes only a node with an orientation.
  if (!nested.same || node->orientation == 0) return BuildCombineNodeChainKnowingEnd(node, end);
  // The nesting boxes the chain by its extents, which the conversion's
  // update takes too where its normalizing left them unknown (a chain of
  // arcs): taken once for both.
  NormalizedChain& facts = kept->facts;
  if (!facts.extentsKnown && kept->chain && kept->chain->next) {
    ElementsExtents(kept->chain, &facts.xmin, &facts.ymin, &facts.xmax, &facts.ymax);
    facts.extentsKnown = true;
  }
  *end = NodeChainEnd{};
  end->last = nested.last;
  end->extentsKnown = facts.extentsKnown;
  end->xmin = facts.xmin;
  end->ymin = facts.ymin;
  end->xmax = facts.xmax;
  end->ymax = facts.ymax;
  node->chain = kept->chain;
  kept->owned = false;
  return 0;
}

bool NodeChainIsKept(const CombineNode* node) {
  return node->kept && !node->kept->owned && node->chain == node->kept->chain;
}

void EndNodeChain(CombineNode* node) {
  KeptChain* kept = node->kept;
  if (kept && !kept->owned) {
    kept->owned = true;
    node->chain = nullptr;
    return;
  }
  FreeBCntElements(&node->chain);
}

int CombineResultToContours(CombineNode* result, BCnt** out) {
  *out = nullptr;
  BCnt* tail = nullptr;
  for (CombineNode* n = result; n; n = n->next) {
    BCntElement* chain = nullptr;
    if (GroupListToElementChain(n->groups, 0, &chain)) {
      FreeBCntList(out);
      return 1;
    }
    if (!chain) continue;
    BCnt* h = nullptr;
    if (AddBCnt(&h, 0, chain, nullptr, 0)) {
      FreeBCntElements(&chain);
      FreeBCntList(out);
      return 1;
    }
    if (UpdateBCnt(h)) {
      FreeBCnt(h);
      continue;
    }
    h->owner = h;
    if (tail)
      tail->next = h;
    else
      *out = h;
    tail = h;
  }
  return 0;
}

namespace {

// A closed contour of the node's groups; null (and 0) when degenerate.
int NodeContour(CombineNode* n, bool linked, BCnt** out) {
  *out = nullptr;
  BCntElement* chain = nullptr;
  NormalizedChain facts;
  KeptChain* kept = n->kept;
  if (!linked && kept && kept->owned && kept->Serves(n)) {
    chain = kept->chain;
    facts = kept->facts;
    kept->chain = nullptr;
  } else if (ListToChain(n->groups, linked, 1, &chain, &facts)) {
    return 1;
  }
  FreeKeptChain(&n->kept);  // spent
  if (!chain) return 0;
  BCnt* h = nullptr;
  if (AddBCnt(&h, 0, chain, nullptr, 0)) {
    FreeBCntElements(&chain);
    return 1;
  }
  // The chain was measured as it was joined; one its normalizing left
  // standing normalized needs only its closed flag and extents (known from
  // that walk for lines), as the update would find.
  if (facts.standing)
    ApplyClosedAndExtentsFrom(h, facts);
  else if (UpdateMeasuredBCnt(h)) {
    FreeBCnt(h);
    return 0;
  }
  if (!h->closed) {
    FreeBCnt(h);
    return 0;
  }
  h->owner = n;
  if (linked) h->tag = reinterpret_cast<std::intptr_t>(n);
  *out = h;
  return 0;
}

// The nodes of a result that have a parent, filed by it in list order: a
// region's islands, and the outer contours inside those, are taken from
// their holder's entries, not found by a walk over the whole result for
// each holder (a result of many islands in one region met every node once
// per island).
class NodesByParent {
 public:
  explicit NodesByParent(CombineNode* result) {  // may throw bad_alloc
    size_t index = 0;
    for (CombineNode* n = result; n; n = n->next, ++index)
      if (n->parent) filed_.push_back({n->parent, index, n});
    std::sort(filed_.begin(), filed_.end(), [](const Filed& a, const Filed& b) {
      return std::less<const void*>()(a.parent, b.parent) ||
             (a.parent == b.parent && a.index < b.index);
    });
  }
  // Calls fn(node) for every node whose parent is `parent`, in list order.
  template <typename Fn>
  int ForEachOf(const void* parent, Fn fn) const {
    auto at = std::lower_bound(filed_.begin(), filed_.end(), parent,
                               [](const Filed& f, const void* p) {
                                 return std::less<const void*>()(f.parent, p);
                               });
    for (; at != filed_.end() && at->parent == parent; ++at)
      if (int r = fn(at->node)) return r;
    return 0;
  }

 private:
  struct Filed {
    const void* parent;
    size_t index;
    CombineNode* node;
  };
  std::vector<Filed> filed_;
};

int ResultToRegions(CombineNode* result, bool linked, BCntRegion** out) {
  *out = nullptr;
  for (CombineNode* n = result; n; n = n->next) n->state = 0;
  BCntRegion* tail = nullptr;
  auto fail = [&]() {
    FreeBCntRegions(out);
    return 1;
  };
  for (CombineNode* n = result; n; n = n->next) {
    if (n->parent || n->orientation == 0) continue;
    n->state = 1;
    BCnt* c = nullptr;
    if (NodeContour(n, linked, &c)) return fail();
    if (!c) continue;
    BCntRegion* r = tail;
    if (AddBCntRegion(&r, 1, c, nullptr, nullptr, nullptr)) {
      FreeBCnt(c);
      return fail();
    }
    if (!*out) *out = r;
    tail = r;
  }
  std::optional<NodesByParent> filed;
  try {
    filed.emplace(result);
  } catch (const std::bad_alloc&) {
    return fail();
  }
  const NodesByParent& byParent = *filed;
  BCntRegion* levelStart = *out;
  while (levelStart) {
    bool islandAdded = false;
    for (BCntRegion* r = levelStart; r; r = r->next) {
      BCnt* itail = r->islands;
      while (itail && itail->next) itail = itail->next;
      const int r2 = byParent.ForEachOf(r->outer->owner, [&](CombineNode* n) {
        if (n->state) return 0;
        n->state = 1;
        BCnt* c = nullptr;
        if (NodeContour(n, linked, &c)) return 1;
        if (!c) return 0;
        if (itail)
          itail->next = c;
        else
          r->islands = c;
        itail = c;
        islandAdded = true;
        return 0;
      });
      if (r2) return fail();
    }
    if (!islandAdded) break;
    BCntRegion* lastOld = tail;
    BCntRegion* firstNew = nullptr;
    for (BCntRegion* r = levelStart; r; r = r->next) {
      for (BCnt* is = r->islands; is; is = is->next) {
        const int r3 = byParent.ForEachOf(is->owner, [&](CombineNode* n) {
          if (n->state) return 0;
          n->state = 1;
          BCnt* c = nullptr;
          if (NodeContour(n, linked, &c)) return 1;
          if (!c) return 0;
          BCntRegion* nr = tail;
          if (AddBCntRegion(&nr, 1, c, nullptr, r, is)) {
            FreeBCnt(c);
            return 1;
          }
          tail = nr;
          if (!firstNew) firstNew = nr;
          return 0;
        });
        if (r3) return fail();
      }
      if (r == lastOld) break;
    }
    levelStart = firstNew;
  }
  for (BCntRegion* r = *out; r; r = r->next) {
    r->outer->owner = r->outer;
    for (BCnt* is = r->islands; is; is = is->next) is->owner = is;
  }
  return 0;
}

}  // namespace

int CombineResultToRegions(CombineNode* result, BCntRegion** out) {
  return ResultToRegions(result, false, out);
}

int CombineResultToLinkedRegions(CombineNode* result, BCntRegion** out) {
  return ResultToRegions(result, true, out);
}

void FreeCombineResult(CombineNode** list) {
  if (!list) return;
  for (CombineNode* n = *list; n;) {
    CombineNode* next = n->next;
    FreePieceGroups(&n->groups);
    FreeBCntElements(&n->chain);
    FreeKeptChain(&n->kept);
    ContourFree(n);
    n = next;
  }
  *list = nullptr;
}

int PointInPieceGroups(double x, double y, const PieceGroup* groups) {
  const double tt = T().tolThird;
  double xmin = 1e10, ymin = 1e10, xmax = -1e10, ymax = -1e10;
  for (const PieceGroup* g = groups; g; g = g->next)
    for (const PieceItem* it = g->items; it; it = it->next) {
      xmin = std::fmin(xmin, it->xmin);
      ymin = std::fmin(ymin, it->ymin);
      xmax = std::fmax(xmax, it->xmax);
      ymax = std::fmax(ymax, it->ymax);
    }
  if (x < xmin - tt || x > xmax + tt || y < ymin - tt || y > ymax + tt) return -1;
  BCntElement* chain = nullptr;
  if (GroupListToElementChain(groups, 1, &chain)) return -2;
  if (!chain || !chain->next) {
    FreeBCntElements(&chain);
    return -3;
  }
  int c = ClassifyPointContour(x, y, chain);
  FreeBCntElements(&chain);
  return c > 0 ? 1 : 0;
}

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
#include "contour/cut.h"
#include "contour/regions.h"
#include "geom_util.h"

using namespace cgeom;
using namespace combine_detail;

// The pieces of a node's groups traversed forwards, each group's cut and
// joined as GroupChain cuts and joins them, before it normalizes them: the
// nesting cuts them once and the conversion takes them. A group's pieces
// serve only while the group, its items, its source contour and the
// tolerances stand as they were cut (the source's elements, which the
// result reads throughout, are not changed in between). One block holds the record and, after it, its groups' and
// items' entries.
struct NodeCuts {
  struct Item {
    const BCntElement* firstElement;
    double startPos, endPos;
  };
  struct Group {
    const PieceGroup* group;
    const PieceItem* items;
    const BCnt* contour;
    const BCntElement* first;  // the contour's chain
    size_t itemsFrom, itemsTo;  // its items' entries
    BCntElement* chain;
    BCntElement* tail;
  };
  EngineTolerances tolerances;
  size_t groupCount, itemCount;
  size_t taken;  // the groups before it are taken or passed
  Group* groups;
  Item* items;

  // A zero-filled record for up to the given counts, none of them filled;
  // null when out of memory.
  static NodeCuts* Make(size_t groupCount, size_t itemCount) {
    const size_t size = sizeof(NodeCuts) + groupCount * sizeof(Group) + itemCount * sizeof(Item);
    auto* c = static_cast<NodeCuts*>(ContourCalloc(size));
    if (!c) return nullptr;
    c->tolerances = T();
    c->groups = reinterpret_cast<Group*>(c + 1);
    c->items = reinterpret_cast<Item*>(c->groups + groupCount);
    return c;
  }
  void Free() {
    for (size_t i = 0; i < groupCount; ++i) FreeBCntElements(&groups[i].chain);
    ContourFree(this);
  }
  // Takes the pieces of `g`, the next group of the node that is joined,
  // into `*chain` and `*tail` where they are kept and still serve.
  bool Take(const PieceGroup* g, BCntElement** chain, BCntElement** tail) {
    if (taken == groupCount || groups[taken].group != g) return false;
    Group& k = groups[taken++];
    if (!k.chain || !Serves(k)) return false;
    *chain = k.chain;
    *tail = k.tail;
    k.chain = k.tail = nullptr;
    return true;
  }

 private:
  bool Serves(const Group& k) const {
    const PieceGroup* g = k.group;
    if (g->items != k.items || g->contour != k.contour || !g->contour ||
        g->contour->first != k.first || g->direction < 0 ||
        !SameTolerances(tolerances, T()))
      return false;
    size_t i = k.itemsFrom;
    for (const PieceItem* it = g->items; it; it = it->next, ++i)
      if (i == k.itemsTo || items[i].firstElement != it->firstElement ||
          items[i].startPos != it->startPos || items[i].endPos != it->endPos)
        return false;
    return i == k.itemsTo;
  }
};
static_assert(sizeof(NodeCuts) % alignof(NodeCuts::Group) == 0 &&
              sizeof(NodeCuts::Group) % alignof(NodeCuts::Item) == 0);

void FreeNodeCuts(NodeCuts** cuts) {
  if (*cuts) (*cuts)->Free();
  *cuts = nullptr;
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
  if (Dist(first->x, first->y, (*last)->x, (*last)->y) <= T().tolAccuracy) return 0;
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

// The chain of a group's pieces, its last element in `*last` (null with an
// empty chain): the normalizing walk ends on it, so a chain of 10^5 elements
// is not walked again to join it. `measured` false: for a chain normalized
// again before its lengths are read, which may keep stale lengths.
int GroupChain(const PieceGroup* g, bool linked, bool measured, BCntElement** out,
               BCntElement** last, NodeCuts* cuts = nullptr) {
  *out = nullptr;
  *last = nullptr;
  const auto cut = measured ? CutElementsPieceFrom : CutElementsPieceLeavingLengths;
  BCntElement* tail = nullptr;
  // The pieces the nesting cut alike (lengths left) need no cut again.
  const bool kept = !measured && cuts && cuts->Take(g, out, &tail);
  for (const PieceItem* it = kept ? nullptr : g->items; it; it = it->next) {
    BCntElement* piece = nullptr;
    if (g->contour) {
      if (cut(g->contour->first, it->firstElement, it->startPos, it->endPos, &piece)) {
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
    JoinAtTail(out, &tail, piece);
  }
  // Where normalizing fails the chain keeps its elements, and the tail joined.
  *last = tail;
  if (*out) {
    if (measured) {
      NormalizedChain facts;
      NormalizeElementsKnowingEnd(*out, last, &facts);
    } else {
      NormalizeElementsLeavingLengthsTo(*out, last);
    }
  }
  if (linked)
    for (BCntElement* e = *out; e; e = e->next) e->linkIn = e->linkOut = g->contour;
  return 0;
}

// GroupChain (lengths left) in the group's direction, its last element in
// `*last`: a reversed chain ends on its former first element.
int DirectedGroupChain(const PieceGroup* g, bool linked, BCntElement** out, BCntElement** last,
                       NodeCuts* cuts = nullptr) {
  if (GroupChain(g, linked, false, out, last, cuts)) return 1;
  if (*out && g->direction < 0) {
    BCntElement* formerFirst = *out;
    ReverseElements(out);
    *last = formerFirst;
    NormalizeElementsLeavingLengthsTo(*out, last);
  }
  return 0;
}

// Joins the chains of groups; `next(i)` gives the i-th group or null. The
// group chains are measured once, when joined; `facts` keeps what the
// joined chain's normalizing learnt of it (NormalizeElementsNoting).
template <typename Next>
int JoinGroups(Next next, bool linked, int close, BCntElement** out, NormalizedChain* facts,
               NodeCuts* cuts) {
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
    if (DirectedGroupChain(g, linked, &c, &cLast, cuts)) {
      FreeBCntElements(out);
      return 1;
    }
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
  if (meets) {
    BCntElement* end;
    NormalizeElementsKnowingEnd(*out, &end, facts);
  } else {
    bool onlyMeasured;
    NormalizeElementsNoting(*out, &onlyMeasured, facts);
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
    if (DirectedGroupChain(groups[i], false, &c, &cLast)) {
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

// The chain of a group list; `cuts`, where given, holds pieces of its groups
// already cut.
int ListToChain(const PieceGroup* first, bool linked, int close, BCntElement** out,
                NormalizedChain* facts, NodeCuts* cuts = nullptr) {
  const PieceGroup* g = first;
  int at = 0;
  auto nth = [&](int i) {
    while (at < i && g) {
      g = g->next;
      ++at;
    }
    return g;
  };
  if (cuts) cuts->taken = 0;
  return JoinGroups(nth, linked, close, out, facts, cuts);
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

int BuildCombineNodeChainKnowingEnd(CombineNode* node, NodeChainEnd* end, bool keepCuts) {
  *end = NodeChainEnd{};
  FreeBCntElements(&node->chain);
  FreeNodeCuts(&node->cuts);
  BCntElement* chain = nullptr;
  BCntElement* tail = nullptr;
  std::vector<const PieceItem*> backwards;
  auto append = [&](const BCntElement* src, const PieceItem* it, double from, double to) {
    BCntElement* p = nullptr;
    if (CutElementsPieceLeavingLengths(src, it->firstElement, from, to, &p)) {
      FreeBCntElements(&chain);
      return false;
    }
    JoinAtTail(&chain, &tail, p);
    return true;
  };
  // A forward piece is cut as the conversion cuts it: the kept cut goes to
  // the conversion and a copy into the chain here.
  NodeCuts* cuts = nullptr;
  if (keepCuts) {
    size_t groupCount = 0, itemCount = 0;
    for (const PieceGroup* g = node->groups; g; g = g->next) {
      if (!g->contour || !g->items || g->direction < 0) continue;
      ++groupCount;
      for (const PieceItem* it = g->items; it; it = it->next) ++itemCount;
    }
    if (groupCount) {
      cuts = NodeCuts::Make(groupCount, itemCount);
      if (!cuts) return 1;
      node->cuts = cuts;
    }
  }
  auto keep = [&](const PieceGroup* g, const BCntElement* src) {
    NodeCuts::Group& k = cuts->groups[cuts->groupCount++];
    k.group = g;
    k.items = g->items;
    k.contour = g->contour;
    k.first = src;
    k.itemsFrom = cuts->itemCount;
    for (const PieceItem* it = g->items; it; it = it->next) {
      cuts->items[cuts->itemCount++] = {it->firstElement, it->startPos, it->endPos};
      BCntElement* p = nullptr;
      if (CutElementsPieceLeavingLengths(src, it->firstElement, it->startPos, it->endPos, &p))
        return false;
      JoinAtTail(&k.chain, &k.tail, p);
      BCntElement* copy = nullptr;
      BCntElement* copyEnd = nullptr;
      if (p && CopyBCntElementRange(p, nullptr, &copy, &copyEnd)) return false;
      JoinKnowingTail(&chain, &tail, copy, copyEnd);
    }
    k.itemsTo = cuts->itemCount;
    return true;
  };
  for (PieceGroup* g = node->groups; g; g = g->next) {
    if (!g->contour || !g->items) continue;
    const BCntElement* src = g->contour->first;
    if (g->direction >= 0 && cuts) {
      if (!keep(g, src)) {
        FreeBCntElements(&chain);
        return 1;
      }
    } else if (g->direction >= 0) {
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

int CombineResultToContours(CombineNode* result, BCnt** out) {
  *out = nullptr;
  BCnt* tail = nullptr;
  for (CombineNode* n = result; n; n = n->next) {
    BCntElement* chain = nullptr;
    NormalizedChain facts;
    const int r = ListToChain(n->groups, false, 0, &chain, &facts, n->cuts);
    FreeNodeCuts(&n->cuts);  // spent
    if (r) {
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
  const int r = ListToChain(n->groups, linked, 1, &chain, &facts, n->cuts);
  FreeNodeCuts(&n->cuts);  // spent
  if (r) return 1;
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

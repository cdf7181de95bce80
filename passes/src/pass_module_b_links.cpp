// Pass module B: links between the loops of a tree.
#include <cmath>
#include <vector>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/cross_list.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "pass_module_b_state.h"

namespace {

constexpr double kSamePoint = 0.0001;

double Step() { return gPassB.work.step; }

// The loop's vertex (an existing one within 0.0001, else one inserted at the
// nearest point by PassBLinkPoint) for a point recorded on it.
int VertexAtPoint(PassBLoop* loop, double x, double y, double fromX, double fromY,
                  BCntElement** vertex) {
  for (BCntElement* v = loop->chain; v; v = v->next)
    if (std::hypot(v->x - x, v->y - y) < kSamePoint) {
      *vertex = v;
      return 0;
    }
  double d, nx, ny, pos;
  BCntElement* el;
  PassBNearestPoint(fromX, fromY, loop->chain, &d, &nx, &ny, &pos, &el);
  return PassBLinkPoint(fromX, fromY, vertex, loop, nx, ny, pos, el, d, true);
}

// The loop's vertex nearest to another contour; the scan stops early below
// `enough`.
BCntElement* VertexNearestTo(PassBLoop* loop, const BCntElement* other, double enough,
                             double* dist) {
  BCntElement* best = nullptr;
  *dist = 1e30;
  for (BCntElement* v = loop->chain; v; v = v->next) {
    double d = PointContourDistance(v->x, v->y, other);
    if (d < *dist) {
      *dist = d;
      best = v;
      if (d < enough) break;
    }
  }
  return best;
}

// Links `from` (a vertex of `loop`) to `target` without a clearance test:
// the loop's link vertex is `from`, its parent link vertex the vertex found
// on `target`.
int LinkVertexTo(PassBLoop* loop, BCntElement* from, PassBLoop* target) {
  double d, nx, ny, pos;
  BCntElement* el;
  PassBNearestPoint(from->x, from->y, target->chain, &d, &nx, &ny, &pos, &el);
  BCntElement* onTarget = nullptr;
  if (int st = PassBLinkPoint(from->x, from->y, &onTarget, target, nx, ny, pos, el, d, false))
    return st;
  if (!onTarget) return kPassBNoLinkInner;
  loop->linkVertex = from;
  loop->parentLinkVertex = onTarget;
  return 0;
}

// A loop counts as its own ancestor, so the test also refuses to hang a loop below itself.
bool IsAncestor(const PassBLoop* maybe, const PassBLoop* of) {
  for (const PassBLoop* p = of; p; p = p->parent)
    if (p == maybe) return true;
  return false;
}

// A usable pair of two siblings, recorded for `member`.
struct PairRecord {
  PassBLoop* member;
  PassBLoop* other;
  double mx, my, ox, oy;
  double dist;
};

// Returns a pointer into the vector, valid until the vector changes, or null when the member has
// no record. Of equal distances the earlier record wins.
const PairRecord* NearestRecord(const std::vector<PairRecord>& recs, const PassBLoop* member) {
  const PairRecord* best = nullptr;
  for (const PairRecord& r : recs)
    if (r.member == member && (!best || r.dist < best->dist)) best = &r;
  return best;
}

// Looks for the pair as recorded for a, then for the reverse record. `swapped` tells the caller to
// exchange the two points; it is not set when null is returned.
const PairRecord* RecordOf(const std::vector<PairRecord>& recs, const PassBLoop* a,
                           const PassBLoop* b, bool* swapped) {
  for (const PairRecord& r : recs) {
    if (r.member == a && r.other == b) {
      *swapped = false;
      return &r;
    }
  }
  for (const PairRecord& r : recs) {
    if (r.member == b && r.other == a) {
      *swapped = true;
      return &r;
    }
  }
  return nullptr;
}

// Moves `child` below `parent` with its link at the recorded points.
int AttachByRecord(PassBLoop* child, PassBLoop* parent, const std::vector<PairRecord>& all,
                   int state) {
  bool swapped = false;
  const PairRecord* r = RecordOf(all, child, parent, &swapped);
  if (!r) return kPassBNoLinkInner;
  const double cx = swapped ? r->ox : r->mx, cy = swapped ? r->oy : r->my;
  const double px = swapped ? r->mx : r->ox, py = swapped ? r->my : r->oy;
  BCntElement* own = nullptr;
  BCntElement* onParent = nullptr;
  // Both vertices are found before the tree is touched, so a missing link leaves the child where
  // it was.
  if (int st = VertexAtPoint(child, cx, cy, px, py, &own)) return st;
  if (int st = VertexAtPoint(parent, px, py, cx, cy, &onParent)) return st;
  if (!own || !onParent) return kPassBNoLinkInner;
  // The child leaves its old sibling list before its parent changes and it enters the new list.
  // PassBLinkRemaining moves loops in the same order.
  PassBUnlinkChild(child);
  child->parent = parent;
  PassBPushFrontChild(parent, child);
  child->linkState = state;
  child->linkVertex = own;
  child->parentLinkVertex = onParent;
  return 0;
}

// Compares all vertices of the two chains to find the closest pair, then tests the connection.
// Blocked pairs get no record and so cannot be linked by the chaining steps. Returns 1 on failure
// and 10 on escape.
int RecordPairs(const std::vector<PassBLoop*>& kids, std::vector<PairRecord>* recs) {
  const size_t n = kids.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      PassBLoop* a = kids[i];
      PassBLoop* b = kids[j];
      if (a->linkState != 0 && b->linkState != 0) continue;
      if (int st = PassBAdvance(0.1)) return st;
      BCntElement* va = nullptr;
      BCntElement* vb = nullptr;
      double best = 1e30;
      for (BCntElement* p = a->chain; p; p = p->next)
        for (BCntElement* q = b->chain; q; q = q->next) {
          double d = std::hypot(p->x - q->x, p->y - q->y);
          if (d < best) {
            best = d;
            va = p;
            vb = q;
          }
        }
      if (!va) continue;
      int c = PassBSegmentClear(va->x, va->y, vb->x, vb->y);
      if (c == 2) return 1;
      if (c == 10) return 10;
      if (c != 1) continue;
      double d, nx, ny, pos;
      BCntElement* el;
      // Vertices can be far apart on long segments, so the point of a's contour nearest to vb is
      // tried too. If it can be reached, it replaces va, and chain a may gain a vertex.
      PassBNearestPoint(vb->x, vb->y, a->chain, &d, &nx, &ny, &pos, &el);
      c = PassBSegmentClear(vb->x, vb->y, nx, ny);
      if (c == 2) return 1;
      if (c == 10) return 10;
      if (c == 1) {
        BCntElement* refined = nullptr;
        if (int st = PassBLinkPoint(vb->x, vb->y, &refined, a, nx, ny, pos, el, d, true)) return st;
        if (refined) va = refined;
      }
      const double dist = std::hypot(va->x - vb->x, va->y - vb->y);
      // A record is kept for a member that is still free to move. The other loop may be linked
      // already, since it would become the parent and keeps its own link.
      if (a->linkState == 0 && !a->linkVertex)
        recs->push_back({a, b, va->x, va->y, vb->x, vb->y, dist});
      if (b->linkState == 0 && !b->linkVertex)
        recs->push_back({b, a, vb->x, vb->y, va->x, va->y, dist});
    }
  return 0;
}

// Nests siblings of one group into chains, each loop below the one before it. Every round starts
// from the shortest record, extends the chain, links it and drops the records it used up.
int ChainSameGroup(std::vector<PassBLoop*>& kids, std::vector<PairRecord>& recs) {
  const std::vector<PairRecord> all = recs;  // the links use the points of every pair
  while (!recs.empty()) {
    const PairRecord* start = &recs[0];
    for (const PairRecord& r : recs)
      if (r.dist < start->dist) start = &r;
    // The head comes first and stays under the common parent. A loop is appended when its own
    // nearest record leads to the current tail, so A, B, C means that C goes below B and B below
    // A.
    std::vector<PassBLoop*> chain{start->other, start->member};
    auto inChain = [&](const PassBLoop* l) {
      for (PassBLoop* c : chain)
        if (c == l) return true;
      return false;
    };
    for (bool grown = true; grown;) {
      grown = false;
      for (PassBLoop* k : kids) {
        if (inChain(k)) continue;
        if (int st = PassBReport()) return st;
        const PairRecord* r = NearestRecord(recs, k);
        if (r && r->other == chain.back()) {
          chain.push_back(k);
          grown = true;
          break;
        }
      }
    }
    // Cut the chain where a child outside it would rather join.
    for (size_t i = chain.size() - 1; i-- > 1;) {
      bool wanted = false;
      for (PassBLoop* k : kids) {
        if (inChain(k)) continue;
        const PairRecord* r = NearestRecord(recs, k);
        if (r && r->other == chain[i]) wanted = true;
      }
      if (wanted) {
        chain.erase(chain.begin(), chain.begin() + static_cast<long>(i));
        break;
      }
    }
    // Works from the tail to the head, hanging each loop below its predecessor. The ancestor test
    // prevents a cycle. Points come from `all`, because earlier rounds have removed records from
    // `recs`.
    for (size_t i = chain.size() - 1; i >= 1; --i) {
      if (IsAncestor(chain[i], chain[i - 1])) continue;
      if (int st = AttachByRecord(chain[i], chain[i - 1], all, 1)) return st;
    }
    std::vector<PairRecord> left;
    // Records touching a loop that was just nested are dropped. Those of the head remain, so a
    // later round can still hang the head, with its whole branch, below another loop.
    for (const PairRecord& r : recs) {
      bool linked = false;
      for (size_t i = 1; i < chain.size(); ++i)
        if (r.member == chain[i] || r.other == chain[i]) linked = true;
      if (!linked) left.push_back(r);
    }
    if (left.size() == recs.size()) break;  // nothing linked: no progress possible
    recs.swap(left);
  }
  return 0;
}

// Siblings of different groups are arranged in two stages: parents are planned in parentOf while
// the tree stays unchanged, then the plan is carried out from the recorded points.
int ChainMixedGroups(PassBLoop* P, std::vector<PassBLoop*>& kids, std::vector<PairRecord>& recs) {
  int lo = kids[0]->group, hi = kids[0]->group;
  for (PassBLoop* k : kids) {
    if (k->group < lo) lo = k->group;
    if (k->group > hi) hi = k->group;
  }
  const bool upward = P->group >= lo && P->group <= hi;
  std::vector<PassBLoop*> parentOf(kids.size(), P);
  auto indexOf = [&](const PassBLoop* l) {
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i] == l) return static_cast<long>(i);
    return -1L;
  };
  // Climbs through the planned parents, since the real parent pointers still lead to P. Without it
  // two siblings could be planned below each other.
  auto tentativeAncestor = [&](const PassBLoop* maybe, const PassBLoop* of) {
    for (const PassBLoop* p = of; p && p != P;) {
      if (p == maybe) return true;
      long i = indexOf(p);
      p = i < 0 ? nullptr : parentOf[static_cast<size_t>(i)];
    }
    return false;
  };
  for (int g = upward ? lo : hi; upward ? g <= hi : g >= lo; g += upward ? 1 : -1) {
    for (size_t t = 0; t < kids.size(); ++t) {
      PassBLoop* T = kids[t];
      if (T->group != g || parentOf[t] != P || T->linkState >= 3 || T->linkState == 1) continue;
      for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < kids.size(); ++i) {
          PassBLoop* c = kids[i];
          if (c == T || parentOf[i] != P || c->linkState != 0 || c->group >= T->group) continue;
          bool swapped;
          const PairRecord* r = RecordOf(recs, c, T, &swapped);
          // A sibling is taken below T when their recorded distance is under one and a half steps,
          // 3 for a step of 2, and the plan would not form a cycle.
          if (!r || r->dist >= 1.5 * Step() || tentativeAncestor(c, T)) continue;
          parentOf[i] = T;
          c->linkState = 1;
          changed = true;
        }
      }
      // Adding 3 marks T as handled without losing its old state: 0 becomes 3 and 2 becomes 5. The
      // mark is taken off again when the plan is carried out.
      T->linkState += 3;
    }
  }
  for (size_t i = 0; i < kids.size(); ++i) {
    PassBLoop* c = kids[i];
    if (c->linkState != 0) continue;
    const PairRecord* best = nullptr;
    for (const PairRecord& r : recs) {
      if (r.member != c || r.other->linkState >= 4 || r.other->linkState == 1) continue;
      if (tentativeAncestor(c, r.other)) continue;
      if (!best || r.dist < best->dist) best = &r;
    }
    if (!best) continue;
    parentOf[i] = best->other;
    c->linkState = 3;
  }
  // Loops that stay under P get their old state back, 3 to 0 and 5 to 2. The others are moved; one
  // whose link cannot be made stays under P with state 0, and any other error ends the work.
  for (size_t i = 0; i < kids.size(); ++i) {
    PassBLoop* c = kids[i];
    if (parentOf[i] == P) {
      if (c->linkState > 2) c->linkState -= 3;
      continue;
    }
    if (int st = AttachByRecord(c, parentOf[i], recs, 1)) {
      if (st != kPassBNoLinkInner) return st;
      c->linkState = 0;  // no recorded link: left to the remaining links
    }
  }
  for (PassBLoop* k : kids)
    if (k->parent == P && k->linkState > 2) k->linkState -= 3;
  return 0;
}

}  // namespace

// Chooses the vertex of `loop` that a link from A uses. N is the nearest point on the loop, npos
// its chain position, e the element whose segment holds it, and t the distance from A to N. An
// existing vertex is preferred, which keeps chains from filling with short segments.
int PassBLinkPoint(double ax, double ay, BCntElement** vertex, PassBLoop* loop, double nx,
                   double ny, double npos, BCntElement* e, double t, bool test) {
  *vertex = nullptr;
  if (!e) return 1;
  BCntElement* v = e;
  BCntElement* u = e->prev;
  // The first element has no predecessor, so its neighbour is the vertex before the closing
  // element.
  if (!u) {
    BCntElement* last = LastElement(loop->chain);
    u = last->prev;
  }
  if (!u) return 1;
  const double dv = std::hypot(nx - v->x, ny - v->y), du = std::hypot(nx - u->x, ny - u->y);
  BCntElement* w = (du < dv) ? u : v;
  const double dw = (du < dv) ? du : dv;
  // A vertex is inserted when the nearer end of the segment is at least half a step farther from N
  // than A is. With step 2 and t = 1, an end 2.5 away leads to an insertion, while an end 1.5 away
  // is used itself.
  bool insert = t <= dw - Step() / 2;
  if (!insert && test) {
    int c = PassBSegmentClear(ax, ay, w->x, w->y);
    if (c == 2) return 1;
    if (c == 10) return 10;
    // The existing vertex cannot be reached in a clear line, so a new one is made at the nearest
    // point after all.
    insert = (c == 0);
  }
  if (!insert) {
    *vertex = w;
    return 0;
  }
  return PassBSplitAt(loop->chain, npos, vertex);
}

// Links the loops on the way from each tree's start loop up to its root, then from the start loop
// down to a leaf. It chooses the missing start loops first, because both walks begin at the start
// vertex. Trees without a start are passed over.
int PassBChainNested() {
  if (int st = PassBChooseStartLoops()) return st;
  for (PassBLoop* r = gPassB.roots; r; r = r->nextSibling) {
    if (!r->startLoop || !r->startVertex) continue;
    PassBLoop* L = r->startLoop;
    L->linkVertex = r->startVertex;
    double ax = r->startVertex->x, ay = r->startVertex->y;
    while (PassBLoop* Q = L->parent) {
      // Brings L to the front of Q's children, so that the branch being cut first is also first in
      // the list.
      PassBRotateChain(Q, L);
      double t, nx, ny, pos;
      BCntElement* el;
      PassBNearestPoint(ax, ay, Q->chain, &t, &nx, &ny, &pos, &el);
      BCntElement* onQ = nullptr;
      if (!Q->parent) {
        // The root is too far for a direct link, so L's link is cleared and PassBLinkRemaining
        // makes one later.
        if (t >= 1.5 * Step()) {
          L->linkVertex = L->parentLinkVertex = nullptr;
          break;
        }
        if (int st = PassBLinkPoint(ax, ay, &onQ, Q, nx, ny, pos, el, t, true)) return st;
      } else {
        double rd, rx, ry, rpos;
        BCntElement* rel;
        // Q itself will have to connect onward to the root. Its point nearest to A is accepted if
        // the root can be reached from there; otherwise Q is linked where the line from A to the
        // root crosses it.
        PassBNearestPoint(nx, ny, r->chain, &rd, &rx, &ry, &rpos, &rel);
        int c = PassBSegmentClear(nx, ny, rx, ry);
        if (c == 2) return 1;
        if (c == 10) return 10;
        if (c == 1) {
          if (int st = PassBLinkPoint(ax, ay, &onQ, Q, nx, ny, pos, el, t, true)) return st;
        } else {
          PassBNearestPoint(ax, ay, r->chain, &rd, &rx, &ry, &rpos, &rel);
          BCntElement* seg = nullptr;
          BCntElement* cur = nullptr;
          if (AddBCntElement(&cur, 0, 0, 0, ax, ay, 0, 0, 0, 0, 0, 0, 0, 0)) return 1;
          seg = cur;
          if (AddBCntElement(&cur, 0, 1, 0, rx, ry, 0, 0, 0, 0, 0, 0, 0,
                             std::hypot(rx - ax, ry - ay))) {
            FreeBCntElements(&seg);
            return 1;
          }
          CrossNode* list = nullptr;
          int st = CrossElementChains(seg, Q->chain, &list);
          FreeBCntElements(&seg);
          if (st) return st == 10 ? 10 : 1;
          const CrossNode* nearest = nullptr;
          // posA runs along the line from A, so the smallest value is the first crossing met on
          // the way to the root.
          for (const CrossNode* k = list; k; k = k->next)
            if (!nearest || k->posA < nearest->posA) nearest = k;
          if (!nearest) {
            L->linkVertex = L->parentLinkVertex = nullptr;
            break;
          }
          // The crossing is projected on Q to get its chain position and element. The distance
          // returned is measured from the crossing, so t is computed again from A, as
          // PassBLinkPoint expects.
          PassBNearestPoint(nearest->xA, nearest->yA, Q->chain, &t, &nx, &ny, &pos, &el);
          t = std::hypot(nx - ax, ny - ay);
          FreeCrossNodeList(&list);
          if (int s2 = PassBLinkPoint(ax, ay, &onQ, Q, nx, ny, pos, el, t, true)) return s2;
        }
      }
      if (int st = PassBReport()) return st;
      if (!onQ) break;
      L->parentLinkVertex = onQ;
      L->linkState = 2;
      // Q leaves for its own parent at the vertex where L arrives. The path can then go on without
      // running part of Q a second time.
      if (Q->parent) {
        Q->linkState = 2;
        Q->linkVertex = onQ;
      }
      ax = onQ->x;
      ay = onQ->y;
      L = Q;
    }
    // Downward: from the start vertex into the nearest child, level by level.
    ax = r->startVertex->x;
    ay = r->startVertex->y;
    BCntElement* here = r->startVertex;
    // The vertex reached on one loop becomes the parent link vertex of the next, so the links pass
    // from level to level without a gap. The walk ends at a loop without children, or when no
    // vertex is found.
    for (PassBLoop* cur = r->startLoop; cur->firstChild;) {
      PassBLoop* best = nullptr;
      double bt = 1e30, bx = 0, by = 0, bpos = 0;
      BCntElement* bel = nullptr;
      for (PassBLoop* c = cur->firstChild; c; c = c->nextSibling) {
        if (int st = PassBReport()) return st;
        double t, nx, ny, pos;
        BCntElement* el;
        PassBNearestPoint(ax, ay, c->chain, &t, &nx, &ny, &pos, &el);
        if (t < bt) {
          bt = t, bx = nx, by = ny, bpos = pos, bel = el;
          best = c;
        }
      }
      BCntElement* v = nullptr;
      if (int st = PassBLinkPoint(ax, ay, &v, best, bx, by, bpos, bel, bt, true)) return st;
      if (!v) break;
      best->parentLinkVertex = here;
      best->linkVertex = v;
      best->linkState = 2;
      here = v;
      ax = v->x;
      ay = v->y;
      cur = best;
    }
  }
  return 0;
}

// Does nothing unless there are at least two children, one without a link vertex and one with
// state 0. A pair that could not be linked is no error here, since PassBLinkRemaining takes up
// children without links.
int PassBChainSiblings(PassBLoop* P) {
  std::vector<PassBLoop*> kids;
  bool unlinked = false, free0 = false;
  for (PassBLoop* c = P->firstChild; c; c = c->nextSibling) {
    kids.push_back(c);
    if (!c->linkVertex) unlinked = true;
    if (c->linkState == 0) free0 = true;
  }
  if (kids.size() < 2 || !unlinked || !free0) return 0;
  std::vector<PairRecord> recs;
  if (int st = RecordPairs(kids, &recs)) return st;
  bool sameGroup = true;
  for (PassBLoop* k : kids)
    if (k->group != kids[0]->group) sameGroup = false;
  int st = sameGroup ? ChainSameGroup(kids, recs) : ChainMixedGroups(P, kids, recs);
  return st == kPassBNoLinkInner ? 0 : st;
}

// Visits every loop of each tree with the shared stack. `base` marks what was there before, so
// just the loops pushed here are taken off.
int PassBChainSiblingsAll() {
  for (PassBLoop* r = gPassB.roots; r; r = r->nextSibling) {
    const int base = gPassB.stackTop;
    if (PassBStackPush(r)) return 1;
    while (gPassB.stackTop > base) {
      PassBLoop* l = PassBStackPop();
      if (l->firstChild) {
        if (int st = PassBChainSiblings(l)) return st;
        // A child on the nested path has state 2. It is brought to the front again because
        // chaining pushes and removes siblings.
        for (PassBLoop* c = l->firstChild; c; c = c->nextSibling)
          if (c->linkState == 2) {
            PassBRotateChain(l, c);
            break;
          }
      }
      // Children are pushed after the chaining, so a loop moved below a sibling is reached through
      // its new parent.
      for (PassBLoop* c = l->firstChild; c; c = c->nextSibling)
        if (PassBStackPush(c)) return 1;
    }
  }
  return 0;
}

namespace {

// The first loop (depth first over every tree) with a child still without
// a link vertex; that child is moved to the front of its parent's children.
PassBLoop* NextUnlinked(int* status) {
  *status = 0;
  for (PassBLoop* r = gPassB.roots; r; r = r->nextSibling) {
    PassBLoop** all = nullptr;
    int n = 0;
    if (PassBTreeLoops(r, &all, &n)) {
      *status = 1;
      return nullptr;
    }
    PassBLoop* found = nullptr;
    for (int i = 0; i < n && !found; ++i) {
      if (!all[i]->firstChild) continue;
      if ((*status = PassBAdvance(0.1))) break;
      for (PassBLoop* c = all[i]->firstChild; c; c = c->nextSibling)
        if (!c->linkVertex) {
          PassBRotateChain(all[i], c);
          found = c;
          break;
        }
    }
    ContourFree(all);
    if (found || *status) return found;
  }
  return nullptr;
}

// The closing element is the same point as vertex 0. Taking it as 0 gives both the same place in
// the order instead of opposite ends.
double PositionOn(const PassBLoop* l, const BCntElement* v) {
  return v == LastElement(l->chain) ? 0.0 : v->cumLength;
}

// Puts the children of every loop in the order their links lie along the
// parent's running sense; kPassBNoLink when a child has no link, 1 when
// memory ran out.
int OrderChildrenByLinks() {
  for (PassBLoop* r = gPassB.roots; r; r = r->nextSibling) {
    PassBLoop** all = nullptr;
    int n = 0;
    if (PassBTreeLoops(r, &all, &n)) return 1;
    int st = 0;
    for (int i = 0; i < n && !st; ++i) {
      PassBLoop* l = all[i];
      for (PassBLoop* c = l->firstChild; c; c = c->nextSibling)
        if (!c->parentLinkVertex) st = kPassBNoLink;
      if (st || !l->firstChild || !l->firstChild->nextSibling) continue;
      const bool rev = PassBReversed(l);
      for (bool swapped = true; swapped && !st;) {
        swapped = false;
        for (PassBLoop* c = l->firstChild; c && c->nextSibling && !st; c = c->nextSibling) {
          PassBLoop* d = c->nextSibling;
          st = PassBReport();
          const double pc = PositionOn(l, c->parentLinkVertex), pd = PositionOn(l, d->parentLinkVertex);
          // Neighbours are exchanged until none is out of order. Positions 30, 10, 20 become 10,
          // 20, 30 forward and 30, 20, 10 reversed. Equal positions are not exchanged, which lets
          // the passes come to an end.
          if (rev ? pc < pd : pc > pd) {
            // swap c and d in the list
            PassBLoop* before = c->prevSibling;
            PassBLoop* after = d->nextSibling;
            if (before) before->nextSibling = d;
            else l->firstChild = d;
            d->prevSibling = before;
            d->nextSibling = c;
            c->prevSibling = d;
            c->nextSibling = after;
            if (after) after->prevSibling = c;
            swapped = true;
            // After the exchange d stands before c. Going on from d makes the next comparison c
            // with its new neighbour.
            c = d;
          }
        }
      }
    }
    ContourFree(all);
    if (st) return st;
  }
  return 0;
}

}  // namespace

// Gives every child that still has no link one, without requiring a clear line for each. It
// repeats until NextUnlinked finds none, then orders the children and closes the stage. It needs
// the results of the chaining steps, whose links it keeps.
int PassBLinkRemaining() {
  for (;;) {
    int st = 0;
    PassBLoop* C = NextUnlinked(&st);
    if (st) return st;
    if (!C) break;
    // D is the lowest loop reached from C through first children without a link. It decides the
    // direction: link C directly below Q, or begin at D and climb to C.
    PassBLoop* D = C;
    while (D->firstChild && !D->firstChild->linkVertex) D = D->firstChild;
    PassBLoop* Q = C->parent;
    if (Q->linkVertex && !D->firstChild) {
      const double ax = Q->linkVertex->x, ay = Q->linkVertex->y;
      double t, nx, ny, pos;
      BCntElement* el;
      PassBNearestPoint(ax, ay, C->chain, &t, &nx, &ny, &pos, &el);
      // C is close to the vertex where Q is linked, less than 2.2 for a step of 2, so it shares
      // that vertex. Otherwise the link starts at the vertex of C found near Q's contour.
      if (t < 1.1 * Step()) {
        BCntElement* v = nullptr;
        if ((st = PassBLinkPoint(ax, ay, &v, C, nx, ny, pos, el, t, false))) return st;
        if (!v) return kPassBNoLink;
        C->linkVertex = v;
        C->parentLinkVertex = Q->linkVertex;
      } else {
        double d;
        BCntElement* V = VertexNearestTo(C, Q->chain, 1.1 * Step(), &d);
        if (!V) return kPassBNoLink;
        bool viaSibling = false;
        if (d >= 1.5 * Step()) {
          double qd, qx, qy, qpos;
          BCntElement* qel;
          PassBNearestPoint(V->x, V->y, Q->chain, &qd, &qx, &qy, &qpos, &qel);
          int c = PassBSegmentClear(V->x, V->y, qx, qy);
          if (c == 2) return 1;
          if (c == 10) return 10;
          // The link to Q is long and blocked. C may go below a sibling with a vertex of C within
          // one and a half steps; if there is none, C is linked to Q all the same.
          for (PassBLoop* S = Q->firstChild; c == 0 && S && !viaSibling; S = S->nextSibling) {
            if (S == C || IsAncestor(C, S)) continue;
            double sd;
            BCntElement* W = VertexNearestTo(C, S->chain, 1.5 * Step(), &sd);
            if (!W || sd >= 1.5 * Step()) continue;
            if ((st = LinkVertexTo(C, W, S))) return st == kPassBNoLinkInner ? kPassBNoLink : st;
            PassBUnlinkChild(C);
            C->parent = S;
            PassBPushFrontChild(S, C);
            viaSibling = true;
          }
        }
        if (!viaSibling && (st = LinkVertexTo(C, V, Q)))
          return st == kPassBNoLinkInner ? kPassBNoLink : st;
      }
    } else {
      PassBLoop* L;
      BCntElement* arrival;
      // A linked child of D already fixes where it arrives on D, and the climb starts there.
      // Without one, D is first linked to its parent, and the climb goes on from that parent
      // unless D is C itself.
      if (D->firstChild && D->firstChild->parentLinkVertex) {
        L = D;
        arrival = D->firstChild->parentLinkVertex;
      } else {
        double d;
        BCntElement* V = VertexNearestTo(D, D->parent->chain, 1.1 * Step(), &d);
        if (!V) return kPassBNoLink;
        if ((st = LinkVertexTo(D, V, D->parent))) return st == kPassBNoLinkInner ? kPassBNoLink : st;
        arrival = D->parentLinkVertex;
        L = D->parent;
        if (D == C) L = nullptr;  // the climb stops after C
      }
      // Each loop is linked upward from the vertex where the loop below arrives, as long as its
      // parent is within one and a half steps. Otherwise a vertex nearer to the parent is used.
      // The climb ends at C, at a loop already linked, or at the root.
      while (L && !L->linkVertex && L->parent) {
        PassBLoop* P = L->parent;
        double t, nx, ny, pos;
        BCntElement* el;
        PassBNearestPoint(arrival->x, arrival->y, P->chain, &t, &nx, &ny, &pos, &el);
        BCntElement* from = arrival;
        if (t >= 1.5 * Step()) {
          double d;
          from = VertexNearestTo(L, P->chain, 1.1 * Step(), &d);
        }
        if (!from) return kPassBNoLink;
        if ((st = LinkVertexTo(L, from, P))) return st == kPassBNoLinkInner ? kPassBNoLink : st;
        arrival = L->parentLinkVertex;
        if ((st = PassBReport())) return st;
        if (L == C) break;
        L = P;
      }
    }
    if ((st = PassBAdvance(0.1))) return st;
  }
  // Ordering comes last because it reads the parent link vertex of every child and fails if one is
  // missing.
  if (int st = OrderChildrenByLinks()) return st;
  return PassBFinishStage();
}

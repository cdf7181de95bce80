// Pass module B: emission of the loop trees as coded moves.
#include <cmath>
#include <vector>

#include "passes/path_accumulator.h"
#include "pass_module_b_state.h"

namespace {

// The vertices of a closed loop: vertex k is element k (k = 0..n-1); the
// last element repeats vertex 0. Segment k -> k+1 is element k+1.
struct Ring {
  // Vertices without the closing element. A square stored as five elements gives n() = 4, so index
  // arithmetic can wrap modulo n(). A chain of one element keeps it, and a null chain gives n() =
  // 0, which callers must test before stepping.
  std::vector<BCntElement*> v;
  explicit Ring(BCntElement* chain) {
    for (BCntElement* e = chain; e; e = e->next) v.push_back(e);
    if (v.size() > 1) v.pop_back();
  }
  int n() const { return static_cast<int>(v.size()); }
  // An element holds the end point and arc data of the segment that leads to it, so the segment
  // into vertex 0 is stored in the closing element. With four vertices, Segment(0) is element 4.
  BCntElement* Segment(int k) const {  // element leading into vertex k
    return k == 0 ? LastOf() : v[static_cast<size_t>(k)];
  }
  BCntElement* LastOf() const {
    BCntElement* e = v[0];
    while (e->next) e = e->next;
    return e;
  }
  // An element that is not found also maps to 0, so the result is a valid index as long as the
  // ring has a vertex.
  int Index(const BCntElement* e) const {
    for (int k = 0; k < n(); ++k)
      if (v[static_cast<size_t>(k)] == e) return k;
    return 0;  // the closing element is vertex 0
  }
};

int Moved(int st) { return st ? kPassBPathFailed : 0; }

// Writes the segment between vertex k and its neighbour in the running sense.
int WriteStep(const Ring& ring, int k, bool reversed) {
  if (!reversed) {
    const int to = (k + 1) % ring.n();
    BCntElement* seg = ring.Segment(to);
    if (seg->arcDir == 0) return Moved(PathAddXY(seg->x, seg->y, 1));
    return Moved(PathAddElement(seg, 1));
  }
  const int to = (k - 1 + ring.n()) % ring.n();
  BCntElement* seg = ring.Segment(k);
  BCntElement* target = ring.v[static_cast<size_t>(to)];
  if (seg->arcDir == 0) return Moved(PathAddXY(target->x, target->y, 1));
  // A backward arc ends at the old start point and turns the other way. The change is made on a
  // copy because the chain is still needed for other runs.
  BCntElement copy = *seg;
  copy.x = target->x;
  copy.y = target->y;
  copy.arcDir = -seg->arcDir;
  return Moved(PathAddElement(&copy, 1));
}

int Next(const Ring& ring, int k, bool reversed) {
  return reversed ? (k - 1 + ring.n()) % ring.n() : (k + 1) % ring.n();
}

int Connect(double x, double y) { return PassBMoveTo(x, y); }

bool Finished(const PassBLoop* l) { return l->runState == 2 || l->runState == 4; }

// Cuts the loop whole from `start` and back, going down into every child
// that is linked at a vertex as the run reaches it; children linked nowhere
// on the loop are cut from its start at the end, so no loop is left out.
int CutWithChildren(PassBLoop* L, BCntElement* start) {
  L->runState = 1;
  const Ring ring(L->chain);
  if (ring.n() < 1) {
    L->runState = 2;
    return 0;
  }
  const bool rev = PassBReversed(L);
  const int k0 = ring.Index(start);
  // Runs before the step that leaves vertex k, while the path stands there. After each child it
  // returns to the same vertex, since WriteStep writes just the end point and relies on the path
  // being at k.
  auto excursions = [&](int k) -> int {
    BCntElement* here = ring.v[static_cast<size_t>(k)];
    for (PassBLoop* c = L->firstChild; c; c = c->nextSibling) {
      if (Finished(c) || c->runState != 0 || !c->parentLinkVertex) continue;
      if (ring.Index(c->parentLinkVertex) != k) continue;
      BCntElement* entry = c->linkVertex ? c->linkVertex : c->chain;
      if (int st = Connect(entry->x, entry->y)) return st;
      if (int st = CutWithChildren(c, entry)) return st;
      if (int st = Connect(here->x, here->y)) return st;
    }
    return 0;
  };
  int k = k0;
  // Exactly n steps visit each vertex once and end at k0 again, whatever the running sense.
  for (int i = 0; i < ring.n(); ++i) {
    if (int st = excursions(k)) return st;
    if (int st = WriteStep(ring, k, rev)) return st;
    k = Next(ring, k, rev);
  }
  BCntElement* home = ring.v[static_cast<size_t>(k0)];
  // Children still at state 0 here have no parent link vertex, because Index gives any non-null
  // link some vertex of the ring.
  for (PassBLoop* c = L->firstChild; c; c = c->nextSibling) {
    if (c->runState != 0) continue;
    BCntElement* entry = c->linkVertex ? c->linkVertex : c->chain;
    if (int st = Connect(entry->x, entry->y)) return st;
    if (int st = CutWithChildren(c, entry)) return st;
    if (int st = Connect(home->x, home->y)) return st;
  }
  L->runState = 2;
  return 0;
}

// Enters the tree at its start loop, cuts that loop with its descendants, then climbs parent by
// parent to the root. Each parent's own cut skips the branch already finished.
int EmitTree(PassBLoop* root, bool firstTree, int entryKind) {
  PassBLoop* L = root->startLoop;
  BCntElement* V = root->startVertex;
  int st;
  const double rx = entryKind == 0 ? root->p2x : root->p1x;
  const double ry = entryKind == 0 ? root->p2y : root->p1y;
  st = firstTree ? PathAddM1(rx, ry) : PathAddM3(rx, ry);
  if (st) return kPassBPathFailed;
  if (entryKind == 0) {
    st = PathAddM2();
  } else if (entryKind == 1) {
    st = PathAddM5(root->p1x, root->p1y);
    if (!st) st = PathAddM5(root->p2x, root->p2y);
  } else {
    // P1 and P2 are the ends of a diameter, so the centre is their midpoint. P1 (0,0) and P2 (4,0)
    // give centre (2,0) and radius 2.
    const double mx = (root->p1x + root->p2x) / 2, my = (root->p1y + root->p2y) / 2;
    st = PathAddArc(mx, my, std::hypot(root->p1x - mx, root->p1y - my), 0.0, root->entrySense);
  }
  if (st || PathAddXY(root->p2x, root->p2y, 1)) return kPassBPathFailed;
  if ((st = Connect(V->x, V->y))) return st;
  BCntElement* e = V;
  for (;;) {
    if ((st = CutWithChildren(L, e))) return st;
    PassBLoop* P = L->parent;
    if (!P) break;
    // Leave the loop where its link to the parent attaches.
    if (L->linkVertex && L->linkVertex != e) {
      const Ring ring(L->chain);
      const bool rev = PassBReversed(L);
      for (int k = ring.Index(e), goal = ring.Index(L->linkVertex); k != goal; k = Next(ring, k, rev))
        if ((st = WriteStep(ring, k, rev))) return st;
    }
    BCntElement* arrive = L->parentLinkVertex ? L->parentLinkVertex : P->chain;
    if ((st = Connect(arrive->x, arrive->y))) return st;
    L = P;
    e = arrive;
  }
  return 0;
}

}  // namespace

// Starts from the accumulator's last position, so it depends on what was written before. A clear
// segment is written directly, a blocked one goes through PathAddM4, and any other test result
// fails the path.
int PassBMoveTo(double x, double y) {
  const PathAccumulatorState& s = GetPathAccumulatorState();
  int c = PassBSegmentClear(s.lastX, s.lastY, x, y);
  if (c == 1) return Moved(PathAddXY(x, y, 1));
  if (c == 0) return Moved(PathAddM4(x, y));
  return kPassBPathFailed;
}

// Equal end vertices write nothing, not a full round; PassBEmitLoop does the full round.
int PassBEmitRun(PassBLoop* loop, BCntElement* from, BCntElement* to, bool reversed) {
  const Ring ring(loop->chain);
  if (ring.n() < 1) return 0;
  for (int k = ring.Index(from), goal = ring.Index(to); k != goal; k = Next(ring, k, reversed))
    if (int st = WriteStep(ring, k, reversed)) return st;
  return 0;
}

int PassBEmitLoop(PassBLoop* loop, BCntElement* vertex, bool reversed) {
  const Ring ring(loop->chain);
  int k = ring.Index(vertex);
  for (int i = 0; i < ring.n(); ++i) {
    if (int st = WriteStep(ring, k, reversed)) return st;
    k = Next(ring, k, reversed);
  }
  return 0;
}

int PassBEmit(BCnt** path) {
  if (PathPointsBegin(path)) return kPassBPathFailed;
  std::vector<PassBLoop*> roots;
  for (PassBLoop* r = gPassB.roots; r; r = r->nextSibling) roots.push_back(r);
  bool first = true;
  // Trees are written in the reverse of their list order. `first` changes after a tree was really
  // emitted, so skipped roots do not use up the opening move.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    PassBLoop* r = *it;
    if (!r->startLoop || !r->startVertex) continue;
    if (int st = EmitTree(r, first, r->entryKind)) return st;
    first = false;
  }
  return 0;
}

// Nesting and selection of the result contours of a set combination:
// orientation, containment pairs, and the peeling that keeps clockwise outer
// contours, their counter-clockwise islands and the outer contours inside
// islands.
#include <algorithm>
#include <cmath>
#include <utility>
#include <new>
#include <vector>

#include "combine_internal.h"
#include "contour/alloc.h"
#include "contour/chain_ops.h"
#include "contour/point_relations.h"
#include "trace.h"
#include "geom_util.h"

using namespace cgeom;
using namespace combine_detail;

namespace {

constexpr int kDropped = -1, kKept = -2, kFinished = -3;

// A containment pair: `outer` holds `inner`, in the order of the node list.
struct Containment {
  CombineNode* outer;
  CombineNode* inner;
};

bool Usable(const CombineNode* n) { return n->orientation != 0 && n->chain && n->chain->next; }

// Step 1: the orientation of every result contour; contours without one
// (no area, no length) cannot nest and are freed here.
void OrientResultNodes(CombineNode** result) {
  for (CombineNode** link = result; *link;) {
    CombineNode* n = *link;
    double len = n->length, area = n->area;
    if (!n->measured) NodeLengthArea(n, &len, &area);
    // Later steps may change the node's groups: the measure serves once.
    n->measured = 0;
    n->orientation = OrientationOfLengthArea(len, area);
    if (n->orientation == 0) {
      *link = n->next;
      n->next = nullptr;
      FreeCombineResult(&n);
      continue;
    }
    n->state = 0;
    link = &n->next;
  }
}

// The unordered pairs (i < j) of usable nodes whose traces can find
// anything: their boxes come within `margin` of each other (a sweep over the
// boxes sorted by their left edge), or one of them is too short to trace
// (a short trace counts as touching whatever the other contour).
std::vector<std::pair<size_t, size_t>> CandidatePairs(const std::vector<CombineNode*>& nodes,
                                                      double margin, double minLength) {
  struct Box {
    double x0, y0, x1, y1;
    size_t index;
  };
  std::vector<Box> boxes;
  std::vector<size_t> shortOnes;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!Usable(nodes[i])) continue;
    Box b{0, 0, 0, 0, i};
    ElementsExtents(nodes[i]->chain, &b.x0, &b.y0, &b.x1, &b.y1);
    boxes.push_back(b);
    if (ChainLength(nodes[i]->chain) < minLength) shortOnes.push_back(i);
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
    return a.x0 < b.x0 || (a.x0 == b.x0 && a.index < b.index);
  });
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t k = 0; k < boxes.size(); ++k)
    for (size_t m = k + 1; m < boxes.size() && boxes[m].x0 <= boxes[k].x1 + margin; ++m) {
      const Box &a = boxes[k], &b = boxes[m];
      if (a.y0 > b.y1 + margin || b.y0 > a.y1 + margin) continue;
      pairs.push_back({std::min(a.index, b.index), std::max(a.index, b.index)});
    }
  for (size_t s : shortOnes)
    for (const Box& b : boxes)
      if (b.index != s) pairs.push_back({std::min(b.index, s), std::max(b.index, s)});
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

// Step 2: the containment pairs. For every pair of usable contours, a point
// of the later one in the list is traced along the earlier: a shared
// stretch marks the pair as touching, which drops the earlier contour (and
// the later one too when their orientations differ); else the point's side
// tells whether the earlier contour holds the later. Contours whose boxes
// lie apart can neither touch nor hold each other and are not traced. The
// lowest point of all is the trace's reference height.
int FindContainment(const std::vector<CombineNode*>& nodes, std::vector<Containment>& holds) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  double yref = 1e10;
  for (CombineNode* n : nodes)
    for (PieceGroup* g = n->groups; g; g = g->next) yref = std::fmin(yref, LowestY(g));
  const std::vector<std::pair<size_t, size_t>> pairs = CandidatePairs(nodes, tf + ta, tf);
  std::vector<std::pair<size_t, size_t>> touching, inside;
  const int last = static_cast<int>(pairs.size()) - 1;
  // Each pair is traced from its later contour first, and from the earlier
  // one only when that found neither touching nor holding.
  auto trace = [&](size_t from, size_t along, int* flag, bool* in) {
    const CombineNode* a = nodes[from];
    const CombineNode* b = nodes[along];
    double x = 0, y = 0;
    *flag = 0;
    *in = false;
    if (int r = TraceAlongContour(a->chain, 0, ChainLength(a->chain), b->chain, 3, ta, tf, yref,
                                  &x, &y, flag))
      return r;
    *in = *flag == 0 && PointInContour(x, y, b->chain);
    return 0;
  };
  for (int k = last; k >= 0; --k) {
    if (int r = ProgressStep(959, 3, last - k, last, 0)) return r;
    const size_t i = pairs[static_cast<size_t>(k)].first, j = pairs[static_cast<size_t>(k)].second;
    int flag;
    bool in;
    if (int r = trace(j, i, &flag, &in)) return r;
    if (flag != 0) {
      touching.push_back({i, j});
      continue;
    }
    if (in) {
      inside.push_back({i, j});  // i holds j
      continue;
    }
    if (int r = trace(i, j, &flag, &in)) return r;
    if (flag != 0) touching.push_back({i, j});
    else if (in) inside.push_back({j, i});  // j holds i
  }
  for (const auto& [i, j] : touching) {
    nodes[i]->state = kDropped;
    if (nodes[i]->orientation != nodes[j]->orientation) nodes[j]->state = kDropped;
  }
  std::sort(inside.begin(), inside.end());
  for (const auto& [i, j] : inside) holds.push_back({nodes[i], nodes[j]});
  return 0;
}

// Step 3: peeling the nesting from the outside in. Touching pairs dropped
// their duplicate; the top level keeps clockwise outer contours; then each
// kept contour takes its direct children, dropping same-orientation
// children (or itself, by the parity rule) since a contour inside one of
// the same orientation adds no material boundary. A contour's state counts
// the live contours that hold it.
void PeelNesting(int parity, const std::vector<CombineNode*>& nodes,
                 const std::vector<Containment>& holds) {
  auto live = [](const CombineNode* n) { return n->state != kDropped && n->state != kFinished; };
  bool top = true;
  std::vector<CombineNode*> alive, previous;
  for (;;) {
    previous.swap(alive);
    alive.clear();
    for (CombineNode* n : nodes)
      if (Usable(n) && live(n)) alive.push_back(n);
    if (alive.size() < 2) {
      for (CombineNode* n : previous)
        if (n->state >= 0 && n->orientation < 0) n->state = kFinished;
      break;
    }
    for (CombineNode* n : alive)
      if (n->state != kKept) n->state = 0;
    for (const Containment& h : holds)
      if (live(h.outer) && live(h.inner) && h.inner->state >= 0 &&
          (h.outer->state == kKept || h.outer->state >= 0))
        ++h.inner->state;
    if (top) {
      bool dropped = false;
      for (CombineNode* n : nodes)
        if (n->state == 0) {
          if (n->orientation < 0) {
            n->state = kKept;
            n->role = 0;
            n->parent = nullptr;
          } else {
            n->state = kDropped;
            dropped = true;
          }
        }
      if (!dropped) top = false;
      continue;
    }
    CombineNode* sel = nullptr;
    for (CombineNode* n : nodes)
      if (n->state == 0 || n->state == kKept) {
        sel = n;
        break;
      }
    if (!sel)
      for (CombineNode* n : nodes)
        if (n->state >= 0 && (!sel || n->state < sel->state)) sel = n;
    if (!sel) break;
    std::vector<CombineNode*> children;
    for (const Containment& h : holds)
      if (h.outer == sel && live(h.inner) && h.inner->state == 1) children.push_back(h.inner);
    if (children.empty()) {
      sel->state = kFinished;
      continue;
    }
    bool same = false;
    for (CombineNode* c : children) same = same || c->orientation == sel->orientation;
    if (same) {
      if ((parity == 0 && sel->orientation < 0) || (parity == 1 && sel->orientation > 0)) {
        sel->state = kDropped;
        if (!sel->parent) top = true;
      } else {
        sel->state = kKept;
        for (CombineNode* c : children)
          if (c->orientation == sel->orientation && c->state == 1) c->state = kDropped;
      }
      continue;
    }
    sel->state = kFinished;
    for (CombineNode* c : children) {
      c->state = kKept;
      c->parent = sel;
      c->role = c->orientation < 0 ? 0 : 1;
    }
  }
}

// Step 4: contours that were dropped or never placed are freed (drop mode
// 1) or marked as no part of the result; children of a freed parent stand
// at the top.
void SelectResultNodes(int dropMode, CombineNode** result) {
  for (CombineNode** link = result; *link;) {
    CombineNode* n = *link;
    if (n->state == kDropped || n->state >= 0) {
      if (dropMode == 1) {
        *link = n->next;
        n->next = nullptr;
        FreeCombineResult(&n);
        continue;
      }
      n->role = -1;
    }
    link = &n->next;
  }
  // Parents that were dropped leave their children at the top.
  for (CombineNode* n = *result; n; n = n->next) {
    bool found = !n->parent;
    for (CombineNode* m = *result; m && !found; m = m->next) found = m == n->parent;
    if (!found) {
      n->parent = nullptr;
      n->role = 0;
    }
  }
}

}  // namespace

int NestResultNodes(int parity, int dropMode, CombineNode** result) {
  OrientResultNodes(result);
  std::vector<CombineNode*> nodes;
  std::vector<Containment> holds;
  try {
    for (CombineNode* n = *result; n; n = n->next) nodes.push_back(n);
    if (nodes.empty()) return 0;
    if (nodes.size() == 1) {
      nodes[0]->role = 0;
      nodes[0]->parent = nullptr;
      return 0;
    }
    // The contours' own chains, which the containment tests trace (a single
    // contour needs none), kept for the nesting only.
    for (CombineNode* n : nodes)
      if (BuildCombineNodeChain(n)) return 1;
    ProgressLevels levels;
    levels.Push(3);
    if (int r = ProgressStepAt(2, 950, 0, 0, 0, 0)) return r;
    if (int r = ProgressStepAt(1, 1013, 0, 0, 0, 0)) return r;
    if (int r = FindContainment(nodes, holds)) return r;
    PeelNesting(parity, nodes, holds);
    // Their memory serves the result's conversion.
    for (CombineNode* n : nodes) FreeBCntElements(&n->chain);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  SelectResultNodes(dropMode, result);
  return 0;
}

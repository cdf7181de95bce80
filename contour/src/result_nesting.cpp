// Nesting and selection of the result contours of a set combination:
// orientation, containment pairs, and the peeling that keeps clockwise outer
// contours, their counter-clockwise islands and the outer contours inside
// islands.
#include <cmath>
#include <new>
#include <vector>

#include "combine_internal.h"
#include "contour/alloc.h"
#include "contour/point_relations.h"
#include "trace.h"
#include "geom_util.h"

using namespace cgeom;
using namespace combine_detail;

namespace {

constexpr int kDropped = -1, kKept = -2, kFinished = -3;

struct Entry {
  CombineNode* a;
  CombineNode* b;
  int r;
};

// Step 1: the orientation of every result contour; contours without one
// (no area, no length) cannot nest and are freed here. 1 out of memory.
int OrientResultNodes(CombineNode** result) {
  for (CombineNode** link = result; *link;) {
    CombineNode* n = *link;
    double len, area;
    NodeLengthArea(n, &len, &area);
    n->orientation = OrientationOfLengthArea(len, area);
    if (n->orientation == 0) {
      *link = n->next;
      n->next = nullptr;
      FreeCombineResult(&n);
      continue;
    }
    if (BuildCombineNodeChain(n)) return 1;
    n->state = 0;
    link = &n->next;
  }
  return 0;
}

// Step 2: the containment pair table. For every ordered pair of usable
// contours, a point of the first is traced along the second: a shared
// stretch marks the pair as touching (-1 for the lower pair, -2 for its
// reverse), else the point's side tells which contains which (2 / 1).
// The lowest point of all is the trace's reference height.
int BuildContainmentTable(const std::vector<CombineNode*>& nodes, std::vector<Entry>& table) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  double yref = 1e10;
  for (CombineNode* n : nodes)
    for (PieceGroup* g = n->groups; g; g = g->next) yref = std::fmin(yref, LowestY(g));
  auto usable = [](const CombineNode* n) {
    return n->orientation != 0 && n->chain && n->chain->next;
  };
  const size_t count = nodes.size();
  table.reserve(count * (count - 1));
  std::vector<long> index(count * count, -1);
  for (size_t i = 0; i < count; ++i)
    for (size_t j = 0; j < count; ++j)
      if (i != j && usable(nodes[i]) && usable(nodes[j])) {
        index[i * count + j] = static_cast<long>(table.size());
        table.push_back({nodes[i], nodes[j], 0});
      }
  auto pos = [&](CombineNode* n) {
    for (size_t i = 0; i < count; ++i)
      if (nodes[i] == n) return i;
    return count;
  };
  const int lastIndex = static_cast<int>(table.size()) - 1;
  for (int e = lastIndex; e >= 0; --e) {
    if (int r = ProgressStep(959, 3, lastIndex - e, lastIndex, 0)) return r;
    Entry& en = table[e];
    if (en.r != 0) continue;
    const size_t ia = pos(en.a), ib = pos(en.b);
    Entry& rev = table[index[ib * count + ia]];
    double x = 0, y = 0;
    int flag = 0;
    if (int r = TraceAlongContour(en.a->chain, 0, ChainLength(en.a->chain), en.b->chain, 3, ta,
                                  tf, yref, &x, &y, &flag))
      return r;
    if (flag != 0) {
      const bool lower = e < index[ib * count + ia];
      en.r = lower ? -1 : -2;
      rev.r = lower ? -2 : -1;
    } else if (PointInContour(x, y, en.b->chain)) {
      en.r = 2;
      rev.r = 1;
    }
  }
  for (Entry& en : table)
    if (en.r == -1) {
      if (en.a->orientation == en.b->orientation) {
        en.a->state = kDropped;
      } else {
        en.a->state = kDropped;
        en.b->state = kDropped;
      }
    }
  return 0;
}

// Step 3: peeling the nesting from the outside in. Touching pairs drop
// their duplicate; the top level keeps clockwise outer contours; then each
// kept contour takes its direct children, dropping same-orientation
// children (or itself, by the parity rule) since a contour inside one of
// the same orientation adds no material boundary.
void PeelNesting(int parity, const std::vector<CombineNode*>& nodes, std::vector<Entry>& table) {
  auto live = [](const CombineNode* n) { return n->state != kDropped && n->state != kFinished; };
  bool top = true;
  std::vector<Entry> kept, previous;
  for (;;) {
    previous.swap(kept);
    kept.clear();
    for (const Entry& en : table)
      if (en.r >= 0 && live(en.a) && live(en.b)) kept.push_back(en);
    for (Entry& en : kept) {
      if (en.a->state != kKept) en.a->state = 0;
      if (en.b->state != kKept) en.b->state = 0;
    }
    table.swap(kept);
    kept = table;
    if (kept.empty()) {
      for (const Entry& en : previous)
        for (CombineNode* n : {en.a, en.b})
          if (n->state >= 0 && n->orientation < 0) n->state = kFinished;
      break;
    }
    for (const Entry& en : kept)
      if (en.r == 1 && en.b->state >= 0 && (en.a->state == kKept || en.a->state >= 0))
        ++en.b->state;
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
    for (const Entry& en : kept)
      if (en.a == sel && en.r == 1 && en.b->state == 1) children.push_back(en.b);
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
  if (OrientResultNodes(result)) return 1;
  std::vector<CombineNode*> nodes;
  std::vector<Entry> table;
  try {
    for (CombineNode* n = *result; n; n = n->next) nodes.push_back(n);
    if (nodes.empty()) return 0;
    if (nodes.size() == 1) {
      nodes[0]->role = 0;
      nodes[0]->parent = nullptr;
      return 0;
    }
    ProgressLevels levels;
    levels.Push(3);
    if (int r = ProgressStepAt(2, 950, 0, 0, 0, 0)) return r;
    if (int r = ProgressStepAt(1, 1013, 0, 0, 0, 0)) return r;
    if (int r = BuildContainmentTable(nodes, table)) return r;
    PeelNesting(parity, nodes, table);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  SelectResultNodes(dropMode, result);
  return 0;
}

// Closed cycles of a piece graph: pruning of dead ends, the depth-first
// cycle search, the refinement towards the kept side and the move of a
// cycle's pieces into a result node.
#include <cmath>
#include <new>

#include "combine_internal.h"
#include "contour/alloc.h"
#include "contour/cross_list.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "crossing_grid.h"
#include "trace.h"
#include "geom_util.h"

using namespace cgeom;
using namespace combine_detail;

namespace {

bool IsLoop(const PieceGroup* g) { return g->startCross && g->startCross == g->endCross; }
bool Has(const PieceGroup* g, int bit) { return (g->flags & bit) != 0; }
void Set(PieceGroup* g, int bit) { g->flags |= bit; }
void Clear(PieceGroup* g, int bit) { g->flags &= ~bit; }

void ClearMarks(PieceGroup* groups, int bits) {
  for (PieceGroup* g = groups; g; g = g->next) Clear(g, bits);
}

void FreeGroup(PieceGroup* g, PieceGroup** groups) {
  UnlinkPieceGroup(g, groups);
  FreePieceGroups(&g);
}

void Measure(const PieceCycle& c, double* len, double* area, int* o) {
  GroupArrayLengthArea(c.data(), static_cast<int>(c.size()), len, area);
  *o = OrientationOfLengthArea(*len, *area);
}

bool Degenerate(double len, double area) {
  const double tf = T().tolFar;
  return std::fabs(len) < 1.2 * tf || std::fabs(area / len) < tf;
}

// One pruning pass; true when it changed something.
bool PrunePass(PieceGroup** groups, CrossNode** crossings) {
  bool changed = false;
  for (CrossNode* c = *crossings; c; c = c->next) c->kindA = 0;
  for (PieceGroup** link = groups; *link;) {
    PieceGroup* g = *link;
    if (!g->startCross || !g->endCross) {
      *link = g->next;
      g->next = nullptr;
      FreePieceGroups(&g);
      changed = true;
      continue;
    }
    ++g->startCross->kindA;
    ++g->endCross->kindA;
    link = &g->next;
  }
  for (CrossNode* c = *crossings; c;) {
    CrossNode* next = c->next;
    if (c->kindA < 2) {
      if (c->kindA == 1)
        for (PieceGroup* g = *groups; g; g = g->next)
          if (g->startCross == c || g->endCross == c) {
            if (g->startCross == c && g->endCross && g->endCross != c) --g->endCross->kindA;
            if (g->endCross == c && g->startCross && g->startCross != c) --g->startCross->kindA;
            FreeGroup(g, groups);
            break;
          }
      RemoveCrossNode(c, crossings);
      ContourFree(c);
      changed = true;
    }
    c = next;
  }
  return changed;
}

}  // namespace

int CycleKeepSide(int m, int o) {
  if (m == 3) return 0;
  if (m == 0) return 1;
  if (o == -1) return (m & 1) ? 0 : 1;
  return (m & 2) ? 0 : 1;
}

int FindPieceCycle(PieceGroup* groups, PieceCycle* cycle) {
  cycle->clear();
  ClearMarks(groups, kGroupTried);
  try {
    PieceCycle path;
    for (PieceGroup* g0 = groups; g0; g0 = g0->next) {
      if (Has(g0, kGroupBridge) || Has(g0, kGroupTried)) continue;
      if (ContourEscHit()) return 10;
      path.assign(1, g0);
      Set(g0, kGroupTried);
      if (IsLoop(g0)) {
        *cycle = path;
        return 0;
      }
      while (!path.empty()) {
        if (ContourEscHit()) return 10;
        CrossNode* at = path.back()->endCross;
        PieceGroup* next = nullptr;
        for (PieceGroup* h = groups; h && !next; h = h->next)
          if (!Has(h, kGroupBridge) && !Has(h, kGroupTried) && h->startCross == at) next = h;
        for (PieceGroup* h = groups; h && !next; h = h->next)
          if (!Has(h, kGroupTried) && h->startCross == at) next = h;
        if (!next) {
          path.pop_back();
          continue;
        }
        Set(next, kGroupTried);
        if (IsLoop(next)) {
          cycle->assign(1, next);
          return 0;
        }
        path.push_back(next);
        for (size_t j = 0; j + 1 < path.size(); ++j)
          if (path[j]->startCross == next->endCross) {
            for (size_t i = 0; i < j; ++i) Clear(path[i], kGroupTried | kGroupOnPath);
            cycle->assign(path.begin() + static_cast<long>(j), path.end());
            return 0;
          }
      }
    }
  } catch (const std::bad_alloc&) {
    cycle->clear();
    return 1;
  }
  cycle->clear();
  return 0;
}

int RefineCycle(PieceGroup* groups, int m, PieceCycle* cycle) {
  double len, area;
  GroupArrayLengthArea(cycle->data(), static_cast<int>(cycle->size()), &len, &area);
  return RefineMeasuredCycle(groups, m, cycle, &len, &area);
}

int RefineMeasuredCycle(PieceGroup* groups, int m, PieceCycle* cycle, double* length,
                        double* area) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  int o = OrientationOfLengthArea(*length, *area);
  int k = CycleKeepSide(m, o);
  ClearMarks(groups, kGroupTried | kGroupOnPath);
  // The cycle's chain, built when a piece first has to be traced along it:
  // most cycles have no other piece leaving them.
  BCntElement* t = nullptr;
  bool built = false;
  struct ChainGuard {
    BCntElement** c;
    ~ChainGuard() { FreeBCntElements(c); }
  } guard{&t};
  auto cycleChain = [&]() -> int {
    if (built) return 0;
    built = true;
    return CycleToElementChain(cycle->data(), static_cast<int>(cycle->size()), 1, &t);
  };
  bool first = true;
  try {
    PieceCycle path, n;
    for (;;) {
      for (PieceGroup* g : *cycle) Set(g, kGroupTried);
      ClearMarks(groups, kGroupOnPath);
      int outcome = 0;
      bool adopted = false;
      for (size_t i = 0; i < cycle->size() && !adopted; ++i) {
        PieceGroup* c = (*cycle)[i];
        for (PieceGroup* p = groups; p && !adopted; p = p->next) {
          if (p == c || Has(p, kGroupTried) || Has(p, kGroupOnPath) ||
              p->startCross != c->endCross || IsLoop(p) || !p->items)
            continue;
          if (cycleChain()) return 1;
          if (t && p->contour) {
            double x = 0, y = 0;
            int flag = 0;
            const PieceItem* last = LastItem(p);
            if (int r = TraceAlongContour(p->contour->first, p->items->startPos, last->endPos, t,
                                          3, ta, 4 * tf, LowestY(p), &x, &y, &flag))
              return r;
            if (flag == 0 && PointInContour(x, y, t) != k) {
              Set(p, kGroupTried);
              continue;
            }
          }
          path.assign(1, p);
          Set(p, kGroupTried);
          while (!path.empty() && !adopted) {
            if (ContourEscHit()) return 10;
            PieceGroup* lastG = path.back();
            size_t j = cycle->size();
            for (size_t q = 0; q < cycle->size(); ++q)
              if ((*cycle)[q]->startCross == lastG->endCross) {
                j = q;
                break;
              }
            if (j == cycle->size()) {
              PieceGroup* next = nullptr;
              for (PieceGroup* h = groups; h && !next; h = h->next) {
                if (Has(h, kGroupTried) || Has(h, kGroupOnPath) ||
                    h->startCross != lastG->endCross || IsLoop(h))
                  continue;
                bool back = false;
                for (PieceGroup* pg : path) back = back || h->endCross == pg->startCross;
                if (!back) next = h;
              }
              if (next) {
                Set(next, kGroupOnPath);
                path.push_back(next);
              } else {
                path.pop_back();
              }
              continue;
            }
            // The new cycle: the path, then the old cycle from cj round to
            // the group that ends where the path starts.
            n = path;
            const size_t sz = cycle->size();
            for (size_t q = 0; q < sz; ++q) {
              PieceGroup* cg = (*cycle)[(j + q) % sz];
              n.push_back(cg);
              if (cg->endCross == path.front()->startCross) break;
            }
            outcome = 0;
            for (PieceGroup* pg : path)
              if (Has(pg, kGroupBridge)) outcome = 1;
            double lenN, areaN;
            int oN;
            Measure(n, &lenN, &areaN, &oN);
            if (oN != o) outcome = 2;
            bool adopt = lenN < 3 * tf || areaN < tf * tf || (lenN > tf && areaN / lenN < tf) ||
                         outcome != 2;
            if (!adopt && first) {
              adopt = true;
              o = oN;
              int nk = CycleKeepSide(m, oN);
              if (nk != k) first = false;
              k = nk;
            }
            if (!adopt) {
              path.pop_back();
              continue;
            }
            cycle->swap(n);
            *length = lenN;
            *area = areaN;
            FreeBCntElements(&t);
            built = false;
            adopted = true;
          }
        }
      }
      if (adopted) continue;
      if (outcome == 2) continue;
      return 0;
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

namespace {

// Moves the cycle's groups into a new node at the end of the result: 1 out
// of memory; *dropped tells whether a bridge group was freed on the way.
int MoveCycleToNode(PieceGroup** groups, const PieceCycle& cycle, CombineNode** result,
                    CombineNode** node, bool* dropped) {
  *dropped = false;
  CombineNode* tail = *result;
  while (tail && tail->next) tail = tail->next;
  if (AddCombineNode(&tail, nullptr)) return 1;
  if (!*result) *result = tail;
  PieceGroup* gt = nullptr;
  for (PieceGroup* g : cycle) {
    UnlinkPieceGroup(g, groups);
    if (Has(g, kGroupBridge)) {
      FreePieceGroups(&g);
      *dropped = true;
      continue;
    }
    if (gt)
      gt->next = g;
    else
      tail->groups = g;
    gt = g;
  }
  tail->orientation = 1;
  *node = tail;
  return 0;
}

}  // namespace

int CycleToCombineNode(PieceGroup** groups, const PieceCycle& cycle, CombineNode** result) {
  CombineNode* node = nullptr;
  bool dropped = false;
  return MoveCycleToNode(groups, cycle, result, &node, &dropped);
}

int MeasuredCycleToCombineNode(PieceGroup** groups, const PieceCycle& cycle, double length,
                               double area, CombineNode** result) {
  // Decided before the move, which unlinks the groups from one another.
  const bool own = OutlineClosesOnItself(cycle.data(), static_cast<int>(cycle.size()));
  CombineNode* node = nullptr;
  bool dropped = false;
  if (MoveCycleToNode(groups, cycle, result, &node, &dropped)) return 1;
  if (own && !dropped) {
    node->measured = 1;
    node->length = length;
    node->area = area;
  }
  return 0;
}

int BuildResultCycles(PieceGroup** groups, int m, CrossNode** crossings, CombineNode** result) {
  *result = nullptr;
  if (PointGroupsAtFirstCoincident(*groups, *crossings)) return 1;
  for (CrossNode* c = *crossings; c; c = c->next) c->kindA = 0;
  for (PieceGroup* g = *groups; g; g = g->next) {
    if (g->startCross) ++g->startCross->kindA;
    if (g->endCross) ++g->endCross->kindA;
  }
  for (CrossNode* c = *crossings; c;) {
    CrossNode* next = c->next;
    if (c->kindA == 0) {
      RemoveCrossNode(c, crossings);
      ContourFree(c);
    }
    c = next;
  }
  auto fail = [&](int r) {
    FreeCombineResult(result);
    return r;
  };
  CombineNode* tail = nullptr;
  for (PieceGroup** link = groups; *link;) {
    PieceGroup* g = *link;
    if (!IsLoop(g)) {
      link = &g->next;
      continue;
    }
    *link = g->next;
    g->next = nullptr;
    if (AddCombineNode(&tail, g)) {
      FreePieceGroups(&g);
      return fail(1);
    }
    if (!*result) *result = tail;
    tail->orientation = 1;
  }
  const int n = CountGroups(*groups);
  ProgressLevels levels;
  levels.Push(3);
  if (int r = ProgressStepAt(2, 968, 0, 0, 0, 0)) return fail(r);
  if (int r = ProgressStepAt(1, 1014, 0, 0, 0, 0)) return fail(r);
  PieceCycle cycle;
  for (;;) {
    while (*groups && *crossings && PrunePass(groups, crossings)) {
    }
    if (!*groups || !*crossings) return 0;
    ClearMarks(*groups, kGroupTried | kGroupOnPath);
    const int left = CountGroups(*groups);
    if (int r = ProgressStep(960, 5, 0, 0, n ? (n - left) * 100.0 / n : 100.0)) return fail(r);
    double len = 0, area = 0;
    for (;;) {
      if (int r = FindPieceCycle(*groups, &cycle)) return fail(r);
      if (cycle.empty()) return 0;
      int o;
      Measure(cycle, &len, &area, &o);
      if (!Degenerate(len, area)) break;
      bool bridged = false;
      for (PieceGroup* g : cycle) bridged = bridged || Has(g, kGroupBridge);
      for (PieceGroup* g : cycle)
        if (!bridged || Has(g, kGroupBridge)) FreeGroup(g, groups);
    }
    if (int r = RefineMeasuredCycle(*groups, m, &cycle, &len, &area)) return fail(r);
    if (MeasuredCycleToCombineNode(groups, cycle, len, area, result)) return fail(1);
  }
}

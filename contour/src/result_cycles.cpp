// Closed cycles of a piece graph: pruning of dead ends, the depth-first
// cycle search, the refinement towards the kept side and the move of a
// cycle's pieces into a result node.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory_resource>
#include <new>
#include <vector>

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

constexpr int kMarks = kGroupTried | kGroupOnPath;

bool IsLoop(const PieceGroup* g) { return g->startCross && g->startCross == g->endCross; }
bool Has(const PieceGroup* g, int bit) { return (g->flags & bit) != 0; }
void Clear(PieceGroup* g, int bit) { g->flags &= ~bit; }

// The live groups of a piece list with, for every crossing, the groups that
// start and that end there in list order, and the groups carrying search
// marks: a cycle's search, its removal and the pruning after it cost in
// proportion to the groups they touch rather than to the whole list, and
// find the same groups in the same order as scans of the list. Flat arrays
// (groups and crossings found by binary search) keep its set-up cheap for
// the small lists of most calls.
class PieceGraph {
 public:
  // The live groups among some of a crossing's, in list order.
  class Live {
   public:
    struct Iter {
      const PieceGraph* graph;
      const int* at;
      const int* end;
      void Skip() {
        while (at != end && !graph->nodes_[static_cast<size_t>(*at)].live) ++at;
      }
      int operator*() const { return *at; }
      Iter& operator++() {
        ++at;
        Skip();
        return *this;
      }
      bool operator!=(const Iter& o) const { return at != o.at; }
    };
    Iter begin() const {
      Iter it{graph_, b_, e_};
      it.Skip();
      return it;
    }
    Iter end() const { return {graph_, e_, e_}; }
    const PieceGraph* graph_;
    const int* b_;
    const int* e_;
  };

  explicit PieceGraph(PieceGroup** groups) : head_(groups) {
    const size_t count = static_cast<size_t>(CountGroups(*groups));
    nodes_.reserve(count);
    byAddress_.reserve(count);
    crosses_.reserve(2 * count);
    int prev = -1;
    for (PieceGroup* g = *groups; g; g = g->next) {
      const int i = static_cast<int>(nodes_.size());
      nodes_.push_back({g, prev, -1, 0, 0, true});
      if (prev >= 0) nodes_[static_cast<size_t>(prev)].next = i;
      prev = i;
      byAddress_.push_back({g, i});
      crosses_.push_back(g->startCross);
      crosses_.push_back(g->endCross);
      if (g->flags & kMarks) marked_.push_back(i);
    }
    live_ = static_cast<int>(nodes_.size());
    std::sort(byAddress_.begin(), byAddress_.end());
    std::sort(crosses_.begin(), crosses_.end());
    crosses_.erase(std::unique(crosses_.begin(), crosses_.end()), crosses_.end());
    // Per crossing, the groups starting there and those ending there, each
    // run in list order.
    const size_t nc = crosses_.size();
    startAt_.assign(nc + 1, 0);
    endAt_.assign(nc + 1, 0);
    for (Node& n : nodes_) {
      n.startId = CrossId(n.group->startCross);
      n.endId = CrossId(n.group->endCross);
      ++startAt_[n.startId + 1];
      ++endAt_[n.endId + 1];
    }
    for (size_t c = 0; c < nc; ++c) {
      startAt_[c + 1] += startAt_[c];
      endAt_[c + 1] += endAt_[c];
    }
    // Filled from the back, each run's start counts down to its place.
    starts_.resize(count);
    ends_.resize(count);
    for (size_t i = count; i-- > 0;) {
      const Node& n = nodes_[i];
      starts_[static_cast<size_t>(--startAt_[n.startId + 1])] = static_cast<int>(i);
      ends_[static_cast<size_t>(--endAt_[n.endId + 1])] = static_cast<int>(i);
    }
    // Entry c + 1 now holds run c's start: shift them down by one.
    for (size_t c = 0; c < nc; ++c) {
      startAt_[c] = startAt_[c + 1];
      endAt_[c] = endAt_[c + 1];
    }
    startAt_[nc] = endAt_[nc] = static_cast<int>(count);
    gone_.assign(nc, 0);
    pathAt_.assign(nc, -1);
  }
  // The place on the search's path of the group starting at `c`, -1 for
  // none: a path meets each crossing at most once before it closes.
  int& PathAt(const CrossNode* c) { return pathAt_[CrossId(c)]; }
  // The search's path, kept from one search to the next: a search assigns it
  // before it reads it, and the graph's many searches grow it once.
  PieceCycle& SearchPath() { return path_; }

  PieceGroup* First() const { return *head_; }
  int LiveCount() const { return live_; }
  PieceGroup* Group(int i) const { return nodes_[static_cast<size_t>(i)].group; }
  // The live groups starting at `c`, in list order.
  Live StartsAt(const CrossNode* c) const {
    const size_t id = CrossId(c);
    if (id == crosses_.size() || crosses_[id] != c) return {this, nullptr, nullptr};
    return StartsOf(id);
  }

  void Mark(PieceGroup* g, int bit) {
    if (!(g->flags & kMarks)) marked_.push_back(Index(g));
    g->flags |= bit;
  }
  // Clears `bits` on every live group of the list.
  void ClearMarks(int bits) {
    size_t keep = 0;
    for (int i : marked_) {
      const Node& n = nodes_[static_cast<size_t>(i)];
      if (!n.live) continue;
      n.group->flags &= ~bits;
      if (n.group->flags & kMarks) marked_[keep++] = i;
    }
    marked_.resize(keep);
  }

  // Takes `g` out of the list; each crossing it met counts one group end
  // fewer.
  void Unlink(PieceGroup* g) {
    Node& n = nodes_[static_cast<size_t>(Index(g))];
    if (n.prev >= 0) {
      Node& p = nodes_[static_cast<size_t>(n.prev)];
      p.group->next = g->next;
      p.next = n.next;
    } else {
      *head_ = g->next;
    }
    if (n.next >= 0) nodes_[static_cast<size_t>(n.next)].prev = n.prev;
    g->next = nullptr;
    n.live = false;
    --live_;
    LoseEnd(g->startCross, n.startId);
    LoseEnd(g->endCross, n.endId);
  }
  void Free(PieceGroup* g) {
    Unlink(g);
    FreePieceGroups(&g);
  }

  // Frees the groups lacking a crossing, counts the group ends at every
  // crossing of the list (in kindA) and queues those met by fewer than two;
  // from then on removals keep the counts.
  void CountEnds(CrossNode* crossings) {
    for (PieceGroup* g = *head_; g;) {
      PieceGroup* next = g->next;
      if (!g->startCross || !g->endCross) Free(g);
      g = next;
    }
    // Each crossing is queued once here and at most once per group end
    // after: removals never allocate, so a move never stops half way.
    size_t queued = 2 * nodes_.size();
    for (CrossNode* c = crossings; c; c = c->next) ++queued;
    pending_.reserve(queued);
    CrossNode* prev = nullptr;
    for (CrossNode* c = crossings; c; prev = c, c = c->next) {
      c->prev = prev;
      c->kindA = 0;
      const size_t id = CrossId(c);
      if (id < crosses_.size() && crosses_[id] == c)
        for (const Live& run : {StartsOf(id), EndsOf(id)})
          for (auto it = run.begin(); it != run.end(); ++it) ++c->kindA;
      if (c->kindA < 2) pending_.push_back(c);
    }
    counting_ = true;
  }

  // Frees, until none is left, the crossings met by fewer than two group
  // ends with the group ending there: the dead ends, whichever order they go
  // in, leave the same groups and crossings.
  void Prune(CrossNode** crossings) {
    while (!pending_.empty()) {
      CrossNode* c = pending_.back();
      pending_.pop_back();
      const size_t id = CrossId(c);
      const bool known = id < crosses_.size() && crosses_[id] == c;
      if ((known && gone_[id]) || c->kindA >= 2) continue;
      if (known && c->kindA == 1) {
        const Live starts = StartsOf(id), ends = EndsOf(id);
        Free(Group(starts.begin() != starts.end() ? *starts.begin() : *ends.begin()));
      }
      if (known) gone_[id] = 1;
      if (c->prev)
        c->prev->next = c->next;
      else
        *crossings = c->next;
      if (c->next) c->next->prev = c->prev;
      ContourFree(c);
    }
  }

 private:
  struct Node {
    PieceGroup* group;
    int prev, next;          // live neighbours in the list
    size_t startId, endId;  // its crossings' places
    bool live;
  };

  int Index(const PieceGroup* g) const {
    auto it = std::lower_bound(byAddress_.begin(), byAddress_.end(),
                               std::pair<const PieceGroup*, int>{g, -1});
    return it->second;
  }
  // The crossing's place among the groups' crossings (their count when
  // none of them).
  size_t CrossId(const CrossNode* c) const {
    return static_cast<size_t>(std::lower_bound(crosses_.begin(), crosses_.end(), c) -
                               crosses_.begin());
  }
  Live StartsOf(size_t id) const {
    return {this, starts_.data() + startAt_[id], starts_.data() + startAt_[id + 1]};
  }
  Live EndsOf(size_t id) const {
    return {this, ends_.data() + endAt_[id], ends_.data() + endAt_[id + 1]};
  }
  void LoseEnd(CrossNode* c, size_t id) {
    if (!c || !counting_ || gone_[id]) return;
    if (--c->kindA < 2) pending_.push_back(c);
  }

  PieceGroup** head_;
  // The arrays come from one pool, a small call's from the graph itself:
  // a call pays no allocation for each.
  alignas(std::max_align_t) std::byte place_[4096];
  std::pmr::monotonic_buffer_resource pool_{place_, sizeof place_};
  std::pmr::vector<Node> nodes_{&pool_};
  std::pmr::vector<std::pair<const PieceGroup*, int>> byAddress_{&pool_};
  std::pmr::vector<const CrossNode*> crosses_{&pool_};  // sorted by address
  std::pmr::vector<int> startAt_{&pool_}, endAt_{&pool_}, starts_{&pool_}, ends_{&pool_};
  std::pmr::vector<char> gone_{&pool_};
  std::pmr::vector<int> pathAt_{&pool_};
  PieceCycle path_;
  std::pmr::vector<int> marked_{&pool_};
  std::pmr::vector<CrossNode*> pending_{&pool_};
  int live_ = 0;
  bool counting_ = false;
};

void Measure(const PieceCycle& c, double* len, double* area, int* o) {
  GroupArrayLengthArea(c.data(), static_cast<int>(c.size()), len, area);
  *o = OrientationOfLengthArea(*len, *area);
}

bool Degenerate(double len, double area) {
  const double tf = T().tolFar;
  return std::fabs(len) < 1.2 * tf || std::fabs(area / len) < tf;
}

int FindCycle(PieceGraph& graph, PieceCycle* cycle) {
  cycle->clear();
  graph.ClearMarks(kGroupTried);
  try {
    PieceCycle& path = graph.SearchPath();
    auto leave = [&]() {
      for (PieceGroup* g : path) graph.PathAt(g->startCross) = -1;
    };
    for (PieceGroup* g0 = graph.First(); g0; g0 = g0->next) {
      if (Has(g0, kGroupBridge) || Has(g0, kGroupTried)) continue;
      if (ContourEscHit()) return 10;
      path.assign(1, g0);
      graph.Mark(g0, kGroupTried);
      if (IsLoop(g0)) {
        *cycle = path;
        return 0;
      }
      graph.PathAt(g0->startCross) = 0;
      while (!path.empty()) {
        if (ContourEscHit()) return 10;
        // The first untried group leaving the path's end, bridges last.
        const PieceGraph::Live leaving = graph.StartsAt(path.back()->endCross);
        PieceGroup* next = nullptr;
        for (int i : leaving) {
          PieceGroup* h = graph.Group(i);
          if (!Has(h, kGroupBridge) && !Has(h, kGroupTried)) {
            next = h;
            break;
          }
        }
        if (!next)
          for (int i : leaving)
            if (!Has(graph.Group(i), kGroupTried)) {
              next = graph.Group(i);
              break;
            }
        if (!next) {
          graph.PathAt(path.back()->startCross) = -1;
          path.pop_back();
          continue;
        }
        graph.Mark(next, kGroupTried);
        if (IsLoop(next)) {
          leave();
          cycle->assign(1, next);
          return 0;
        }
        graph.PathAt(next->startCross) = static_cast<int>(path.size());
        path.push_back(next);
        const int at = graph.PathAt(next->endCross);
        if (at >= 0 && static_cast<size_t>(at) + 1 < path.size()) {
          const size_t j = static_cast<size_t>(at);
          leave();
          for (size_t i = 0; i < j; ++i) Clear(path[i], kMarks);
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

int RefineCycleIn(PieceGraph& graph, int m, PieceCycle* cycle, double* length, double* area) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  int o = OrientationOfLengthArea(*length, *area);
  int k = CycleKeepSide(m, o);
  graph.ClearMarks(kMarks);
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
      for (PieceGroup* g : *cycle) graph.Mark(g, kGroupTried);
      graph.ClearMarks(kGroupOnPath);
      int outcome = 0;
      bool adopted = false;
      for (size_t i = 0; i < cycle->size() && !adopted; ++i) {
        PieceGroup* c = (*cycle)[i];
        for (int li : graph.StartsAt(c->endCross)) {
          if (adopted) break;
          PieceGroup* p = graph.Group(li);
          if (p == c || Has(p, kGroupTried) || Has(p, kGroupOnPath) || IsLoop(p) || !p->items)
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
              graph.Mark(p, kGroupTried);
              continue;
            }
          }
          path.assign(1, p);
          graph.Mark(p, kGroupTried);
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
              for (int hi : graph.StartsAt(lastG->endCross)) {
                PieceGroup* h = graph.Group(hi);
                if (Has(h, kGroupTried) || Has(h, kGroupOnPath) || IsLoop(h)) continue;
                bool back = false;
                for (PieceGroup* pg : path) back = back || h->endCross == pg->startCross;
                if (!back) {
                  next = h;
                  break;
                }
              }
              if (next) {
                graph.Mark(next, kGroupOnPath);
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

// Moves the cycle's groups into a new node after `*tail` (the result's last
// node, null for an empty result): 1 out of memory; *dropped tells whether
// a bridge group was freed on the way.
template <typename UnlinkFn>
int MoveCycleToNode(const PieceCycle& cycle, UnlinkFn unlink, CombineNode** result,
                    CombineNode** tail, bool* dropped) {
  *dropped = false;
  if (AddCombineNode(tail, nullptr)) return 1;
  if (!*result) *result = *tail;
  PieceGroup* gt = nullptr;
  for (PieceGroup* g : cycle) {
    unlink(g);
    if (Has(g, kGroupBridge)) {
      FreePieceGroups(&g);
      *dropped = true;
      continue;
    }
    if (gt)
      gt->next = g;
    else
      (*tail)->groups = g;
    gt = g;
  }
  (*tail)->orientation = 1;
  return 0;
}

CombineNode* LastNode(CombineNode* result) {
  while (result && result->next) result = result->next;
  return result;
}

// The move of a measured cycle: the node keeps the cycle's length and area
// for its nesting when they are its own (no bridge dropped, the outline
// closes on itself).
template <typename UnlinkFn>
int MoveMeasuredCycle(const PieceCycle& cycle, UnlinkFn unlink, double length, double area,
                      CombineNode** result, CombineNode** tail) {
  // Decided before the move, which unlinks the groups from one another.
  const bool own = OutlineClosesOnItself(cycle.data(), static_cast<int>(cycle.size()));
  bool dropped = false;
  if (MoveCycleToNode(cycle, unlink, result, tail, &dropped)) return 1;
  if (own && !dropped) {
    (*tail)->measured = 1;
    (*tail)->length = length;
    (*tail)->area = area;
  }
  return 0;
}

}  // namespace

int CycleKeepSide(int m, int o) {
  if (m == 3) return 0;
  if (m == 0) return 1;
  if (o == -1) return (m & 1) ? 0 : 1;
  return (m & 2) ? 0 : 1;
}

int FindPieceCycle(PieceGroup* groups, PieceCycle* cycle) {
  try {
    PieceGraph graph(&groups);
    return FindCycle(graph, cycle);
  } catch (const std::bad_alloc&) {
    cycle->clear();
    return 1;
  }
}

int RefineCycle(PieceGroup* groups, int m, PieceCycle* cycle) {
  double len, area;
  GroupArrayLengthArea(cycle->data(), static_cast<int>(cycle->size()), &len, &area);
  return RefineMeasuredCycle(groups, m, cycle, &len, &area);
}

int RefineMeasuredCycle(PieceGroup* groups, int m, PieceCycle* cycle, double* length,
                        double* area) {
  try {
    PieceGraph graph(&groups);
    return RefineCycleIn(graph, m, cycle, length, area);
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

int CycleToCombineNode(PieceGroup** groups, const PieceCycle& cycle, CombineNode** result) {
  CombineNode* tail = LastNode(*result);
  bool dropped = false;
  return MoveCycleToNode(
      cycle, [&](PieceGroup* g) { UnlinkPieceGroup(g, groups); }, result, &tail, &dropped);
}

int MeasuredCycleToCombineNode(PieceGroup** groups, const PieceCycle& cycle, double length,
                               double area, CombineNode** result) {
  CombineNode* tail = LastNode(*result);
  return MoveMeasuredCycle(
      cycle, [&](PieceGroup* g) { UnlinkPieceGroup(g, groups); }, length, area, result, &tail);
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
  try {
    PieceGraph graph(groups);
    auto unlink = [&](PieceGroup* g) { graph.Unlink(g); };
    const int n = graph.LiveCount();
    ProgressLevels levels;
    levels.Push(3);
    if (int r = ProgressStepAt(2, 968, 0, 0, 0, 0)) return fail(r);
    if (int r = ProgressStepAt(1, 1014, 0, 0, 0, 0)) return fail(r);
    if (!*groups || !*crossings) return 0;
    graph.CountEnds(*crossings);
    // The search's path and the cycle sized once for a few groups, not grown
    // group by group.
    constexpr int kFewGroups = 16;
    graph.SearchPath().reserve(static_cast<size_t>(std::min(n, kFewGroups)));
    PieceCycle cycle;
    cycle.reserve(static_cast<size_t>(std::min(n, kFewGroups)));
    for (;;) {
      graph.Prune(crossings);
      if (!*groups || !*crossings) return 0;
      graph.ClearMarks(kMarks);
      const int left = graph.LiveCount();
      if (int r = ProgressStep(960, 5, 0, 0, n ? (n - left) * 100.0 / n : 100.0)) return fail(r);
      double len = 0, area = 0;
      for (;;) {
        if (int r = FindCycle(graph, &cycle)) return fail(r);
        if (cycle.empty()) return 0;
        int o;
        Measure(cycle, &len, &area, &o);
        if (!Degenerate(len, area)) break;
        bool bridged = false;
        for (PieceGroup* g : cycle) bridged = bridged || Has(g, kGroupBridge);
        for (PieceGroup* g : cycle)
          if (!bridged || Has(g, kGroupBridge)) graph.Free(g);
      }
      if (int r = RefineCycleIn(graph, m, &cycle, &len, &area)) return fail(r);
      if (MoveMeasuredCycle(cycle, unlink, len, area, result, &tail)) return fail(1);
    }
  } catch (const std::bad_alloc&) {
    return fail(1);
  }
}

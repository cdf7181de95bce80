// Closed cycles of a piece graph: pruning of dead ends, the depth-first
// cycle search, the refinement towards the kept side and the move of a
// cycle's pieces into a result node.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory_resource>
#include <new>
#include <span>
#include <vector>

#include "combine_internal.h"
#include "contour/alloc.h"
#include "contour/cross_list.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "crossing_grid.h"
#include "trace.h"
#include "geom_util.h"
#include "cycle_nodes.h"
#include "stretches_internal.h"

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
// find the same groups in the same order as scans of the list. The groups
// are numbered in list order and every step names them by number, their
// crossings by the numbers the graph gives them: a step looks nothing up.
// Flat arrays keep its set-up cheap for the small lists of most calls.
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

  // Numbers the groups' crossings by their addresses: the crossings are left
  // as they are.
  explicit PieceGraph(PieceGroup** groups) : head_(groups) {
    TakeGroups();
    for (const Node& n : nodes_) {
      crosses_.push_back(n.group->startCross);
      crosses_.push_back(n.group->endCross);
    }
    std::sort(crosses_.begin(), crosses_.end());
    crosses_.erase(std::unique(crosses_.begin(), crosses_.end()), crosses_.end());
    for (Node& n : nodes_) {
      n.startId = CrossId(n.group->startCross);
      n.endId = CrossId(n.group->endCross);
    }
    FileRuns();
  }
  // Numbers the crossings of `crossings` in list order, each holding its
  // number in kindA while the graph lasts, and those of the groups that are
  // not in the list (a missing one among them) after them: nothing is sorted
  // or searched for.
  PieceGraph(PieceGroup** groups, CrossNode* crossings) : head_(groups) {
    TakeGroups();
    for (CrossNode* c = crossings; c; c = c->next) {
      c->kindA = static_cast<int>(crosses_.size());
      crosses_.push_back(c);
    }
    size_t none = kUnnumbered;
    auto number = [&](CrossNode* c) {
      if (!c) {
        if (none == kUnnumbered) {
          none = crosses_.size();
          crosses_.push_back(nullptr);
        }
        return none;
      }
      // A crossing outside the list may hold anything in kindA.
      const auto id = static_cast<size_t>(static_cast<unsigned>(c->kindA));
      if (id < crosses_.size() && crosses_[id] == c) return id;
      c->kindA = static_cast<int>(crosses_.size());
      crosses_.push_back(c);
      return crosses_.size() - 1;
    };
    for (Node& n : nodes_) {
      n.startId = number(n.group->startCross);
      n.endId = number(n.group->endCross);
    }
    FileRuns();
  }
  // The place on the search's path of the group starting where group i
  // starts (or ends), -1 for none: a path meets each crossing at most once
  // before it closes.
  int& PathAtStart(int i) { return pathAt_[Of(i).startId]; }
  int& PathAtEnd(int i) { return pathAt_[Of(i).endId]; }
  // The search's path, kept from one search to the next: a search assigns it
  // before it reads it, and the graph's many searches grow it once.
  std::pmr::vector<int>& SearchPath() { return path_; }
  // The pool of the graph's arrays, for the cycles that name its groups.
  std::pmr::memory_resource* Pool() { return &pool_; }

  // The first live group, -1 for none, and the live group after group i.
  int First() const { return first_; }
  int Next(int i) const { return Of(i).next; }
  int LiveCount() const { return live_; }
  int Count() const { return static_cast<int>(nodes_.size()); }
  PieceGroup* Group(int i) const { return Of(i).group; }
  // The live groups starting where group i ends, in list order.
  Live Leaving(int i) const { return StartsOf(Of(i).endId); }
  // Whether group i ends where group j starts.
  bool Meets(int i, int j) const { return Of(i).endId == Of(j).startId; }

  void Mark(int i, int bit) {
    PieceGroup* g = Group(i);
    if (!(g->flags & kMarks)) marked_.push_back(i);
    g->flags |= bit;
  }
  // Clears `bits` on every live group of the list.
  void ClearMarks(int bits) {
    size_t keep = 0;
    for (int i : marked_) {
      const Node& n = Of(i);
      if (!n.live) continue;
      n.group->flags &= ~bits;
      if (n.group->flags & kMarks) marked_[keep++] = i;
    }
    marked_.resize(keep);
  }

  // Takes group i out of the list; each crossing it met counts one group end
  // fewer.
  void Unlink(int i) {
    Node& n = nodes_[static_cast<size_t>(i)];
    PieceGroup* g = n.group;
    if (n.prev >= 0) {
      Node& p = nodes_[static_cast<size_t>(n.prev)];
      p.group->next = g->next;
      p.next = n.next;
    } else {
      *head_ = g->next;
      first_ = n.next;
    }
    if (n.next >= 0) nodes_[static_cast<size_t>(n.next)].prev = n.prev;
    g->next = nullptr;
    n.live = false;
    --live_;
    LoseEnd(g->startCross, n.startId);
    LoseEnd(g->endCross, n.endId);
  }
  void Free(int i) {
    Unlink(i);
    PieceGroup* g = Group(i);
    FreePieceGroups(&g);
  }

  // Frees the groups lacking a crossing, counts the group ends at every
  // crossing of the list (in kindA, the graph numbered by that list) and
  // queues those met by fewer than two; from then on removals keep the
  // counts.
  void CountEnds(CrossNode* crossings) {
    for (int i = first_; i >= 0;) {
      const int next = Next(i);
      const PieceGroup* g = Group(i);
      if (!g->startCross || !g->endCross) Free(i);
      i = next;
    }
    // Each crossing is queued once here and at most once per group end
    // after: removals never allocate, so a move never stops half way.
    size_t queued = 2 * nodes_.size();
    for (CrossNode* c = crossings; c; c = c->next) ++queued;
    pending_.reserve(queued);
    // The live groups' ends by crossing number; the graph numbered the
    // list's crossings in list order.
    const size_t nc = crosses_.size();
    std::pmr::vector<int> ends(nc, 0, &pool_);
    for (int i = first_; i >= 0; i = Next(i)) {
      ++ends[Of(i).startId];
      ++ends[Of(i).endId];
    }
    CrossNode* prev = nullptr;
    size_t at = 0;
    for (CrossNode* c = crossings; c; prev = c, c = c->next, ++at) {
      const size_t id = at < nc && crosses_[at] == c ? at : nc;
      c->prev = prev;
      c->kindA = id < nc ? ends[id] : 0;
      if (c->kindA < 2) pending_.push_back({c, id});
    }
    counting_ = true;
  }

  // Frees, until none is left, the crossings met by fewer than two group
  // ends with the group ending there: the dead ends, whichever order they go
  // in, leave the same groups and crossings.
  void Prune(CrossNode** crossings) {
    while (!pending_.empty()) {
      const auto [c, id] = pending_.back();
      pending_.pop_back();
      const bool known = id < crosses_.size();
      if ((known && gone_[id]) || c->kindA >= 2) continue;
      if (known && c->kindA == 1) {
        const Live starts = StartsOf(id);
        if (starts.begin() != starts.end()) {
          Free(*starts.begin());
        } else {
          if (!endsFiled_) FileRunsBy(&Node::endId, &endAt_, &ends_);
          endsFiled_ = true;
          Free(*EndsOf(id).begin());
        }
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
  // A crossing queued for the pruning, with its place (the count of places
  // for one that is no group's).
  struct Pending {
    CrossNode* cross;
    size_t id;
  };

  static constexpr size_t kUnnumbered = ~size_t{0};

  // The groups of the list as nodes, in list order.
  void TakeGroups() {
    const size_t count = static_cast<size_t>(CountGroups(*head_));
    nodes_.reserve(count);
    crosses_.reserve(2 * count);
    int prev = -1;
    for (PieceGroup* g = *head_; g; g = g->next) {
      const int i = static_cast<int>(nodes_.size());
      nodes_.push_back({g, prev, -1, 0, 0, true});
      if (prev >= 0) nodes_[static_cast<size_t>(prev)].next = i;
      prev = i;
      if (g->flags & kMarks) marked_.push_back(i);
    }
    live_ = static_cast<int>(nodes_.size());
    first_ = nodes_.empty() ? -1 : 0;
  }
  // Per crossing, the groups starting there, each run in list order. The
  // runs of the groups ending there are filed when the pruning first needs
  // one (a crossing left with one group end, none starting there): most
  // calls never do. Their room is taken here, so that filing them later
  // allocates nothing; the nodes' crossings never change, so they are the
  // runs filing them now would give.
  void FileRuns() {
    const size_t nc = crosses_.size();
    FileRunsBy(&Node::startId, &startAt_, &starts_);
    endAt_.reserve(nc + 1);
    ends_.reserve(nodes_.size());
    gone_.assign(nc, 0);
    pathAt_.assign(nc, -1);
  }
  // The runs of the groups by the crossing `key` names, in list order: `at`
  // holds where each crossing's run starts in `runs` (and the count last).
  void FileRunsBy(size_t Node::*key, std::pmr::vector<int>* at, std::pmr::vector<int>* runs) {
    const size_t count = nodes_.size(), nc = crosses_.size();
    at->assign(nc + 1, 0);
    int* a = at->data();
    for (const Node& n : nodes_) ++a[n.*key + 1];
    for (size_t c = 0; c < nc; ++c) a[c + 1] += a[c];
    // Filled from the back, each run's start counts down to its place.
    runs->resize(count);
    int* r = runs->data();
    for (size_t i = count; i-- > 0;)
      r[static_cast<size_t>(--a[nodes_[i].*key + 1])] = static_cast<int>(i);
    // Entry c + 1 now holds run c's start: shift them down by one.
    for (size_t c = 0; c < nc; ++c) a[c] = a[c + 1];
    a[nc] = static_cast<int>(count);
  }
  const Node& Of(int i) const { return nodes_[static_cast<size_t>(i)]; }
  // The crossing's place among the groups' crossings.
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
    if (--c->kindA < 2) pending_.push_back({c, id});
  }

  PieceGroup** head_;
  // The arrays come from one pool, a small call's from the graph itself:
  // a call pays no allocation for each.
  alignas(std::max_align_t) std::byte place_[4096];
  std::pmr::monotonic_buffer_resource pool_{place_, sizeof place_};
  std::pmr::vector<Node> nodes_{&pool_};
  std::pmr::vector<CrossNode*> crosses_{&pool_};  // by number
  std::pmr::vector<int> startAt_{&pool_}, endAt_{&pool_}, starts_{&pool_}, ends_{&pool_};
  std::pmr::vector<char> gone_{&pool_};
  std::pmr::vector<int> pathAt_{&pool_};
  std::pmr::vector<int> path_{&pool_};
  std::pmr::vector<int> marked_{&pool_};
  std::pmr::vector<Pending> pending_{&pool_};
  int live_ = 0;
  int first_ = -1;
  bool counting_ = false;
  bool endsFiled_ = false;
};

// A cycle as the graph's group numbers, with its groups in the same order
// for the measures and moves that take groups.
struct GraphCycle {
  explicit GraphCycle(std::pmr::memory_resource* pool) : ids(pool), groups(pool) {}
  std::pmr::vector<int> ids;
  std::pmr::vector<PieceGroup*> groups;

  size_t size() const { return ids.size(); }
  // Sets the groups from the numbers.
  void Name(const PieceGraph& graph) {
    groups.resize(ids.size());
    for (size_t k = 0; k < ids.size(); ++k) groups[k] = graph.Group(ids[k]);
  }
  void swap(GraphCycle& o) {
    ids.swap(o.ids);
    groups.swap(o.groups);
  }
};

// The cycle of the given groups, every one a group of the graph's list.
void NumberCycle(const PieceGraph& graph, const PieceCycle& cycle, GraphCycle* out) {
  std::vector<std::pair<const PieceGroup*, int>> byAddress;
  byAddress.reserve(static_cast<size_t>(graph.Count()));
  for (int i = 0; i < graph.Count(); ++i) byAddress.push_back({graph.Group(i), i});
  std::sort(byAddress.begin(), byAddress.end());
  out->ids.clear();
  for (const PieceGroup* g : cycle)
    out->ids.push_back(std::lower_bound(byAddress.begin(), byAddress.end(),
                                        std::pair<const PieceGroup*, int>{g, -1})
                           ->second);
  out->groups.assign(cycle.begin(), cycle.end());
}

void Measure(const GraphCycle& c, double* len, double* area, int* o) {
  GroupArrayLengthArea(c.groups.data(), static_cast<int>(c.size()), len, area);
  *o = OrientationOfLengthArea(*len, *area);
}

bool Degenerate(double len, double area) {
  const double tf = T().tolFar;
  return std::fabs(len) < 1.2 * tf || std::fabs(area / len) < tf;
}

// The numbers of the first cycle of the graph's live groups, none when there
// is none.
int FindCycle(PieceGraph& graph, std::pmr::vector<int>* cycle) {
  cycle->clear();
  graph.ClearMarks(kGroupTried);
  try {
    std::pmr::vector<int>& path = graph.SearchPath();
    auto leave = [&]() {
      for (int i : path) graph.PathAtStart(i) = -1;
    };
    for (int i0 = graph.First(); i0 >= 0; i0 = graph.Next(i0)) {
      const PieceGroup* g0 = graph.Group(i0);
      if (Has(g0, kGroupBridge) || Has(g0, kGroupTried)) continue;
      if (ContourEscHit()) return 10;
      path.assign(1, i0);
      graph.Mark(i0, kGroupTried);
      if (IsLoop(g0)) {
        *cycle = path;
        return 0;
      }
      graph.PathAtStart(i0) = 0;
      while (!path.empty()) {
        if (ContourEscHit()) return 10;
        // The first untried group leaving the path's end, bridges last.
        const PieceGraph::Live leaving = graph.Leaving(path.back());
        int next = -1;
        for (int i : leaving) {
          const PieceGroup* h = graph.Group(i);
          if (!Has(h, kGroupBridge) && !Has(h, kGroupTried)) {
            next = i;
            break;
          }
        }
        if (next < 0)
          for (int i : leaving)
            if (!Has(graph.Group(i), kGroupTried)) {
              next = i;
              break;
            }
        if (next < 0) {
          graph.PathAtStart(path.back()) = -1;
          path.pop_back();
          continue;
        }
        graph.Mark(next, kGroupTried);
        if (IsLoop(graph.Group(next))) {
          leave();
          cycle->assign(1, next);
          return 0;
        }
        graph.PathAtStart(next) = static_cast<int>(path.size());
        path.push_back(next);
        const int at = graph.PathAtEnd(next);
        if (at >= 0 && static_cast<size_t>(at) + 1 < path.size()) {
          const size_t j = static_cast<size_t>(at);
          leave();
          for (size_t i = 0; i < j; ++i) Clear(graph.Group(path[i]), kMarks);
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

// Whether a live group other than the cycle's next leaves the end of one of
// its groups: where none does, the refinement finds no group to take in and
// leaves the cycle, its measure and its groups' marks as the search left
// them (each marked tried, none on a path); the marks of the other groups
// are cleared before the next search reads them.
bool OthersLeave(const PieceGraph& graph, const GraphCycle& cycle) {
  const size_t n = cycle.size();
  for (size_t k = 0; k < n; ++k) {
    const int next = cycle.ids[k + 1 < n ? k + 1 : 0];
    for (int li : graph.Leaving(cycle.ids[k]))
      if (li != next) return true;
  }
  return false;
}

// The first group of the cycle that group g meets (ends where it starts),
// or the cycle's size when g meets none of them.
size_t CycleGroupMet(const PieceGraph& graph, int g, const GraphCycle& cycle) {
  for (size_t q = 0; q < cycle.size(); ++q)
    if (graph.Meets(g, cycle.ids[q])) return q;
  return cycle.size();
}

// The group that continues a path ending with group `last`: the first one
// leaving it that is neither tried, on the path nor a loop, and leads back
// to no group of the path; -1 when there is none.
int NextPathGroup(const PieceGraph& graph, int last, const std::pmr::vector<int>& path) {
  for (int hi : graph.Leaving(last)) {
    const PieceGroup* h = graph.Group(hi);
    if (Has(h, kGroupTried) || Has(h, kGroupOnPath) || IsLoop(h)) continue;
    bool back = false;
    for (int pg : path) back = back || graph.Meets(hi, pg);
    if (!back) return hi;
  }
  return -1;
}

int RefineCycleIn(PieceGraph& graph, int m, GraphCycle* cycle, double* length, double* area) {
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
    return CycleToElementChain(cycle->groups.data(), static_cast<int>(cycle->size()), 1, &t);
  };
  bool first = true;
  try {
    std::pmr::vector<int> path(graph.Pool());
    GraphCycle n(graph.Pool());
    for (;;) {
      for (int i : cycle->ids) graph.Mark(i, kGroupTried);
      graph.ClearMarks(kGroupOnPath);
      int outcome = 0;
      bool adopted = false;
      for (size_t i = 0; i < cycle->size() && !adopted; ++i) {
        const int c = cycle->ids[i];
        for (int li : graph.Leaving(c)) {
          if (adopted) break;
          PieceGroup* p = graph.Group(li);
          if (li == c || Has(p, kGroupTried) || Has(p, kGroupOnPath) || IsLoop(p) || !p->items)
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
              graph.Mark(li, kGroupTried);
              continue;
            }
          }
          path.assign(1, li);
          graph.Mark(li, kGroupTried);
          while (!path.empty() && !adopted) {
            if (ContourEscHit()) return 10;
            const int lastG = path.back();
            const size_t j = CycleGroupMet(graph, lastG, *cycle);
            if (j == cycle->size()) {
              const int next = NextPathGroup(graph, lastG, path);
              if (next >= 0) {
                graph.Mark(next, kGroupOnPath);
                path.push_back(next);
              } else {
                path.pop_back();
              }
              continue;
            }
            // The new cycle: the path, then the old cycle from cj round to
            // the group that ends where the path starts.
            n.ids = path;
            const size_t sz = cycle->size();
            for (size_t q = 0; q < sz; ++q) {
              const int cg = cycle->ids[(j + q) % sz];
              n.ids.push_back(cg);
              if (graph.Meets(cg, path.front())) break;
            }
            n.Name(graph);
            outcome = 0;
            for (int pg : path)
              if (Has(graph.Group(pg), kGroupBridge)) outcome = 1;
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
// node, null for an empty result), unlink(k) taking the cycle's k-th group
// out of its list: 1 out of memory; *dropped tells whether a bridge group
// was freed on the way.
template <typename UnlinkFn>
int MoveCycleToNode(std::span<PieceGroup* const> cycle, UnlinkFn unlink, CombineNode** result,
                    CombineNode** tail, bool* dropped) {
  *dropped = false;
  if (AddCombineNode(tail, nullptr)) return 1;
  if (!*result) *result = *tail;
  PieceGroup* gt = nullptr;
  for (size_t k = 0; k < cycle.size(); ++k) {
    PieceGroup* g = cycle[k];
    unlink(k);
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
int MoveMeasuredCycle(std::span<PieceGroup* const> cycle, UnlinkFn unlink, double length,
                      double area, CombineNode** result, CombineNode** tail) {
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
    GraphCycle found(graph.Pool());
    const int r = FindCycle(graph, &found.ids);
    found.Name(graph);
    cycle->assign(found.groups.begin(), found.groups.end());
    return r;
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
    GraphCycle refined(graph.Pool());
    NumberCycle(graph, *cycle, &refined);
    const int r = RefineCycleIn(graph, m, &refined, length, area);
    cycle->assign(refined.groups.begin(), refined.groups.end());
    return r;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

int CycleToCombineNode(PieceGroup** groups, const PieceCycle& cycle, CombineNode** result) {
  CombineNode* tail = LastNode(*result);
  bool dropped = false;
  return MoveCycleToNode(
      cycle, [&](size_t k) { UnlinkPieceGroup(cycle[k], groups); }, result, &tail, &dropped);
}

int MeasuredCycleToCombineNode(PieceGroup** groups, const PieceCycle& cycle, double length,
                               double area, CombineNode** result) {
  CombineNode* tail = LastNode(*result);
  return MoveMeasuredCycle(
      cycle, [&](size_t k) { UnlinkPieceGroup(cycle[k], groups); }, length, area, result,
      &tail);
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
    PieceGraph graph(groups, *crossings);
    GraphCycle cycle(graph.Pool());
    auto unlink = [&](size_t k) { graph.Unlink(cycle.ids[k]); };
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
    const auto few = static_cast<size_t>(std::min(n, kFewGroups));
    graph.SearchPath().reserve(few);
    cycle.ids.reserve(few);
    cycle.groups.reserve(few);
    for (;;) {
      graph.Prune(crossings);
      if (!*groups || !*crossings) return 0;
      graph.ClearMarks(kMarks);
      const int left = graph.LiveCount();
      if (int r = ProgressStep(960, 5, 0, 0, n ? (n - left) * 100.0 / n : 100.0)) return fail(r);
      double len = 0, area = 0;
      for (;;) {
        if (int r = FindCycle(graph, &cycle.ids)) return fail(r);
        if (cycle.ids.empty()) return 0;
        cycle.Name(graph);
        int o;
        Measure(cycle, &len, &area, &o);
        if (!Degenerate(len, area)) break;
        bool bridged = false;
        for (PieceGroup* g : cycle.groups) bridged = bridged || Has(g, kGroupBridge);
        for (size_t k = 0; k < cycle.size(); ++k)
          if (!bridged || Has(cycle.groups[k], kGroupBridge)) graph.Free(cycle.ids[k]);
      }
      // A cycle of every live group, or one that no other group leaves, has
      // none to take in: the refinement would only leave its groups marked
      // tried, as the search left them (the marks were cleared before the
      // search, which sets no other). The count settles the first case
      // without a look at the groups.
      if (graph.LiveCount() != static_cast<int>(cycle.size()) && OthersLeave(graph, cycle))
        if (int r = RefineCycleIn(graph, m, &cycle, &len, &area)) return fail(r);
      if (MoveMeasuredCycle(cycle.groups, unlink, len, area, result, &tail)) return fail(1);
    }
  } catch (const std::bad_alloc&) {
    return fail(1);
  }
}

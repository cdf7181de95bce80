#pragma once
// Helpers shared by the set-combination sources (not installed).
#include "contour/combine.h"
#include "contour/progress.h"

#include <memory_resource>
#include <vector>

// Contours left settled by the orientation: a call's few come from a pool
// it holds, not from allocations of their own.
using SettledContours = std::pmr::vector<const BCnt*>;

// OrientRegions, adding to `settled` each contour it leaves settled: its
// chain normalized as it stands and measured, its head updated (memory
// running out there only leaves a contour off the list), and taking off
// those it leaves otherwise.
void OrientRegionsNoting(int mode, BCntRegion* list, SettledContours* settled);
// RegionsToPieceGroups for contours of which those in `settled` are not
// updated again.
int RegionsToPieceGroupsFresh(BCntRegion* regions, const SettledContours& settled,
                              PieceGroup** groups, CrossNode** crossings);
// PrepareBooleanSets, the same for the contours in `settled`.
int PrepareBooleanSetsFresh(BCntRegion* a, BCntRegion* b, int op,
                            const SettledContours& settled, PieceGroup** groups,
                            CrossNode** crossings);

// What building a result node's chain (BuildCombineNodeChain) leaves known
// of it, so that the nesting does not walk it again: its last element (null
// where not known) and, for a chain of lines, its extents.
struct NodeChainEnd {
  const BCntElement* last = nullptr;
  bool extentsKnown = false;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};
// BuildCombineNodeChain, leaving what it knows of the chain in `end`.
int BuildCombineNodeChainKnowingEnd(CombineNode* node, NodeChainEnd* end);
// The node's closed chain as its conversion to a region makes it, kept for
// that conversion (node->kept), which takes it while the node stands as it
// was: BuildCombineNodeChainKnowingEnd then only where the chain is not
// known to be the nesting's own too; else the node holds it as its chain,
// until EndNodeChain.
int BuildKeptNodeChain(CombineNode* node, NodeChainEnd* end);
// The end of the nesting's use of the node's chain: a chain kept for the
// conversion stays kept, any other is freed.
void EndNodeChain(CombineNode* node);
// Frees a node's kept chain (see BuildKeptNodeChain).
void FreeKeptChain(KeptChain** kept);
// Whether the node's chain is the one kept for its conversion.
bool NodeChainIsKept(const CombineNode* node);

namespace combine_detail {

// Pushes progress levels and pops exactly those on every way out.
struct ProgressLevels {
  int pushed = 0;
  void Push(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ProgressPush();
      ++pushed;
    }
  }
  ~ProgressLevels() {
    while (pushed-- > 0) ProgressPop();
  }
};

inline const PieceItem* LastItem(const PieceGroup* g) {
  const PieceItem* it = g->items;
  while (it && it->next) it = it->next;
  return it;
}

inline void AppendGroups(PieceGroup** list, PieceGroup* more) {
  PieceGroup** link = list;
  while (*link) link = &(*link)->next;
  *link = more;
}

inline void AppendCrossings(CrossNode** list, CrossNode* more) {
  if (!more) return;
  CrossNode* tail = *list;
  if (!tail) {
    *list = more;
    more->prev = nullptr;
    return;
  }
  while (tail->next) tail = tail->next;
  tail->next = more;
  more->prev = tail;
}

inline void AppendRegionList(BCntRegion** list, BCntRegion* more) {
  BCntRegion** link = list;
  while (*link) link = &(*link)->next;
  *link = more;
}

inline void AppendContourList(BCnt** list, BCnt* more) {
  BCnt** link = list;
  while (*link) link = &(*link)->next;
  *link = more;
}

// Unlinks and frees the groups for which decide(group, &drop) sets drop;
// a nonzero result of decide ends the walk with that code.
template <typename Decide>
int DropGroups(PieceGroup** list, Decide decide) {
  for (PieceGroup** link = list; *link;) {
    PieceGroup* g = *link;
    bool drop = false;
    if (int r = decide(g, &drop)) return r;
    if (drop) {
      *link = g->next;
      g->next = nullptr;
      FreePieceGroups(&g);
    } else {
      link = &g->next;
    }
  }
  return 0;
}

inline int CountGroups(const PieceGroup* g) {
  int n = 0;
  for (; g; g = g->next) ++n;
  return n;
}

inline double LowestY(const PieceGroup* g) {
  double y = 1e10;
  for (const PieceItem* it = g->items; it; it = it->next) y = it->ymin < y ? it->ymin : y;
  return y;
}

}  // namespace combine_detail

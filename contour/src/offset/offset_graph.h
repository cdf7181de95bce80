#pragma once
// The piece graph of the offset resolution, shared by its classification and
// its cycle search (internal to the contour library).
#include <cstdlib>
#include <vector>

#include "contour/stretches.h"

namespace offset_graph {

enum State { kFree = 0, kShort = 1, kDiscarded = 2, kAlong = 3, kUsed = -1 };

// The piece graph: one PieceGroup per piece. While a graph lives, a group's
// flags hold the piece's state, its tag the corner mark, and its two side
// words the node numbers of its start and end (positive when that end lies
// on a crossing, negative when not; ends meet when the magnitudes agree).
inline int& StateOf(PieceGroup* p) { return p->flags; }
inline int StateOf(const PieceGroup* p) { return p->flags; }
inline int& StartNode(PieceGroup* p) { return p->startSide; }
inline int& EndNode(PieceGroup* p) { return p->endSide; }
inline int StartNode(const PieceGroup* p) { return p->startSide; }
inline int EndNode(const PieceGroup* p) { return p->endSide; }
inline const PieceItem* LastItem(const PieceGroup* p) {
  const PieceItem* it = p->items;
  while (it && it->next) it = it->next;
  return it;
}
// The first element of the item of p that holds position `pos` (the last
// one that starts at or before it): where a walk along p's contour to pos
// may start instead of at the contour's start.
inline const BCntElement* ElementNear(const PieceGroup* p, double pos) {
  const PieceItem* at = p->items;
  for (const PieceItem* it = p->items; it && it->startPos <= pos; it = it->next) at = it;
  return at ? at->firstElement : nullptr;
}
inline double StartPos(const PieceGroup* p) { return p->items ? p->items->startPos : 0; }
inline double EndPos(const PieceGroup* p) {
  const PieceItem* l = LastItem(p);
  return l ? l->endPos : 0;
}

struct Graph {
  PieceGroup* groups = nullptr;
  std::vector<PieceGroup*> pieces;          // the groups in graph order
  std::vector<int> degree;                  // piece ends at each node
  std::vector<std::vector<size_t>> atNode;  // pieces with an end at each node, in graph order
  std::vector<char> onPath;
  Graph() = default;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  ~Graph() { FreePieceGroups(&groups); }
  // Refreshes the order and the node index after groups were added or removed.
  void Index() {
    pieces.clear();
    for (PieceGroup* p = groups; p; p = p->next) pieces.push_back(p);
    onPath.assign(pieces.size(), 0);
    atNode.assign(degree.size(), {});
    for (size_t i = 0; i < pieces.size(); ++i) {
      size_t a = static_cast<size_t>(std::abs(StartNode(pieces[i])));
      size_t b = static_cast<size_t>(std::abs(EndNode(pieces[i])));
      if (a < atNode.size()) atNode[a].push_back(i);
      if (b != a && b < atNode.size()) atNode[b].push_back(i);
    }
  }
};

double PieceLength(const PieceGroup* p);
int ClassifyPieces(Graph& g, double progressStart, double progressEnd);

}  // namespace offset_graph
